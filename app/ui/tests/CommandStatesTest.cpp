// CommandStatesTest.cpp - the enabling rule over the window's states.
#include "ui/CommandStates.h"

#include <gtest/gtest.h>

using namespace lintrove;

TEST(CommandStates, WhileASearchRunsOnlyStopIsOffered) {
    TWindowState s;
    s.RunState = 1;
    s.Listed = true;
    s.N = 3;
    s.Doc = true;
    const TCommandStates c = ComputeCommandStates(s);
    EXPECT_TRUE(c.Stop);
    EXPECT_FALSE(c.Start || c.NewSearch || c.OpenSearch || c.SaveSearch || c.Print || c.Replace ||
                 c.Views || c.NextFile || c.PreviousFile || c.Exit || c.SelectAll || c.About);
}

TEST(CommandStates, Table) {
    struct Case {
        const char* what;
        TWindowState s;
        bool replace, print, prevFile, nextFile, prevMatch, nextMatch;
    } cases[] = {
        {"idle, empty", {}, false, false, false, false, false, false},
        {"listed, nothing selected",
         {0, true, false, false, -1, 3},
         true,
         true,
         false,
         true,
         false,
         false},
        {"listed, inverted run",
         {0, true, false, false, 0, 3, false, 0, -1, true},
         false,
         true,
         false,
         true,
         false,
         false},
        {"document only", {0, false, true}, false, true, false, false, false, false},
        {"last row selected", {0, true, false, false, 2, 3}, true, true, true, false, false, false},
        {"whole file, first of 3 matches",
         {0, true, true, true, 1, 3, true, 3, 0},
         true,
         true,
         true,
         true,
         false,
         true},
        {"whole file, last of 3 matches",
         {0, true, true, true, 1, 3, true, 3, 2},
         true,
         true,
         true,
         true,
         true,
         false},
        {"matches-only view",
         {0, true, true, false, 1, 3, true, 3, 1},
         true,
         true,
         true,
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        const TCommandStates r = ComputeCommandStates(c.s);
        EXPECT_EQ(r.Replace, c.replace) << c.what;
        EXPECT_EQ(r.Print, c.print) << c.what;
        EXPECT_EQ(r.PreviousFile, c.prevFile) << c.what;
        EXPECT_EQ(r.NextFile, c.nextFile) << c.what;
        EXPECT_EQ(r.PreviousMatch, c.prevMatch) << c.what;
        EXPECT_EQ(r.NextMatch, c.nextMatch) << c.what;
    }
}
