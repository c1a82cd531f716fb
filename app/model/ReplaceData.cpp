// ReplaceData.cpp - TReplaceData's fields in key "Replace Options".
#include "model/ReplaceData.h"

#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"

#include <algorithm>

namespace lintrove {

void TReplaceData::ReadSettings() {
    TRegistry registry;
    ReadSettings(registry);
}

void TReplaceData::ReadSettings(TRegistry& registry) {
    // A key that does not open leaves the fields untouched, so the caller's values stand.
    if (!registry.OpenKey(SettingsKeyPath(ReplaceOptionsKey), false)) return;
    try {
        // Each field is assigned as soon as it is read, so the order of these reads decides which
        // fields a bad value leaves unread.
        ReplaceString = registry.ReadString("Replace String");
        // Integers kept as bytes: only the low eight bits count.
        Confirmation = static_cast<uint8_t>(registry.ReadInteger("Confirmation")) != 0;
        // 256 has a zero low byte and reads as false, 257 as true.
        Overwrite = static_cast<uint8_t>(registry.ReadInteger("Overwrite")) != 0;
        // Any byte is kept, not just the two named modes: 258 becomes 2.
        Mode = static_cast<uint8_t>(registry.ReadInteger("Mode"));
        MakeBackup = registry.ReadBool("Make Backup");
        // A negative count becomes 0, which keeps no runs; 5000 becomes 1000.
        UndoRuns = std::clamp(registry.ReadInteger("Undo Runs"), 0, 1000);
        // The upper bound keeps the shift in UndoLimitBytes within 64 bits: 2^30 MiB is 2^50
        // bytes.
        UndoLimitMB = std::clamp(registry.ReadInteger("Undo Limit MB"), 0, 1 << 30);
    } catch (const ERegistryError&) {
        // Ends the reading; what was read is kept.
    }
}

void TReplaceData::WriteSettings() const {
    TRegistry registry;
    WriteSettings(registry);
}

void TReplaceData::WriteSettings(TRegistry& registry) const {
    if (!registry.OpenKey(SettingsKeyPath(ReplaceOptionsKey), true)) return;
    registry.WriteString("Replace String", ReplaceString);
    // The flag goes out as an integer because ReadSettings uses ReadInteger for it, and a value of
    // another type would end the reading there.
    registry.WriteInteger("Confirmation", Confirmation ? 1 : 0);
    registry.WriteInteger("Overwrite", Overwrite ? 1 : 0);
    registry.WriteInteger("Mode", Mode);
    registry.WriteBool("Make Backup", MakeBackup);
    registry.WriteInteger("Undo Runs", UndoRuns);
    registry.WriteInteger("Undo Limit MB", UndoLimitMB);
}

} // namespace lintrove
