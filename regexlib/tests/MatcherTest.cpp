// MatcherTest.cpp - the matcher run directly on compiled programs: spans with
// the failure memo off, lazy and always on (and without the search aids), group
// positions, the hints, and bounded work on catastrophic patterns, the lossy
// memo of long texts included.
#include "MatchCases.h"
#include "RegCompiler.h"
#include "RegMatcher.h"
#include "patx32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// Counts every allocation of this test program, to show that runs in the
// steady state allocate nothing.
static std::atomic<uint64_t> Allocations{0};

// These replace the global operators, so malloc and free pair up; GCC's
// check cannot see that through the replacement and would warn.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using patx::TRegMatch;
using patx::TRegMatchOptions;
using patx::TRegMemo;
using patx::TRegRunStats;

struct TSpan {
    int64_t Start = -1;
    int64_t End = -1;
    bool operator==(const TSpan&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TSpan& s) {
    return os << "(" << s.Start << ", " << s.End << ")";
}

std::unique_ptr<patx::TRegProgram> Compile(const std::string& pattern) {
    int32_t error = 0;
    auto program = patx::TRegCompiler::Compile(pattern.c_str(), error);
    EXPECT_NE(program, nullptr) << "<" << pattern << "> error " << error;
    return program;
}

TSpan Match(const patx::TRegProgram& program, const std::string& text, TRegMatchOptions options,
            TRegMatch* groups = nullptr) {
    TRegMatch match{};
    int32_t error = 0;
    const int found = patx::RegRunProgram(&program, text.c_str(), match, error, options);
    EXPECT_EQ(error, 0);
    if (groups != nullptr) *groups = match;
    return found ? TSpan{match.GroupStart[0], match.GroupEnd[0]} : TSpan{};
}

TRegMatchOptions Options(TRegMemo memo, bool aids = true) {
    TRegMatchOptions options;
    options.Memo = memo;
    options.SearchAids = aids;
    return options;
}

// Every way through the matcher gives the same span: the leftmost start, with
// alternatives tried left to right and repeats greedily.
TEST(RegMatcher, EveryModeGivesTheTableSpans) {
    const TRegMatchOptions modes[] = {Options(TRegMemo::Off, false), Options(TRegMemo::Off),
                                      Options(TRegMemo::Lazy), Options(TRegMemo::Always),
                                      Options(TRegMemo::Always, false)};
    for (const patxtest::TMatchCase& c : patxtest::MatchCases) {
        auto program = Compile(c.Pattern);
        ASSERT_NE(program, nullptr);
        const TSpan expected{c.Start, c.End};
        for (size_t m = 0; m < std::size(modes); ++m) {
            TRegMatchOptions options = modes[m];
            options.Groups = m % 2 == 0;
            EXPECT_EQ(Match(*program, c.Text, options), expected)
                << "<" << c.Pattern << "> on <" << c.Text << "> mode " << m;
        }
    }
}

struct TGroupCase {
    const char* Pattern;
    const char* Text;
    // Start and end of groups 1..3, -1 when the group took no part.
    int64_t Groups[3][2];
};

// A group's positions are set when everything after it has matched, and only
// if still unset, so a repeated group keeps its last iteration.
TEST(RegMatcher, AGroupKeepsThePositionsOfItsLastIteration) {
    const TGroupCase cases[] = {
        {"(a|ab)(c|bcd)(d*)", "abcd", {{0, 1}, {1, 4}, {4, 4}}},
        {"(ab)+", "xababab", {{5, 7}, {-1, -1}, {-1, -1}}},
        {"(a)|b", "b", {{-1, -1}, {-1, -1}, {-1, -1}}},
        {"((a)|b)+", "ab", {{1, 2}, {0, 1}, {-1, -1}}},
        {"(a*)(b)?", "aa", {{0, 2}, {-1, -1}, {-1, -1}}},
        {"x((y)z)*", "xyzyz", {{3, 5}, {3, 4}, {-1, -1}}},
        {"(a|ab)c", "abc", {{0, 2}, {-1, -1}, {-1, -1}}},
    };
    for (const TGroupCase& c : cases) {
        auto program = Compile(c.Pattern);
        ASSERT_NE(program, nullptr);
        for (TRegMemo memo : {TRegMemo::Off, TRegMemo::Always}) {
            TRegMatchOptions options = Options(memo);
            options.Groups = true;
            TRegMatch match{};
            const TSpan span = Match(*program, c.Text, options, &match);
            ASSERT_NE(span.Start, -1) << c.Pattern;
            for (int g = 0; g < 3; ++g) {
                EXPECT_EQ(match.GroupStart[g + 1], c.Groups[g][0])
                    << c.Pattern << " group " << g + 1;
                EXPECT_EQ(match.GroupEnd[g + 1], c.Groups[g][1]) << c.Pattern << " group " << g + 1;
            }
        }
    }
}

TRegRunStats StatsOf(const patx::TRegProgram& program, const std::string& text, TRegMemo memo,
                     TSpan* span = nullptr, bool aids = true) {
    TRegRunStats stats;
    TRegMatchOptions options = Options(memo, aids);
    options.Stats = &stats;
    const TSpan s = Match(program, text, options);
    if (span != nullptr) *span = s;
    return stats;
}

TEST(RegMatcher, MustTextRejectsATextWithoutAttemptingAnyPosition) {
    auto program = Compile(".*foo");
    ASSERT_NE(program, nullptr);
    for (bool aids : {false, true}) {
        TSpan span;
        EXPECT_EQ(StatsOf(*program, "fof", TRegMemo::Off, &span, aids).Steps, 0u);
        EXPECT_EQ(span, TSpan{});
    }
}

TEST(RegMatcher, AnchoredTriesOnePositionOnly) {
    auto program = Compile("^ab");
    ASSERT_NE(program, nullptr);
    const std::string text = "x" + std::string(5000, 'a') + "ab";
    TSpan span;
    const TRegRunStats stats = StatsOf(*program, text, TRegMemo::Off, &span, false);
    EXPECT_EQ(span, TSpan{});
    EXPECT_LE(stats.Steps, 3u);
}

TEST(RegMatcher, FirstCharTriesOnlyItsOccurrences) {
    auto program = Compile("q[0-9]");
    ASSERT_NE(program, nullptr);
    const std::string text = std::string(3000, 'z') + "qxqq7";
    TSpan span;
    const TRegRunStats stats = StatsOf(*program, text, TRegMemo::Off, &span, false);
    EXPECT_EQ(span, (TSpan{3003, 3005}));
    EXPECT_LE(stats.Steps, 4u * 3);
}

struct TCatastrophe {
    const char* Pattern;
    std::string Text;
    TSpan Expected;
};

std::string Run4095(const std::string& tail) {
    return std::string(4095 - tail.size(), 'a') + tail;
}

// Patterns whose plain backtracking is exponential in the run of a's: with the
// memo each (node, position) pair is entered at most once, so the work is
// bounded by nodes x positions, and the span is the one plain backtracking
// gives.
TEST(RegMatcher, CatastrophicPatternsFinishWithinNodesTimesPositions) {
    const TCatastrophe cases[] = {
        {"(a|aa)*b", Run4095("xb"), {4094, 4095}},
        {"(a+)+b", Run4095("xab"), {4093, 4095}},
        {"(a|a)*c", Run4095("xc"), {4094, 4095}},
        {"(a|aa)*b", Run4095(""), {}},
        {"(a+)+b", Run4095(""), {}},
        {"(a|a)*c", Run4095("c"), {0, 4095}},
        {"((a|aa)+)*b", Run4095("xb"), {4094, 4095}},
        {"(a|b|ab)*c", Run4095("") + "bxc", {4095 + 2, 4095 + 3}},
    };
    for (const TCatastrophe& c : cases) {
        auto program = Compile(c.Pattern);
        ASSERT_NE(program, nullptr);
        for (TRegMemo memo : {TRegMemo::Lazy, TRegMemo::Always}) {
            TSpan span;
            const TRegRunStats stats = StatsOf(*program, c.Text, memo, &span);
            EXPECT_EQ(span, c.Expected) << c.Pattern;
            const uint64_t bound = 8 * program->Nodes.size() * (c.Text.size() + 1) + 1000;
            EXPECT_LT(stats.Steps, bound) << c.Pattern;
        }
    }
}

// Ends a run once it has failed more than Limit attempts (the matcher asks
// every PATX32_STOP_INTERVAL of them), so a run that does not stay within
// its bound ends stopped instead of running on.
struct TFailureBound {
    uint64_t Limit = 0;
    uint64_t Asked = 0;
};

int32_t StopPastBound(void* context) {
    auto& bound = *static_cast<TFailureBound*>(context);
    return ++bound.Asked * PATX32_STOP_INTERVAL > bound.Limit ? 1 : 0;
}

// A text so long that the memo's bits (nodes x positions) pass its limit: the
// memo becomes a hash table of fixed size that forgets a pair when another
// takes its entry, and these runs enter more pairs than it holds. A forgotten
// pair is only tried again, never failed wrongly, so the spans stay those of
// the exact memo and the work stays within a small multiple of the nodes x
// positions of the pattern that does the work.
TEST(RegMatcher, TheLossyMemoOfALongTextKeepsTheSpanAndBoundsTheWork) {
    // Memo rows that cost nothing: an alternative that fails at its first
    // character, with a row per repeat.
    std::string rows = "|c";
    for (int i = 0; i < 70; ++i)
        rows += "x*";
    const int64_t n = int64_t{1} << 20;
    const std::string run(static_cast<size_t>(n), 'a');
    const struct {
        const char* Working; // the part of the pattern that does the work
        std::string Text;
        TSpan Expected;
    } cases[] = {
        {.Working = "(a|aa)*b", .Text = run + "xb", .Expected = {n + 1, n + 2}},
        // The match at the start, after the first alternative failed on every
        // way through the run.
        {.Working = "((a|aa)*y|a*)c", .Text = run + "c", .Expected = {0, n + 1}},
        {.Working = "(a+)+b", .Text = run, .Expected = {}},
    };
    for (const auto& c : cases) {
        auto program = Compile(c.Working + rows);
        ASSERT_NE(program, nullptr);
        const uint64_t bound = 8 * Compile(c.Working)->Nodes.size() * (c.Text.size() + 1);
        for (TRegMemo memo : {TRegMemo::Lazy, TRegMemo::Always}) {
            TRegRunStats stats;
            TFailureBound failures{.Limit = bound};
            TRegMatchOptions options = Options(memo);
            options.Stats = &stats;
            options.StopRequested = StopPastBound;
            options.StopContext = &failures;
            EXPECT_EQ(Match(*program, c.Text, options), c.Expected) << c.Working;
            EXPECT_TRUE(stats.MemoLossy) << c.Working;
            EXPECT_LT(stats.Steps, bound) << c.Working;
        }
    }
}

// On texts short enough for plain backtracking, the memo changes nothing but
// the amount of work.
TEST(RegMatcher, MemoKeepsSpansAndCutsWorkOnShortCatastrophes) {
    const std::pair<const char*, const char*> cases[] = {
        {"(a|aa)*b", "a"}, {"(a+)+b", "a"}, {"(a|a)*c", "a"}, {"(a|ab|b)*c", "ab"}};
    for (const auto& [pattern, unit] : cases) {
        auto program = Compile(pattern);
        ASSERT_NE(program, nullptr);
        std::string run;
        for (size_t n = 0; n <= 18; ++n, run += unit) {
            const std::string text = run + "xbc";
            TSpan off;
            TSpan on;
            const TRegRunStats plain = StatsOf(*program, text, TRegMemo::Off, &off, false);
            const TRegRunStats memo = StatsOf(*program, text, TRegMemo::Always, &on);
            EXPECT_EQ(on, off) << pattern << " n=" << n;
            if (n == 18) {
                EXPECT_LT(memo.Steps * 10, plain.Steps) << pattern;
            }
        }
    }
}

TEST(RegMatcher, RunsInTheSteadyStateAllocateNothing) {
    const char* patterns[] = {"(a|ab)*c", ".*foo", "[A-Z]+_X", "zz|yy|xx", "^ab", "(a|aa)*b"};
    const std::string texts[] = {"ababababc", "xxfoo", "AB_AB_X",
                                 "xyxx",      "abab",  std::string(3000, 'a') + "xb"};
    std::vector<std::unique_ptr<patx::TRegProgram>> programs;
    for (const char* pattern : patterns)
        programs.push_back(Compile(pattern));
    auto runAll = [&] {
        for (const auto& program : programs)
            for (const std::string& text : texts)
                Match(*program, text, Options(TRegMemo::Lazy));
    };
    runAll(); // the first runs size the reused buffers
    const uint64_t before = Allocations.load();
    for (int i = 0; i < 20; ++i)
        runAll();
    EXPECT_EQ(Allocations.load() - before, 0u);
}

// One run may take a few megabytes of stack entries but never the C stack.
TEST(RegMatcher, MegabyteTextsRunOnTheExplicitStack) {
    std::string text;
    for (int i = 0; i < 1 << 19; ++i)
        text += "ab";
    auto loop = Compile("(ab)*c");
    ASSERT_NE(loop, nullptr);
    for (TRegMemo memo : {TRegMemo::Off, TRegMemo::Lazy}) {
        EXPECT_EQ(Match(*loop, text + "c", Options(memo)),
                  (TSpan{0, static_cast<int64_t>(text.size()) + 1}));
    }
    TRegMatchOptions grouped = Options(TRegMemo::Lazy);
    grouped.Groups = true;
    TRegMatch match{};
    EXPECT_EQ(Match(*loop, text + "c", grouped, &match).Start, 0);
    EXPECT_EQ(match.GroupStart[1], static_cast<int64_t>(text.size()) - 2);
    // The first attempt runs through the whole text and fails; the memo keeps
    // the later attempts from repeating it.
    TSpan span;
    const TRegRunStats stats = StatsOf(*loop, text + "xc", TRegMemo::Lazy, &span);
    EXPECT_EQ(span, (TSpan{static_cast<int64_t>(text.size()) + 1,
                           static_cast<int64_t>(text.size()) + 2}));
    EXPECT_TRUE(stats.MemoUsed);
    EXPECT_LT(stats.Steps, 40 * text.size());
}

} // namespace
