// DifferentialTest.cpp - random patterns over the syntax both engines share,
// compared with PCRE2 (an independent backtracking engine with the same
// leftmost, ordered-alternative, greedy semantics) on random texts. The pattern
// is translated to PCRE2 by a parser of its own here, every literal byte as
// \x{hh}, '.' matching any byte, '^' and '$' as start and end of the text.
//
// Every pattern runs through the exports and through the matcher with the memo
// off (and only the three hints) and always on; all must give PCRE2's spans
// and group positions. The seed is fixed, so a failure reproduces.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "RegCompiler.h"
#include "RegMatcher.h"
#include "patx32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Builds patterns by recursive descent: alternatives hold branches, branches hold pieces, a piece
// is an atom with or without a repeat, and an atom may be a group that starts again at
// alternatives. Patterns and texts draw from one random stream, so adding, removing or reordering
// a Pick changes every case after it, and so does a change in which patterns compile, since texts
// are drawn only for those.
class TPatternMaker {
public:
    explicit TPatternMaker(uint32_t seed) : Random(seed) {}

    std::string Pattern() {
        // The group limit is per pattern, so the count starts again here.
        Groups = 0;
        return Alternatives(0);
    }

    std::string Text() {
        // 'a' and 'b' appear twice to make them likelier, which raises the number of matches.
        // There is no NUL, because our matcher reads C strings while PCRE2 gets a length. The
        // newline and the byte above 127 test '.', '$' and unsigned comparison.
        static const char alphabet[] = {'a', 'b', 'c', 'a', 'b', 'x', '-', '\n', '\xe9'};
        // One text in four may have up to 39 characters, the others at most 11; both can be empty.
        const size_t length = Pick(4) == 0 ? Pick(40) : Pick(12);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[Pick(sizeof alphabet)];
        return text;
    }

private:
    std::mt19937 Random;
    int Groups = 0;

    // Gives 0 to n - 1; n must not be 0. The standard fixes the output of mt19937, so the plain
    // remainder gives the same cases with every standard library, which its distributions would
    // not.
    size_t Pick(size_t n) { return Random() % n; }

    std::string Alternatives(int depth) {
        std::string out = Branch(depth);
        // Another alternative follows with a chance of 1 in 4 at the top and 1 in 3 inside a
        // group.
        while (Pick(depth == 0 ? 4 : 3) == 0)
            out += "|" + Branch(depth);
        return out;
    }

    std::string Branch(int depth) {
        std::string out;
        // Zero to four pieces. Zero is wanted: it yields empty alternatives and groups such as
        // "a||" and "()".
        const size_t pieces = Pick(5);
        for (size_t i = 0; i < pieces; ++i)
            out += Piece(depth);
        return out;
    }

    std::string Piece(int depth) {
        std::string out = Atom(depth);
        // Three draws in seven add a repeat. After the atom "ab" it binds to the 'b' alone, and
        // after something that can match empty the compiler refuses the pattern, which the test
        // allows for.
        switch (Pick(7)) {
        case 0:
            return out + "*";
        case 1:
            return out + "+";
        case 2:
            return out + "?";
        default:
            return out;
        }
    }

    std::string Atom(int depth) {
        static const char* literals[] = {"a", "b", "c", "ab", "\xe9", "-", "]", "{", "x"};
        switch (Pick(12)) {
        case 0:
            return ".";
        case 1:
            return Pick(3) == 0 ? "^" : "$";
        case 2:
        case 3:
            return Set();
        case 4:
        case 5:
            // Keeps the pattern within nine groups, since a tenth would fail with an error the
            // test does not accept. The count goes up before the recursion so that nested groups
            // see it; when no group is allowed, a plain 'a' takes its place.
            if (depth < 3 && Groups < 9) {
                ++Groups;
                return "(" + Alternatives(depth + 1) + ")";
            }
            return "a";
        case 6: {
            // An escaped 'n' is the letter itself in this syntax, not a newline.
            static const char escaped[] = {'a', '.', '*', '[', '(', '|', '\\', '$', 'n'};
            return std::string("\\") + escaped[Pick(sizeof escaped)];
        }
        default:
            return literals[Pick(std::size(literals))];
        }
    }

