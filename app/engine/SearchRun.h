// SearchRun.h - TSearchRun, one complete search as the window runs it.
//
// Prepares the window through the host, runs the counting pass when asked
// (never for a re-search of the result list) and the search pass, then
// writes the summary: the idle status line, the description and counts in
// details panel 0, the size, time and rate in panel 1. Run state goes
// 1 -> 0 and the busy cursor on -> off whatever happens inside the passes;
// a failure that escapes them is rethrown once the window is restored.
#pragma once

#include "engine/SearchEngine.h"
#include "engine/SearchHost.h"

namespace lintrove {

class TSearchRun {
public:
    explicit TSearchRun(TSearchEngine& engine);

    // Runs one search with the engine's current parameters. A call while a
    // run is in progress does nothing.
    void RunSearch();
    bool Running() const { return IsRunning; }

    // The decimal separator of the rate line; 0 takes the C locale's
    // (LC_NUMERIC) at the end of each run.
    char DecimalSeparator = 0;

private:
    TSearchEngine& Engine;
    bool IsRunning = false;
};

} // namespace lintrove
