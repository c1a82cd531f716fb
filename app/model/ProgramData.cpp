// ProgramData.cpp - TProgramData's stored fields in key "General".
#include "model/ProgramData.h"

#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"

#include <algorithm>

namespace lintrove {

// HorizontalSplit, ExitConfirm and ShowDlgOnStart are true here, but end up false when the key
// opens and reading them fails.
void TProgramData::SetDefaults() {
    ExpertMode = false;
    HorizontalSplit = true;
    EditorCommand = DefaultEditorCommand;
    ShortFilenames = false;
    MatchWindow = 0;
    OMWAS = false;
    ExitConfirm = true;
    ShowDlgOnStart = true;
    SearchThreads = 0;
    ZipExtractLimit = 0;
    RecordMemoryLimitMB = 0;
}

void TProgramData::ReadSettings() {
    TRegistry registry;
    ReadSettings(registry);
}

void TProgramData::ReadSettings(TRegistry& registry) {
    if (!registry.OpenKey(SettingsKeyPath(GeneralKey), false)) {
        SetDefaults();
        return;
    }
    // With the key present the defaults are not used: what the reading does
    // not reach stays false, 0 or empty.
    ExpertMode = HorizontalSplit = ShortFilenames = OMWAS = ExitConfirm = ShowDlgOnStart = false;
    EditorCommand.clear();
    MatchWindow = 0;
    SearchThreads = 0;
    ZipExtractLimit = 0;
    RecordMemoryLimitMB = 0;
    // One try covers these eight reads, so their order matters: if "Match Window" throws, the
    // first four values are kept, while MatchWindow stays 0 and OMWAS, ExitConfirm and
    // ShowDlgOnStart stay false. A read inserted in the middle can, by throwing, cut off those
    // after it.
    try {
        ExpertMode = registry.ReadBool("Expert Mode");
        HorizontalSplit = registry.ReadBool("Horizontal Split");
        EditorCommand = registry.ReadString("Editor Command");
        ShortFilenames = registry.ReadBool("Short Filenames");
        // A stored number outside the range is pulled to the nearest end, so -5 becomes 0.
        MatchWindow = std::clamp(registry.ReadInteger("Match Window"), 0, MatchWindowMax);
        OMWAS = registry.ReadBool("OMWAS");
        ExitConfirm = registry.ReadBool("ExitConfirm");
        ShowDlgOnStart = registry.ReadBool("ShowDlgOnStart");
    } catch (const ERegistryError&) {
        // Ends the reading; what was read is kept.
    }
    // Each of the last three values has its own try: they are read even when the block above
    // stopped early, and one failing leaves the other two alone.
    try {
        SearchThreads = std::clamp(registry.ReadInteger("Search Threads"), 0, SearchThreadsMax);
    } catch (const ERegistryError&) {
        SearchThreads = 0;
    }
    try {
        ZipExtractLimit =
            std::clamp(registry.ReadInteger("ZIP Extract Limit"), 0, ZipExtractLimitMaxMB);
    } catch (const ERegistryError&) {
        ZipExtractLimit = 0;
    }
    try {
        RecordMemoryLimitMB =
            std::clamp(registry.ReadInteger("Record Memory Limit"), 0, RecordMemoryLimitMaxMB);
    } catch (const ERegistryError&) {
        RecordMemoryLimitMB = 0;
    }
}

void TProgramData::WriteSettings() const {
    TRegistry registry;
    WriteSettings(registry);
}

void TProgramData::WriteSettings(TRegistry& registry) const {
    // When the key does not open, nothing is written and the caller is not told.
    if (!registry.OpenKey(SettingsKeyPath(GeneralKey), true)) return;
    registry.WriteBool("Expert Mode", ExpertMode);
    registry.WriteBool("Horizontal Split", HorizontalSplit);
    registry.WriteString("Editor Command", EditorCommand);
    registry.WriteBool("Short Filenames", ShortFilenames);
    // Numbers are written as they stand; the limits are applied when ReadSettings reads them back.
    // The value names must match the ones used there.
    registry.WriteInteger("Match Window", MatchWindow);
    registry.WriteBool("OMWAS", OMWAS);
    registry.WriteBool("ExitConfirm", ExitConfirm);
    registry.WriteBool("ShowDlgOnStart", ShowDlgOnStart);
    registry.WriteInteger("Search Threads", SearchThreads);
    registry.WriteInteger("ZIP Extract Limit", ZipExtractLimit);
    registry.WriteInteger("Record Memory Limit", RecordMemoryLimitMB);
}

} // namespace lintrove
