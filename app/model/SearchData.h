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

// The mode fields, stored as these numbers. A parameter file may give them
// any byte, and the value is kept: a search mode without a name matches
// nothing, a text file format without one searches the whole line, and a
// filter mode without one passes no file.
enum class TSearchMode : uint8_t {
    Regex = 0,   // regular expression
    Soundex = 1, // "sounds like"
    Quick = 2,   // plain text without regular-expression syntax, without case
};
// The part of each line of a text file that is searched.
enum class TTextFileFormat : uint8_t {
    WholeLine = 0,
    Delimited = 1,  // field FieldNumber, fields separated by SeparatorChar
    FixedWidth = 2, // FieldWidth characters from column FieldStart
};
enum class TDateFilterMode : uint8_t {
    None = 0,
    OlderThan = 1, // older than GreaterThanDays days
    NewerThan = 2, // newer than LessThanDays days
    Between = 3,   // from MinDate to MaxDate
};
enum class TSizeFilterMode : uint8_t {
    None = 0,
    LargerThan = 1,  // larger than GreaterThanSize
    SmallerThan = 2, // smaller than LessThanSize
    Between = 3,     // from MinSize to MaxSize
};

class TSearchData {
public:
    TSearchMode SearchMode = TSearchMode::Regex;
    TTextFileFormat TextFileFormat = TTextFileFormat::WholeLine;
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
    TDateFilterMode DateFilterMode = TDateFilterMode::None;
    TDateTime MinDate = 0;
    TDateTime MaxDate = 0;
    int32_t GreaterThanDays = 0;
    int32_t LessThanDays = 0;
    TSizeFilterMode SizeFilterMode = TSizeFilterMode::None;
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
