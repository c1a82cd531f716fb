// PathologicalPatternTest.cpp - patterns whose plain backtracking takes
// exponential time, on lines of the longest length the search reads whole
// (4095 characters). The matcher's work is counted, not timed: a run may
// enter each (node, position) pair only a bounded number of times.
#include "RegCompiler.h"
#include "RegMatcher.h"
#include "patx32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::size_t LineLength = 4095;

struct TCase {
    const char* Pattern;
    std::string Text;
    int32_t Start, End; // -1: no match
};

} // namespace

TEST(PathologicalPatterns, FinishWithWorkBoundedByNodesTimesPositions) {
    const std::string as(LineLength, 'a');
    const TCase cases[] = {
        {"(a|aa)*b", as, -1, -1},
        {"(a+)+b", as, -1, -1},
        {"(a|a)+b", as, -1, -1},
        {"((a+)+)+c", as, -1, -1},
        {"(a*)*b", as, -1, -1}, // refused by the compiler or bounded like the rest
        {"(a|aa)*b", as.substr(1) + "b", 0, static_cast<int32_t>(LineLength)},
        {"(a+)+b", as.substr(1) + "b", 0, static_cast<int32_t>(LineLength)},
        {"(.*)*x(.*)*y", as, -1, -1},
    };
    for (const TCase& c : cases) {
        int32_t error = 0;
        const auto program = patx::TRegCompiler::Compile(c.Pattern, error);
        if (!program) {
            EXPECT_NE(error, 0) << c.Pattern;
            continue;
        }
        patx::TRegRunStats stats;
        patx::TRegMatchOptions options;
        options.Stats = &stats;
        patx::TRegMatch match{};
        int32_t runError = 0;
        const int found =
            patx::RegRunProgram(program.get(), c.Text.c_str(), match, runError, options);
        EXPECT_EQ(runError, 0) << c.Pattern;
        EXPECT_EQ(found == 1, c.Start >= 0) << c.Pattern;
        if (found) {
            EXPECT_EQ(match.GroupStart[0], c.Start) << c.Pattern;
            EXPECT_EQ(match.GroupEnd[0], c.End) << c.Pattern;
        }
        const uint64_t pairs = program->Nodes.size() * (c.Text.size() + 1);
        EXPECT_LE(stats.Steps, 4 * pairs) << c.Pattern << ": " << stats.Steps << " steps";

        // The shipped entry points give the same answer.
        int32_t apiError = 0;
        const int32_t handle = RegComp(c.Pattern, &apiError);
        ASSERT_NE(handle, 0) << c.Pattern;
        int32_t span[2] = {-1, -1};
        EXPECT_EQ(RegExec(handle, c.Text.c_str(), span), found ? 0 : RegErrNoMatch) << c.Pattern;
        if (found) {
            EXPECT_EQ(span[1], c.End) << c.Pattern;
        }
        RegFree(handle);
    }
}
