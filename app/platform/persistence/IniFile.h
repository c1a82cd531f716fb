// IniFile.h - INI profile files, read and written by the rules of the Windows
// profile functions that the parameter files depend on.
//
// Reading:
// - A section line is "[name]" (text after the last "]" is ignored); a key
//   line is "name=value". Lines that are neither (comments beginning with
//   ";", blank lines, lines without "=", key lines before the first section)
//   belong to no key. Section and key names compare without case (ASCII
//   letters); blanks, tabs, vertical tabs and form feeds around names and
//   values are ignored.
// - Only the first section of a name counts, and within it the first key of a
//   name: later duplicates are invisible, as they are to the Windows reader.
// - A value wholly enclosed in double or single quotes loses them.
// - A value ends at its first NUL (it is read as a C string), and is
//   returned cut to ProfileValueMax (255) bytes, never splitting a UTF-8
//   sequence; the default text is cut the same way.
// - Lines end at LF, CR LF or a lone CR. A file that cannot be read (missing,
//   a folder, no permission, larger than MaxProfileFileSize) reads as if
//   every key were missing.
//
// Writing:
// - A key that exists is updated in place (its line keeps the text up to the
//   start of the old value); a new key goes after the last key line of its
//   section (after the section line when it has none); a new section goes at
//   the end of the file, after a blank line. Every other line is kept byte
//   for byte, line ends included; keys are never deleted.
// - A file that does not exist is created; its lines end with CR LF. Lines
//   added to an existing file take the line end of its first line.
// - Values are written whole, however long: the file never loses what the
//   caller gave, only the reader cuts (at 255). A value ends at its first CR,
//   LF or NUL (a line end cannot be stored in a value, and a NUL is never
//   written into a profile file). A value that the reader
//   would change - one with leading or trailing blanks, or one wholly
//   enclosed in quotes - is written inside an extra pair of double quotes,
//   so it reads back exactly.
// - Names of any length are stored and compared whole; a file name is the
//   system's to accept (a relative one is taken from the current folder, a
//   component over 255 bytes is refused by the system, so nothing is read or
//   written). A section or key name that could not be read back is refused
//   and nothing is written: an empty (or all-blank) name, a name holding CR,
//   LF or NUL, a key name holding "=" or beginning with "[" or ";".
// - The file is replaced atomically, under its lock, after re-reading it: a
//   read-only file, a folder in place of the file, an unreadable or too large
//   file and a failed write all leave the file as it was.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace lintrove {

// The most bytes a read returns: the Windows reader's 256-character buffer
// less its terminating NUL.
inline constexpr std::size_t ProfileValueMax = 255;

// Larger files are not profiles: they read as empty and are never replaced.
inline constexpr std::size_t MaxProfileFileSize = std::size_t{64} << 20;

// The value of key in section of fileName, or defaultText when there is no
// such key (or no readable file). Empty section or key names give defaultText.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultText, const std::string& fileName);

// Writes key=value into section of fileName (see the rules above). False when
// nothing was written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

// Cuts text to at most max bytes without leaving part of a UTF-8 sequence at
// its end (bytes that are not UTF-8 are cut anywhere).
std::string CutProfileText(const std::string& text, std::size_t max = ProfileValueMax);

// One INI file in memory: its lines as read, plus the changes made.
class TIniFile {
public:
    enum class TLoadResult {
        Loaded,    // the file was read (possibly empty)
        Missing,   // no such file: an empty document that may be saved
        Unreadable // folder, no permission, too large ...: empty, never saved
    };

    TIniFile();
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // Replaces the document by the file's lines.
    TLoadResult Load(const std::string& fileName);
    // Replaces the document by text, as if it had been read from a file.
    void Parse(std::string text);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultText) const;
    // False (and no change) when a name cannot be stored.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // True once a write changed the document since it was loaded.
    bool Modified() const;
    // False after a load that found something unreadable in place of the file.
    bool CanSave() const;
    // The document as it would be saved.
    std::string Contents() const;
    // Replaces fileName atomically by Contents(). False when CanSave() is
    // false or the replacement failed.
    bool Save(const std::string& fileName) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

// A read-change-write of one INI file under the file's lock: the file is
// locked and read by the constructor, changed through File(), and replaced
// by Commit, so concurrent writers never lose each other's changes and the
// file changes in one step. Without Commit nothing is written.
class TIniFileUpdate {
public:
    explicit TIniFileUpdate(const std::string& fileName);
    ~TIniFileUpdate();
    TIniFileUpdate(const TIniFileUpdate&) = delete;
    TIniFileUpdate& operator=(const TIniFileUpdate&) = delete;

    const std::string& FileName() const;
    TIniFile& File();
    // Saves the changes, if any. False when the lock could not be had, the
    // file cannot be saved, or the replacement failed. Ends the update: the
    // lock is released.
    bool Commit();

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

} // namespace lintrove
