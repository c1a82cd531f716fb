// CommandStates.h - which of the window's commands are enabled, from its state.
//
// One pure rule, so that every control that starts a command (toolbar
// button, menu item, shortcut) follows the same table, and the table can be
// tested without a window.
#pragma once

#include <cstdint>

namespace lintrove {

struct TWindowState {
    int RunState = 0;    // a TRunState: idle, a search runs, a view loads
    bool Listed = false; // the results list has at least one row
    bool Doc = false;    // the viewer has a loaded document
    bool Whole = false;  // DetailsBar panel 1 says "(Whole file)"
    int Pos = -1;        // row of the selected file, -1 none
    int N = 0;           // number of rows
    bool ViewedFileSet = false;
    int64_t M = 0; // matches of the viewed file
    int64_t CurrentMatch = -1;
    bool LastRunInverted = false; // the last search run was inverted
};

struct TCommandStates {
    bool NewSearch = false, OpenSearch = false, SaveSearch = false, Start = false, Stop = false;
    bool Preferences = false, Replace = false, Exit = false, About = false, SearchAgain = false;
    bool Print = false, PrintSetup = false, PreviousFile = false, NextFile = false;
    bool PreviousMatch = false, NextMatch = false, Views = false, SelectAll = false;
};

TCommandStates ComputeCommandStates(const TWindowState& s);

} // namespace lintrove