    std::string Set() {
        static const char* members[] = {"a", "b", "c", "a-c", "-", "x", "\xe9", "^", "\\", "b-b"};
        std::string out = "[";
        if (Pick(3) == 0) out += "^";
        // A ']' is a member only right after "[" or "[^", so it has to be added before the others.
        if (Pick(6) == 0) out += "]";
        const size_t count = 1 + Pick(3);
        for (size_t i = 0; i < count; ++i) {
            // Members are joined without separators, so a "-" between two others forms a range:
            // "x", "-", "a" gives the descending x-a, which is refused as a bad range.
            const std::string member = members[Pick(std::size(members))];
            if (out == "[" && member == "^")
                out += "b"; // a leading ^ would make the set a negated one
            out += member;
        }
        return out + "]";
    }
};

void AppendByte(std::string& out, uint8_t c) {
    char cell[16];
    // Hex form keeps the byte from having a special meaning in PCRE2. The parameter is unsigned so
    // that 0xe9 prints as e9 and is not sign-extended.
    std::snprintf(cell, sizeof cell, "\\x{%02x}", c);
    out += cell;
}

// The same pattern for PCRE2, read with the rules of our syntax.
std::string ToPcre2(const std::string& pattern) {
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(pattern.c_str());
    while (*p != 0) {
        const uint8_t c = *p++;
        switch (c) {
        case '\\':
            // The generator puts a byte after each backslash outside a set, so this does not step
            // over the terminating NUL.
            AppendByte(out, *p++);
            break;
        case '(':
        case ')':
        case '|':
        case '*':
        case '+':
        case '?':
        case '.':
            out += static_cast<char>(c);
            break;
        case '^':
            // The non-capturing group gives a following repeat something to apply to, as in "^?",
            // and leaves the group numbers unchanged.
            out += "(?:\\A)";
            break;
        case '$':
            // PCRE2's own '$' would also match before a final newline, which the random texts can
            // contain; \z matches only at the very end.
            out += "(?:\\z)";
            break;
        case '[': {
            std::string members;
            bool negate = false;
            if (*p == '^') {
                negate = true;
                ++p;
            }
            // In first place ']' and '-' are plain members. Taking them here keeps the loop below
            // from ending at once or from reading p[-1] as the start of a range.
            if (*p == ']' || *p == '-') members += static_cast<char>(*p++);
            while (*p != 0 && *p != ']') {
                if (*p == '-' && p[1] != ']' && p[1] != 0) {
                    // The low end is already in members, so the range starts one above it. For
                    // "a-c-e" the first '-' adds b and c, then the second starts from that c and
                    // adds d and e. "b-b" adds nothing. The counter is an int so that a range
                    // ending at 0xff terminates.
                    for (int m = p[-1] + 1; m <= p[1]; ++m)
                        members += static_cast<char>(m);
                    p += 2;
                } else {
                    members += static_cast<char>(*p++);
                }
            }
            ++p; // the ']'
            out += negate ? "[^" : "[";
            // Ranges are already spelled out, so each member is written in hex, and '^', '-' or
            // ']' cannot change the meaning of the PCRE2 set.
            for (char m : members)
                AppendByte(out, static_cast<uint8_t>(m));
            out += "]";
            break;
        }
        default:
            AppendByte(out, c);
            break;
        }
    }
    return out;
}

struct TResult {
    bool Found = false;
    int64_t Groups[patx::RegGroupCount][2];
    // -1 marks a group that took no part, the value the matcher reports too, so both sides compare
    // directly.
    TResult() {
        for (auto& g : Groups)
            g[0] = g[1] = -1;
    }
};

