// Profile.h - TProfile, the accessor through which parameter files are read
// and written one INI key at a time.
//
// Reading Text, State or Value reads key Entry of section Section of the file
// FileName; assigning one writes it at once. With Section, Entry or FileName
// empty a read gives the empty text and an assignment does nothing. Values
// are read at most ProfileValueMax (255) bytes long; the file rules are those
// of IniFile.h.
//
// Between BeginUpdate and EndUpdate the accesses to FileName work on one
// copy of the file, read once under the file's lock, and EndUpdate replaces
// the file in one step when anything was assigned: a save is then never
// mixed with another window's save of the same file, and a large file is
// read once instead of once per key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lintrove {

class TIniFileUpdate;

// The text forms of the values.
// Boolean written: "True" or "False".
std::string ProfileBoolText(bool value);
// Boolean read: true for "TRUE" or "YES" in any case, or exactly "1".
bool ProfileTextToBool(const std::string& text);
// Integer read: empty is 0; a decimal int32 (optional sign) is its value;
// any other text is 1 or 0 by the boolean rule.
int32_t ProfileTextToInteger(const std::string& text);

class TProfile {
public:
    TProfile();
    ~TProfile();
    TProfile(const TProfile&) = delete;
    TProfile& operator=(const TProfile&) = delete;

    std::string FileName = "WIN.INI"; // relative names are taken from the current folder
    std::string Section;
    std::string Entry;
    std::string DefaultText; // what a read of a missing key gives

    std::string Text() const;
    void SetText(const std::string& value);
    bool State() const;
    void SetState(bool value);
    int32_t Value() const;
    void SetValue(int32_t value);

    // Groups the following accesses to FileName (see above); nests.
    void BeginUpdate();
    // Ends the outermost group: writes the file when anything was assigned.
    // False when those changes could not be written (read-only file, no
    // lock, disk full ...); the file is then as it was.
    bool EndUpdate();

private:
    std::unique_ptr<TIniFileUpdate> Update; // the open group, if any
    int UpdateDepth = 0;

    bool InUpdate() const;
};

} // namespace lintrove
