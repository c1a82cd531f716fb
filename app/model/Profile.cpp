// Profile.cpp - TProfile over the INI layer.
#include "model/Profile.h"

#include "platform/Ascii.h"
#include "platform/persistence/IniFile.h"

#include <charconv>

namespace lintrove {

std::string ProfileBoolText(bool value) {
    return value ? "True" : "False";
}

bool ProfileTextToBool(const std::string& text) {
    return EqualNoCase(text, "TRUE") || EqualNoCase(text, "YES") || text == "1";
}

int32_t ProfileTextToInteger(const std::string& text) {
    if (text.empty()) return 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // For "+-5" the plus stays, so from_chars fails instead of reading -5.
    if (*first == '+' && text.size() > 1 && first[1] != '-') ++first; // from_chars takes no "+"
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    // The whole text must be the number: "12abc" and the too large "3000000000" both fall through
    // to the boolean rule and give 0, while "yes" gives 1.
    if (error == std::errc() && end == last) return value;
    return ProfileTextToBool(text) ? 1 : 0;
}

// Defined here, where TIniFileUpdate is complete, because the unique_ptr must be able to delete
// it.
TProfile::TProfile() = default;
TProfile::~TProfile() = default; // an open group is dropped unwritten

bool TProfile::InUpdate() const {
    // FileName may be changed while a group is open; accesses to the other file then bypass the
    // group and go directly to that file.
    return Update && Update->FileName() == FileName;
}

std::string TProfile::Text() const {
    if (Section.empty() || Entry.empty() || FileName.empty()) return std::string();
    if (InUpdate()) return Update->File().ReadString(Section, Entry, DefaultText);
    return GetPrivateProfileString(Section, Entry, DefaultText, FileName);
}

void TProfile::SetText(const std::string& value) {
    if (Section.empty() || Entry.empty() || FileName.empty()) return;
    if (InUpdate()) {
        Update->File().WriteString(Section, Entry, value);
        return;
    }
    // The result is not reported: a refused write is lost without a message.
    WritePrivateProfileString(Section, Entry, value, FileName);
}

bool TProfile::State() const {
    return ProfileTextToBool(Text());
}

void TProfile::SetState(bool value) {
    SetText(ProfileBoolText(value));
}

int32_t TProfile::Value() const {
    return ProfileTextToInteger(Text());
}

void TProfile::SetValue(int32_t value) {
    SetText(std::to_string(value));
}

void TProfile::BeginUpdate() {
    // The depth grows even without a file name, so that EndUpdate stays paired; inner calls keep
    // the file the outermost one opened.
    if (UpdateDepth++ == 0 && !FileName.empty())
        Update = std::make_unique<TIniFileUpdate>(FileName);
}

bool TProfile::EndUpdate() {
    if (UpdateDepth == 0) return false;
    // An inner end returns true before anything is written; only the outermost result tells
    // whether the save worked.
    if (--UpdateDepth > 0) return true;
    if (!Update) return true;
    const bool ok = Update->Commit();
    Update.reset();
    return ok;
}

} // namespace lintrove
