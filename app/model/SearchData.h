// SearchData.h - TSearchData, everything that describes one search.
//
// Each window owns one instance for its life. A fresh object has every field
// zero, false or empty; the values a window starts with are those that
// reading default.par leaves. FileSpecs and Folders are ordered lists: each
// file specification is searched in turn over each folder, in list order.
#pragma once

#include "platform/dates/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lintrove {

class TProfile;

using TStringList = std::vector<std::string>;

class TSearchData {
public:
    uint8_t SearchMode = 0;         // 0 regular expression, 1 soundex, 2 quick (plain text)
    uint8_t TextFileFormat = 0;     // 0 whole line, 1 delimited field, 2 fixed-width field
    bool SearchFilesInList = false; // never stored; set by the commands before each run
    std::string SearchString;
    TStringList FileSpecs;
    TStringList Folders;
    bool ShowLog = false;
    bool CountFilesFirst = false;
    bool MatchCase = false;
    bool WholeWordsOnly = false;
    bool RecurseSubdirectories = false;
    bool StopAfterFirstMatch = false;
    bool SkipTextFiles = false;
    bool SkipBinaryFiles = false;
    bool SkipUnderscoreDirs = false;
    bool SearchZips = false;
    bool Invert = false;
    uint8_t DateFilterMode = 0; // 0 none, 1 older than, 2 newer than, 3 between dates
    TDateTime MinDate = 0;
    TDateTime MaxDate = 0;
    int32_t GreaterThanDays = 0;
    int32_t LessThanDays = 0;
    uint8_t SizeFilterMode = 0; // 0 none, 1 larger than, 2 smaller than, 3 between sizes
    int32_t FieldNumber = 0;
    int32_t FieldStart = 0;
    int32_t FieldWidth = 0;
    int32_t MinSize = 0;
    int32_t MaxSize = 0;
    int32_t LessThanSize = 0;
    int32_t GreaterThanSize = 0;
    std::string SeparatorChar; // "Tab" is 9, "Space" is 32, else its first character

    // Start-up codes of ParseCommandLine.
    enum : int { StartIdle = 0, StartParFile = 1, StartFolderDialog = 2, StartSearch = 3 };

    // The entries in list order, each one holding a blank in double quotes,
    // separator between entries. An empty list gives an empty text.
    std::string JoinFileSpecs(const std::string& separator) const;
    std::string JoinFolders(const std::string& separator) const;

    // Empty the list and fill it from text by ParseList. Always true.
    bool SetFileSpecs(const std::string& text);
    bool SetFolders(const std::string& text);

    // Splits text at blanks outside double quotes and appends the entries.
    // A closing quote always ends an entry, even an empty one; a quote inside
    // a word joins what follows to it; an unclosed quote runs to the end.
    static void ParseList(const std::string& text, TStringList& list);

    // Writes every parameter into the profile's file / replaces every
    // parameter by what the profile's file holds (defaults for missing keys).
    void SaveToProfile(TProfile& profile) const;
    void LoadFromProfile(TProfile& profile);

    // The parameters a missing default.par gives, the ones a window starts
    // with: every key's missing-key value, both dates today, no file
    // specifications and no folders.
    static TSearchData Defaults();

    // Reads command-line parameters (without the program name) into the
    // parameters. Options come first: "-" and a letter switches it on, a
    // further "-" after the letter off. The first other parameter starts the
    // search string, file specifications and folder. Returns the start-up
    // code: 0 nothing asked, 1 an F option named parFile, 2 a P option named
    // the folder, 3 a search to run at once. currentDirectory is the folder
    // searched when the command line names none.
    int ParseCommandLine(const TStringList& params, std::string& parFile,
                         const std::string& currentDirectory);

    // Joins entries as JoinFileSpecs does.
    static std::string JoinList(const TStringList& list, const std::string& separator);
};

} // namespace lintrove
