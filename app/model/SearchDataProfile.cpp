// SearchDataProfile.cpp - TSearchData in a parameter (.par) file.
//
// Section "General Search Parameters" holds one key per stored field, in the
// order of ParameterKeys (a new file has them in that order); the lists
// FileSpecs and Folders are sections of keys "0", "1", ..., one item each,
// the first empty or missing key ending the list. A save empties the stale
// keys after a list (up to key 99) so that the shorter list reads back.
// A whole save or load is one group of the profile: the file is read once
// and replaced once.
#include "model/Profile.h"
#include "model/SearchData.h"

#include <variant>

namespace lintrove {
namespace {

constexpr const char* GeneralSection = "General Search Parameters";
constexpr const char* FileSpecsSection = "Active File Specifications";
constexpr const char* FoldersSection = "Active Directory Specifications";
// The clean-up after a list stops at this key; the readers have no bound.
constexpr int LastStaleKey = 99;

using TField =
    std::variant<bool TSearchData::*, TSearchMode TSearchData::*, TTextFileFormat TSearchData::*,
                 TDateFilterMode TSearchData::*, TSizeFilterMode TSearchData::*,
                 int32_t TSearchData::*, std::string TSearchData::*, TDateTime TSearchData::*>;

struct TParameterKey {
    const char* Key;
    TField Field;
    const char* Default; // text form of the value a missing key gives; dates: see LoadDates
};

// In the order of writing.
const TParameterKey ParameterKeys[] = {
    {"Show Log", &TSearchData::ShowLog, "0"},
    {"Search String", &TSearchData::SearchString, "Not specified"},
    {"Match Case", &TSearchData::MatchCase, "0"},
    {"Skip Text Files", &TSearchData::SkipTextFiles, "0"},
    {"Skip Binary Files", &TSearchData::SkipBinaryFiles, "0"},
    {"Search ZIPs", &TSearchData::SearchZips, "0"},
    {"Skip Underscore Dirs", &TSearchData::SkipUnderscoreDirs, "0"},
    {"Whole Words Only", &TSearchData::WholeWordsOnly, "0"},
    {"Count Files First", &TSearchData::CountFilesFirst, "1"},
    {"Recurse Subdirectories", &TSearchData::RecurseSubdirectories, "1"},
    {"Stop after first match", &TSearchData::StopAfterFirstMatch, "0"},
    {"Invert", &TSearchData::Invert, "0"},
    {"Search Mode", &TSearchData::SearchMode, "0"},
    {"Text File Format", &TSearchData::TextFileFormat, "0"},
    {"Date Filter Mode", &TSearchData::DateFilterMode, "0"},
    {"Min Date", &TSearchData::MinDate, ""},
    {"Max Date", &TSearchData::MaxDate, ""},
    {"Greater Than Days", &TSearchData::GreaterThanDays, "7"},
    {"Less Than Days", &TSearchData::LessThanDays, "7"},
    {"Size Filter Mode", &TSearchData::SizeFilterMode, "0"},
    {"Min Size", &TSearchData::MinSize, "1000"},
    {"Max Size", &TSearchData::MaxSize, "100000"},
    {"Less Than Size", &TSearchData::LessThanSize, "1000"},
    {"Greater Than Size", &TSearchData::GreaterThanSize, "100000"},
    {"Field Number", &TSearchData::FieldNumber, "1"},
    {"Field Start", &TSearchData::FieldStart, "1"},
    {"Field Width", &TSearchData::FieldWidth, "100"},
    {"Separator Char", &TSearchData::SeparatorChar, ","},
};

template <class... F> struct TOverload : F... { using F::operator()...; };
template <class... F> TOverload(F...) -> TOverload<F...>;

void SaveList(TProfile& profile, const char* section, const TStringList& list) {
    profile.Section = section;
    // An empty item would end the list for the reader and lose the items
    // after it; it names no file and no folder, so it is left out.
    int key = 0;
    for (const std::string& item : list) {
        if (item.empty()) continue;
        profile.Entry = std::to_string(key++);
        profile.SetText(item);
    }
    for (; key <= LastStaleKey; ++key) {
        profile.Entry = std::to_string(key);
        if (profile.Text().empty()) break;
        profile.SetText(std::string());
    }
}

void LoadList(TProfile& profile, const char* section, TStringList& list) {
    profile.Section = section;
    list.clear();
    for (int key = 0;; ++key) {
        profile.Entry = std::to_string(key);
        std::string item = profile.Text();
        if (item.empty()) break;
        list.push_back(std::move(item));
    }
}

// Sets field of data from the text a read of its key gives, as a profile
// reads it. A date that does not convert is left as it was and clears
// datesRead; an empty date is today's.
void SetField(TSearchData& data, const TField& field, const std::string& text, bool& datesRead) {
    std::visit(TOverload{
                   [&](bool TSearchData::*f) { data.*f = ProfileTextToBool(text); },
                   // The mode fields keep the low eight bits.
                   [&]<class TMode>(TMode TSearchData::*f) {
                       data.*f = static_cast<TMode>(ProfileTextToInteger(text) & 0xFF);
                   },
                   [&](int32_t TSearchData::*f) { data.*f = ProfileTextToInteger(text); },
                   [&](std::string TSearchData::*f) { data.*f = text; },
                   [&](TDateTime TSearchData::*f) {
                       if (text.empty())
                           data.*f = Today();
                       else if (!StrToDate(text, data.*f))
                           datesRead = false;
                   },
               },
               field);
}

} // namespace

void TSearchData::SaveToProfile(TProfile& profile) const {
    profile.BeginUpdate();
    profile.Section = GeneralSection;
    for (const TParameterKey& row : ParameterKeys) {
        profile.Entry = row.Key;
        std::visit(TOverload{
                       [&](bool TSearchData::*f) { profile.SetState(this->*f); },
                       [&]<class TMode>(TMode TSearchData::*f) {
                           profile.SetValue(static_cast<int32_t>(this->*f));
                       },
                       [&](int32_t TSearchData::*f) { profile.SetValue(this->*f); },
                       [&](std::string TSearchData::*f) { profile.SetText(this->*f); },
                       [&](TDateTime TSearchData::*f) { profile.SetText(DateToStr(this->*f)); },
                   },
                   row.Field);
    }
    SaveList(profile, FileSpecsSection, FileSpecs);
    SaveList(profile, FoldersSection, Folders);
    profile.EndUpdate(); // a refused write is lost without a message
}

void TSearchData::LoadFromProfile(TProfile& profile) {
    profile.BeginUpdate();
    profile.Section = GeneralSection;
    bool datesRead = true;
    for (const TParameterKey& row : ParameterKeys) {
        profile.Entry = row.Key;
        profile.DefaultText = row.Default;
        SetField(*this, row.Field, profile.Text(), datesRead);
    }
    // One date that does not convert makes both today's date.
    if (!datesRead) MinDate = MaxDate = Today();
    profile.DefaultText.clear();
    LoadList(profile, FileSpecsSection, FileSpecs);
    LoadList(profile, FoldersSection, Folders);
    profile.EndUpdate();
}

TSearchData TSearchData::Defaults() {
    TSearchData data;
    bool datesRead = true;
    for (const TParameterKey& row : ParameterKeys)
        SetField(data, row.Field, row.Default, datesRead);
    return data;
}

} // namespace lintrove
