// CommandStatesTest.cpp - the enabling rule over the window's states.
#include "ui/CommandStates.h"

#include <gtest/gtest.h>

using namespace lintrove;

// Checks the rule that derives the offered commands from a plain snapshot of the window's state,
// without opening a window. Both tests fill a TWindowState, pass it to ComputeCommandStates and
// compare the flags that come back. The first covers a running search, the second a table of idle
// states in which unset fields keep their defaults.
TEST(CommandStates, WhileASearchRunsOnlyStopIsOffered) {
    TWindowState s;
    s.RunState = 1;
    s.Listed = true;
    s.N = 3;
    s.Doc = true;
    const TCommandStates c = ComputeCommandStates(s);
    EXPECT_TRUE(c.Stop);
    // The files and the document set above would offer several of these when idle, so only the run
    // state can hold them back.
    EXPECT_FALSE(c.Start || c.NewSearch || c.OpenSearch || c.SaveSearch || c.Print || c.Replace ||
                 c.Views || c.NextFile || c.PreviousFile || c.Exit || c.SelectAll || c.About);
}

TEST(CommandStates, Table) {
    // Which of the six commands compared are offered; one not named is not.
    struct Offered {
        bool Replace = false, Print = false, PreviousFile = false, NextFile = false;
        bool PreviousMatch = false, NextMatch = false;
    };
    // The second of 3 listed files, which has 3 matches, viewed whole at one.
    const auto wholeFileAt = [](int match) {
        // Pos counts from 0, so 1 is the second file and has a neighbour on both sides.
        // CurrentMatch counts from 0 too: with M at 3, match 0 has no previous one and match 2 no
        // next one.
        return TWindowState{.Listed = true,
                            .Doc = true,
                            .Whole = true,
                            .Pos = 1,
                            .N = 3,
                            .ViewedFileSet = true,
                            .M = 3,
                            .CurrentMatch = match};
    };
    // With Pos at -1 nothing is selected, yet the next file is offered, as the step leads to row
    // 0. In the matches-only row Whole is unset, which alone turns both match commands off.
    struct Case {
        const char* What;
        TWindowState State;
        Offered Expected;
    } cases[] = {
        {"idle, empty", {}, {}},
        {"listed, nothing selected",
         {.Listed = true, .Pos = -1, .N = 3},
         {.Replace = true, .Print = true, .NextFile = true}},
        {"listed, inverted run",
         {.Listed = true, .Pos = 0, .N = 3, .CurrentMatch = -1, .LastRunInverted = true},
         {.Print = true, .NextFile = true}},
        {"document only", {.Doc = true}, {.Print = true}},
        {"last row selected",
         {.Listed = true, .Pos = 2, .N = 3},
         {.Replace = true, .Print = true, .PreviousFile = true}},
        {"whole file, first of 3 matches",
         wholeFileAt(0),
         {.Replace = true,
          .Print = true,
          .PreviousFile = true,
          .NextFile = true,
          .NextMatch = true}},
        {"whole file, last of 3 matches",
         wholeFileAt(2),
         {.Replace = true,
          .Print = true,
          .PreviousFile = true,
          .NextFile = true,
          .PreviousMatch = true}},
        {"matches-only view",
         {.Listed = true,
          .Doc = true,
          .Pos = 1,
          .N = 3,
          .ViewedFileSet = true,
          .M = 3,
          .CurrentMatch = 1},
         {.Replace = true, .Print = true, .PreviousFile = true, .NextFile = true}},
    };
    // EXPECT lets the loop go on after a mismatch, and What names the row in the output.
    for (const auto& c : cases) {
        const TCommandStates r = ComputeCommandStates(c.State);
        EXPECT_EQ(r.Replace, c.Expected.Replace) << c.What;
        EXPECT_EQ(r.Print, c.Expected.Print) << c.What;
        EXPECT_EQ(r.PreviousFile, c.Expected.PreviousFile) << c.What;
        EXPECT_EQ(r.NextFile, c.Expected.NextFile) << c.What;
        EXPECT_EQ(r.PreviousMatch, c.Expected.PreviousMatch) << c.What;
        EXPECT_EQ(r.NextMatch, c.Expected.NextMatch) << c.What;
    }
}
