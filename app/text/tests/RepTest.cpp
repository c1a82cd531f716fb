// RepTest.cpp - TRep: compiling, matching, the program's own error texts.
#include "text/Rep.h"

#include <gtest/gtest.h>

using namespace lintrove;

TEST(Rep, ErrorTexts) {
    struct Case {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No error"},
        {1, "No match found for regular expression"},
        {2, "Invalid parameter passed to function"},
        {3, "Regular expression too complex"},
        {4, "Out of memory"},
        {5, "Too many sub-expressions"},
        {6, "Unmatched ("},
        {7, "Invalid use of a repeat"},
        {8, "Nested repeats not allowed"},
        {9, "Invalid range specifier"},
        {10, "Unmatched ["},
        {11, "Invalid trailing character"},
        {12, "Internal PATX32.DLL error"},
        {13, "Internal PATX32.DLL error"},
        {20, "Internal PATX32.DLL error"},
        {-1, "Internal PATX32.DLL error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRep::ErrorTextOf(c.code), c.text) << c.code;
}

TEST(Rep, CompilesOrReportsTheLibrarysError) {
    struct Case {
        const char* pattern;
        int32_t error;
    } cases[] = {
        {"ab+c", 0},  {"(ab", 6},  {"ab)", 6},   {"*a", 7}, {"a**", 8},
        {"[z-a]", 9}, {"[ab", 10}, {"ab\\", 11}, {"", 0},
    };
    for (const auto& c : cases) {
        const TRep rep(c.pattern);
        EXPECT_EQ(rep.ErrorCode(), c.error) << c.pattern;
        EXPECT_EQ(rep.Compiled(), c.error == 0) << c.pattern;
        EXPECT_EQ(rep.Handle() != 0, c.error == 0) << c.pattern;
    }
}

TEST(Rep, ExecGivesTheSpanOfTheFirstMatch) {
    const TRep rep("b+");
    int32_t s = -7, e = -7;
    ASSERT_TRUE(rep.Exec("aabbbc", s, e));
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 5);
    s = e = -7;
    EXPECT_FALSE(rep.Exec("xyz", s, e));
    EXPECT_EQ(s, -7) << "no match leaves the pair as it was";
    EXPECT_FALSE(rep.Exec(nullptr, s, e));

    const TRep bad("(");
    EXPECT_FALSE(bad.Exec("(((", s, e));
    EXPECT_EQ(bad.ErrorText(), "Unmatched (");
}

TEST(Rep, ReleasesItsHandle) {
    // Far more patterns than the library holds at once: each one is freed.
    for (int i = 0; i < 500; ++i) {
        const TRep rep("a" + std::to_string(i));
        ASSERT_TRUE(rep.Compiled()) << i;
    }
}

// The stop flag reaches the matcher's run: a run that takes long before its
// match ends as no match once the flag is set, and finds it otherwise.
TEST(Rep, NoStopInsideALongRun) {
    const TRep rep("(a|aa|b)*[cd]|y");
    ASSERT_TRUE(rep.Compiled());
    const std::string text = std::string(20000, 'a') + "y";
    std::atomic<bool> stop{false};
    int32_t start = -1, end = -1;
    EXPECT_TRUE(rep.Exec(text.c_str(), start, end, &stop));
    EXPECT_EQ(start, 20000);
    EXPECT_EQ(end, 20001);
    stop = true;
    start = end = -1;
    EXPECT_FALSE(rep.Exec(text.c_str(), start, end, &stop));
    EXPECT_EQ(start, -1);
    EXPECT_TRUE(rep.Exec("y", start, end, &stop)) << "a short run never looks";
}

TEST(Rep, EnginePatternTextFoldsOnlyWithoutMatchCase) {
    struct Case {
        const char* search;
        bool matchCase;
        const char* compiled;
    } cases[] = {
        {"Pm_resume", true, "Pm_resume"},
        {"Pm_resume", false, "PM_RESUME"},
        // Escapes and class names are upper-cased with the rest; bytes of
        // 128 and above stay as they are.
        {"[a-z]+\\w x", false, "[A-Z]+\\W X"},
        {"caf\xe9 z", false, "CAF\xe9 Z"},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EnginePatternText(c.search, c.matchCase), c.compiled) << c.search;
}