std::string Describe(const TResult& r, int groups) {
    if (!r.Found) return "no match";
    std::string out;
    for (int g = 0; g <= groups; ++g)
        out += "(" + std::to_string(r.Groups[g][0]) + "," + std::to_string(r.Groups[g][1]) + ")";
    return out;
}

// Stands in for the comparison when PCRE2 has no answer. It checks only the whole span, and two
// runs that both find nothing agree. Note the opposite conventions: RegRunProgram returns 1 for a
// match, RegExec returns 0.
bool SameAsMemoRun(const patx::TRegProgram& program, int32_t handle, const std::string& text) {
    patx::TRegMatchOptions options;
    options.Memo = patx::TRegMemo::Always;
    patx::TRegMatch match{};
    int32_t error = 0;
    const bool found = patx::RegRunProgram(&program, text.c_str(), match, error, options) == 1;
    int32_t span[2] = {-1, -1};
    const bool exported = RegExec(handle, text.c_str(), span) == 0;
    return found == exported &&
           (!found || (span[0] == match.GroupStart[0] && span[1] == match.GroupEnd[0]));
}

TEST(RegDifferential, RandomPatternsGivePcre2SpansAndGroups) {
    TPatternMaker maker(0x5eed2024u);
    // One block serves every pattern. It needs a pair of offsets for each group, or pcre2_match
    // would return 0, which the assertion on rc rejects.
    pcre2_match_data* data = pcre2_match_data_create(patx::RegGroupCount, nullptr);
    ASSERT_NE(data, nullptr);
    // Small patterns on short texts need far fewer steps; a case beyond this is
    // one where PCRE2 backtracks without bound.
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    ASSERT_NE(context, nullptr);
    pcre2_set_match_limit(context, 200000);
    int compared = 0;
    int matched = 0;
    int rejected = 0;
    int undecided = 0;
    int failures = 0;
    // The failure count is checked between patterns only, so the twelve texts of a pattern are
    // finished even when they pass ten.
    for (int i = 0; i < 12000 && failures < 10; ++i) {
        const std::string pattern = maker.Pattern();
        int32_t error = 0;
        auto program = patx::TRegCompiler::Compile(pattern.c_str(), error);
        if (program == nullptr) {
            // Repeats of what can match empty are refused here, not by PCRE2;
            // random sets may hold a descending range.
            EXPECT_TRUE(error == RegErrBadRepeat || error == RegErrNestedRepeat ||
                        error == RegErrBadRange)
                << "<" << pattern << "> error " << error;
            ++rejected;
            continue;
        }
        // The pattern is compiled a second time through the export, because RegExec takes a handle
        // while the direct runs take the program.
        const int32_t handle = RegComp(pattern.c_str(), &error);
        ASSERT_NE(handle, 0) << pattern;

        const std::string translated = ToPcre2(pattern);
        int code = 0;
        PCRE2_SIZE offset = 0;
        // Without a UTF option each byte is one character, so \x{e9} matches the single byte 0xe9.
        // DOTALL lets '.' match a newline, as it does in our syntax.
        pcre2_code* pcre = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.c_str()),
                                         translated.size(), PCRE2_DOTALL, &code, &offset, nullptr);
        ASSERT_NE(pcre, nullptr) << "<" << pattern << "> as <" << translated << ">";
        uint32_t groups = 0;
        pcre2_pattern_info(pcre, PCRE2_INFO_CAPTURECOUNT, &groups);

        for (int t = 0; t < 12; ++t) {
            const std::string text = maker.Text();
            TResult expected;
            const int rc = pcre2_match(pcre, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                       0, 0, data, context);
            if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT) {
                // PCRE2 gave up on a catastrophic case; the memo keeps ours
                // bounded, and the exports must agree with the memo run.
                ++undecided;
                EXPECT_TRUE(SameAsMemoRun(*program, handle, text)) << pattern << " on " << text;
                continue;
            }
            ASSERT_TRUE(rc > 0 || rc == PCRE2_ERROR_NOMATCH) << pattern << " rc " << rc;
            if (rc > 0) {
                expected.Found = true;
                const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
                // On a match rc is the highest group that was set, plus one. For "(a)|b" on "b" it
                // is 1, so only the whole span is copied and group 1 keeps its -1.
                for (int g = 0; g < rc && g < patx::RegGroupCount; ++g) {
                    // A group below the highest one can still be unset; it keeps -1 as well.
                    if (ovector[2 * g] != PCRE2_UNSET) {
                        expected.Groups[g][0] = static_cast<int64_t>(ovector[2 * g]);
                        expected.Groups[g][1] = static_cast<int64_t>(ovector[2 * g + 1]);
                    }
                }
            }

            int32_t span[2] = {-1, -1};
            const int32_t result = RegExec(handle, text.c_str(), span);
            const bool exportFound = result == 0;
            ++compared;
            matched += expected.Found;
            // The export gives only the whole span, so groups are compared in the direct runs
            // below. The span is looked at only when a match was reported.
            bool same = exportFound == expected.Found &&
                        (!exportFound ||
                         (span[0] == expected.Groups[0][0] && span[1] == expected.Groups[0][1]));
            std::string got = exportFound ? "(" + std::to_string(span[0]) + "," +
                                                std::to_string(span[1]) + ") by RegExec"
                                          : "no match by RegExec";

            // The two runs differ in both memo and search aids. An error in either one then shows
            // up as a disagreement with PCRE2, and the message names the run.
            for (patx::TRegMemo memo : {patx::TRegMemo::Off, patx::TRegMemo::Always}) {
                patx::TRegMatchOptions options;
                options.Memo = memo;
                options.SearchAids = memo != patx::TRegMemo::Off;
                options.Groups = true;
                patx::TRegMatch match{};
                int32_t runError = 0;
                TResult actual;
                actual.Found =
                    patx::RegRunProgram(program.get(), text.c_str(), match, runError, options) == 1;
                for (int g = 0; actual.Found && g < patx::RegGroupCount; ++g) {
                    actual.Groups[g][0] = match.GroupStart[g];
                    actual.Groups[g][1] = match.GroupEnd[g];
                }
                bool equal = runError == 0 && actual.Found == expected.Found;
                // Group 0 is the whole span, and the capture count from PCRE2 sets the last group
                // to compare. The loop stops at the first difference.
                for (int g = 0; equal && expected.Found && g <= static_cast<int>(groups); ++g)
                    equal = actual.Groups[g][0] == expected.Groups[g][0] &&
                            actual.Groups[g][1] == expected.Groups[g][1];
                if (!equal) {
                    same = false;
                    got += "; " + Describe(actual, static_cast<int>(groups)) +
                           (memo == patx::TRegMemo::Off ? " without memo" : " with memo");
                }
            }
            if (!same) {
                // Counted once per text, however many of the three runs disagree.
                ++failures;
                ADD_FAILURE() << "<" << pattern << "> as <" << translated << "> on <" << text
                              << ">: PCRE2 " << Describe(expected, static_cast<int>(groups))
                              << ", got " << got;
            }
        }
        pcre2_code_free(pcre);
        RegFree(handle);
    }
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    // The generator must exercise both outcomes and mostly valid patterns.
    EXPECT_GT(compared, 60000);
    // These bounds guard against a generator that tests little. Fewer than 6000 rejections leave
    // at least 6001 patterns of twelve texts, 72012 cases, so the bound of 60000 holds even after
    // the undecided ones are taken off.
    EXPECT_GT(matched, compared / 5);
    EXPECT_LT(matched, compared);
    EXPECT_LT(rejected, 6000);
    EXPECT_LT(undecided, 100);
}

} // namespace
