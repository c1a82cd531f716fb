// HTMLWinSettings.cpp - the view settings in the "RTF Data" key.
//
// Read in a fixed order; the first value that is missing or not a DWORD ends
// the reading and the rest keep what they had. Written all together.
#include "output/HTMLWin.h"

#include "platform/persistence/Registry.h"

namespace lintrove {
namespace {

constexpr const char* SettingsKey = "RTF Data";

// The values in the order they are read.
struct TStoredSetting {
    const char* Name;
    bool THTMLWin::*Setting;
};
constexpr TStoredSetting StoredSettings[] = {
    {"Line Numbers", &THTMLWin::LineNumbers},
    {"Title", &THTMLWin::Title},
    {"Word Wrap", &THTMLWin::WordWrap},
    {"Show File Contents", &THTMLWin::ShowFileContents},
    {"Show Matches Only", &THTMLWin::ShowMatchesOnly},
    {"Fixed Font", &THTMLWin::FixedFont},
    {"Fancy output", &THTMLWin::Fancy},
    {"Filenames", &THTMLWin::Filenames},
};

} // namespace

void THTMLWin::LoadSettings() {
    try {
        TRegistry registry;
        if (!registry.OpenKey(SettingsKeyPath(SettingsKey), false)) return;
        for (const TStoredSetting& stored : StoredSettings) {
            const std::optional<bool> value = registry.TryReadBool(stored.Name);
            if (!value) return;
            this->*stored.Setting = *value;
        }
    } catch (...) {
        // An unreadable store leaves the settings as they are.
    }
}

void THTMLWin::SaveSettings() const {
    try {
        TRegistry registry;
        if (!registry.OpenKey(SettingsKeyPath(SettingsKey), true)) return;
        for (const TStoredSetting& stored : StoredSettings)
            registry.WriteBool(stored.Name, this->*stored.Setting);
        registry.Flush();
    } catch (...) {
        // Writes are not checked: a store that cannot be written keeps its values.
    }
}

} // namespace lintrove
