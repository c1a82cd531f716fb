// ReplaceData.h - TReplaceData, the parameters of the last replace.
//
// Stored in key "Replace Options" of the settings key, read once when the
// window is created and written when it closes. The fields start false, 0
// or empty, which are also the values a missing key gives. When the key
// exists "Replace String" (a missing one reads as empty), "Confirmation",
// "Overwrite", "Mode" (integers kept as bytes), "Make Backup", "Undo Runs"
// and "Undo Limit MB" are read in this order; a value missing or of another
// type ends the reading there, the rest keeping what they had. The two undo
// settings start at 10 runs and 1024 MiB.
#pragma once

#include <cstdint>
#include <string>

namespace lintrove {

class TRegistry;

enum : uint8_t { ReplaceModeAllFiles = 0, ReplaceModeSelectedFile = 1 };

class TReplaceData {
public:
    std::string ReplaceString;
    bool Confirmation = false; // ask before each replacement
    bool Overwrite = false;    // change the originals; false: write side copies
    uint8_t Mode = ReplaceModeAllFiles;
    bool MakeBackup = false; // keep a backup copy of a changed original
    // The undo journal keeps the last UndoRuns runs that changed originals
    // (0: none), in at most UndoLimitMB mebibytes.
    int32_t UndoRuns = 10;
    int32_t UndoLimitMB = 1024;
    int64_t UndoLimitBytes() const { return static_cast<int64_t>(UndoLimitMB) << 20; }

    // The overloads without a registry use the user's store; those with one
    // leave the writing to the file to its Flush.
    void ReadSettings();
    void ReadSettings(TRegistry& registry);
    void WriteSettings() const;
    void WriteSettings(TRegistry& registry) const;
};

} // namespace lintrove
