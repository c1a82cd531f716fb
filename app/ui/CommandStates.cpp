// CommandStates.cpp - the enabling rule of the main window's commands.
#include "ui/CommandStates.h"

#include "model/ProgramData.h"

namespace lintrove {

TCommandStates ComputeCommandStates(const TWindowState& s) {
    const bool idle = s.RunState == RunStateIdle;
    TCommandStates c;
    c.NewSearch = c.OpenSearch = c.SaveSearch = c.Start = idle;
    c.Preferences = c.Exit = c.About = c.PrintSetup = idle;
    c.Stop = !idle;
    // Replacing the lines of an inverted run would replace non-matches.
    c.Replace = idle && s.Listed && !s.LastRunInverted;
    c.SearchAgain = idle && s.Listed;
    c.Print = idle && (s.Doc || s.Listed);
    c.PreviousFile = idle && s.Listed && s.Pos > 0;
    c.NextFile = idle && s.Listed && s.Pos < s.N - 1;
    c.PreviousMatch = idle && s.Listed && s.Whole && s.CurrentMatch > 0;
    c.NextMatch = idle && s.Listed && s.Whole && s.ViewedFileSet && s.CurrentMatch < s.M - 1;
    c.Views = idle && s.Listed;
    c.SelectAll = idle && s.Doc;
    return c;
}

} // namespace lintrove
