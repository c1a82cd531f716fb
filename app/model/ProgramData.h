// ProgramData.h - TProgramData, a window's preferences and run state.
//
// The stored fields live in key "General" of the settings key; they are read
// once when the window is created and written back when it closes. A missing
// key gives the defaults below. When the key exists the fields are read in
// the order "Expert Mode", "Horizontal Split", "Editor Command", "Short
// Filenames", "Match Window", "OMWAS", "ExitConfirm", "ShowDlgOnStart"; a
// boolean or integer that is missing or of another type ends the reading
// there, and the fields not yet read stay false, 0 or empty (a missing
// "Editor Command" reads as empty and the reading goes on). "Search Threads"
// and "ZIP Extract Limit" are read after them, each on its own: without it
// (a store written before it existed) it is 0, and a bad value does not end
// the reading of the others.
// "Record Memory Limit" follows them the same way.
#pragma once

#include <cstdint>
#include <string>

namespace lintrove {

class TFileData;
class TRegistry;

// The command that opens a file in an editor when nothing is stored.
inline constexpr const char* DefaultEditorCommand = "xdg-open $f";
// The most lines of context around a match the views show; a stored value
// outside 0..MatchWindowMax is brought into it.
inline constexpr int32_t MatchWindowMax = 10;
// The most search threads the preferences offer; a stored value outside
// 0..SearchThreadsMax is brought into it.
inline constexpr int32_t SearchThreadsMax = 64;
// The largest ZIP extract limit, in MB (1 TiB); a stored value outside
// 0..ZipExtractLimitMaxMB is brought into it.
inline constexpr int32_t ZipExtractLimitMaxMB = 1 << 20;
// The largest record memory limit stored, in MB; a stored value outside
// 0..RecordMemoryLimitMaxMB is brought into it.
inline constexpr int32_t RecordMemoryLimitMaxMB = 1 << 30;

// What the window is busy with; one long operation at a time.
enum TRunState : uint8_t { RunStateIdle = 0, RunStateSearching = 1, RunStateLoadingView = 2 };

// What the view pane shows: its view buttons follow it.
enum TViewMode : int {
    ViewModeNone = 0,
    ViewModeAllMatches = 1,
    ViewModeFileMatches = 2, // the matches of the selected file
    ViewModeWholeFile = 3,   // the whole selected file
};

// What a change of a display setting renders again.
enum TViewContent : int {
    ViewContentNothing = 0, // the settings apply to the next view
    ViewContentFile = 1,    // the single-file view of SelectedItem
    ViewContentAllMatches = 2,
};

class TProgramData {
public:
    // Not stored; set by the main window when it is created.
    std::string ProgramFolder; // folder of the program file, no trailing "/"
    std::string HelpFile;

    bool ExpertMode = false;           // criteria and replace dialogs instead of the assistants
    bool HorizontalSplit = false;      // results list above the view instead of beside it
    TRunState RunState = RunStateIdle; // never stored
    // Never stored; none (nullptr) after a search. SelectedItem is the record
    // of the results-list row the single-file views show; ViewedFile the file
    // shown last in the single-file view.
    TFileData* SelectedItem = nullptr;
    TFileData* ViewedFile = nullptr;
    std::string EditorCommand;   // with the placeholders of the editor start
    bool ShortFilenames = false; // name backups and side copies after the name's first dot
    int32_t MatchWindow = 0;     // lines before and after each match in the views, 0..10
    bool ExitConfirm = false;
    bool ShowDlgOnStart = false;
    bool OMWAS = false; // show all matches when a search completes
    // Search threads: 0 one per processor (the default), 1 the search on the
    // window's own thread alone, N that many.
    int32_t SearchThreads = 0;
    // The most one archive may extract for a search, in MB (1048576 bytes);
    // 0 (the default, and any value below 1) leaves it to the search: 100
    // times the archive's size, 16 MiB to 4 GiB. Either way the temporary
    // folder's file system keeps a tenth of itself (at most 1 GiB) free.
    int32_t ZipExtractLimit = 0;
    // The records a search keeps for the results list, in MB: 0 a quarter
    // of the machine's memory (the default), N that many.
    int32_t RecordMemoryLimitMB = 0;
    // RecordMemoryLimitMB in bytes, 0 for the default.
    int64_t RecordMemoryLimitBytes() const { return int64_t{RecordMemoryLimitMB} << 20; }

    // Every stored field to its default (what a missing key gives).
    void SetDefaults();

    // Reads key "General" of the settings (see above). The overload without
    // a registry reads the user's store.
    void ReadSettings();
    void ReadSettings(TRegistry& registry);
    // Writes every stored field into key "General" (created when missing);
    // nothing is written when the key cannot be opened. The overload with a
    // registry leaves the writing to the file to its Flush.
    void WriteSettings() const;
    void WriteSettings(TRegistry& registry) const;
};

} // namespace lintrove
