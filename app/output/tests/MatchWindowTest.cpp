// MatchWindowTest.cpp - which lines the matches view writes, and where it
// stops reading.
#include "output/MatchWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lintrove {
namespace {

TMatchList MatchesOn(const std::vector<int64_t>& lines) {
    TMatchList list;
    for (const int64_t line : lines)
        list.Add(TMatch(line, 10, 1, 2));
    return list;
}

// The view of a file of fileLines lines as text: "n" for a written line,
// "-" for a separator; and the last line read.
// Lines before firstLine are taken as read without a choice (k starts at
// the first match on or after it).
struct TWalk {
    std::string Shown;
    int64_t LastRead = 0;
};

TWalk Walk(const TMatchList& matches, int window, int64_t fileLines, int64_t firstLine = 1) {
    TWalk walk;
    int64_t k = SkipMatchesBefore(matches, 0, firstLine);
    for (int64_t n = firstLine; n <= fileLines; ++n) {
        walk.LastRead = n;
        const TLineChoice choice = ChooseMatchLine(n, matches, k, window);
        if (choice.Write) {
            walk.Shown += std::to_string(n) + " ";
            EXPECT_TRUE(choice.MatchIndex >= 0 && choice.MatchIndex <= matches.Count());
        }
        if (choice.Separator) walk.Shown += "- ";
        if (choice.Stop) break;
    }
    return walk;
}

TEST(MatchWindow, LinesAndSeparatorsOfTheMatchesView) {
    const struct {
        std::vector<int64_t> Lines;
        int Window;
        int64_t FileLines;
        const char* Shown;
        int64_t LastRead;
    } cases[] = {
        // Windows that touch run together; the separator follows the last one.
        {{10, 13}, 2, 30, "8 9 10 11 12 13 14 15 - ", 16},
        // Window 0: matching lines only, no separator, stop after the last match.
        {{5, 9}, 0, 20, "5 9 ", 10},
        {{10, 20}, 2, 30, "8 9 10 11 12 - 18 19 20 21 22 - ", 23},
        // One line between two windows becomes the separator.
        {{10, 16}, 2, 30, "8 9 10 11 12 - 14 15 16 17 18 - ", 19},
        // Several matches on one line are one line.
        {{3, 3, 3}, 1, 10, "2 3 4 - ", 5},
        // A window reaching above line 1 or past the end of the file.
        {{1}, 3, 2, "1 2 ", 2},
        {{2}, 5, 4, "1 2 3 4 ", 4},
        // Window 1 with matches on neighbouring lines.
        {{4, 5, 7}, 1, 12, "3 4 5 6 7 8 - ", 9},
        // No matches: nothing is written and the whole file is read.
        {{}, 2, 5, "", 5},
        // A negative window counts as 0.
        {{2}, -3, 9, "2 ", 3},
        {{1, 4}, 10, 6, "1 2 3 4 5 6 ", 6},
    };
    for (const auto& c : cases) {
        const TWalk walk = Walk(MatchesOn(c.Lines), c.Window, c.FileLines);
        EXPECT_EQ(walk.Shown, c.Shown) << "window " << c.Window;
        EXPECT_EQ(walk.LastRead, c.LastRead) << "window " << c.Window;
    }
}

TEST(MatchWindow, AMatchingLineGetsTheIndexOfItsFirstMatch) {
    const TMatchList matches = MatchesOn({2, 4, 4, 6});
    int64_t k = 0;
    const int expected[] = {0, 0, 1, 1, 3, 3, 4};
    for (int32_t n = 1; n <= 7; ++n) {
        const TLineChoice choice = ChooseMatchLine(n, matches, k, 1);
        EXPECT_TRUE(choice.Write) << n;
        EXPECT_EQ(choice.MatchIndex, expected[n - 1]) << n;
    }
    EXPECT_EQ(k, 4);
}

TEST(MatchWindow, LinesPastThirtyTwoBitsAreShownWithTheirWindows) {
    // Around 2^31 and 2^32 lines choose their lines as low ones do.
    for (const int64_t base : {int64_t{1} << 31, int64_t{1} << 32}) {
        const auto at = [base](int64_t d) { return std::to_string(base + d) + " "; };
        const TWalk walk = Walk(MatchesOn({base - 1, base + 1, base + 5}), 1, base + 9, base - 3);
        EXPECT_EQ(walk.Shown,
                  at(-2) + at(-1) + at(0) + at(1) + at(2) + "- " + at(4) + at(5) + at(6) + "- ")
            << base;
        EXPECT_EQ(walk.LastRead, base + 7) << base;
    }
}

TEST(MatchWindow, RecordsOnPassedLinesDoNotHoldTheView) {
    // A record for line 0 (and one out of order) is passed over, not waited for.
    TMatchList matches;
    matches.Add(TMatch(0, 1, 1, 2));
    matches.Add(TMatch(5, 1, 1, 2));
    matches.Add(TMatch(3, 1, 1, 2));
    matches.Add(TMatch(8, 1, 1, 2));
    EXPECT_EQ(Walk(matches, 0, 20).Shown, "5 8 ");
    EXPECT_EQ(SkipMatchesBefore(matches, 0, 6), 3);
}

} // namespace
} // namespace lintrove
