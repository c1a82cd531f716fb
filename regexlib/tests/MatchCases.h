// MatchCases.h - the table of (pattern, text, expected span) cases that every
// path through the matcher must agree on: the exported RegExec, and the
// internal matcher with the failure memo off, lazy and always on.
#pragma once

#include <cstdint>

namespace patxtest {

struct TMatchCase {
    const char* Pattern;
    const char* Text;
    int32_t Start; // -1: no match
    int32_t End;
};

constexpr int32_t NoMatch = -1;

inline constexpr TMatchCase MatchCases[] = {
    // Leftmost start, first alternative that lets the rest succeed.
    {"a|ab", "xab", 1, 2},
    {"(a|ab)c", "abc", 0, 3},
    {"(a|ab)(c|bcd)", "abcd", 0, 4},
    {"ab|a", "xab", 1, 3},
    {"a|b|c", "xxc", 2, 3},
    {"a|", "b", 0, 0},
    {"|a", "a", 0, 0},
    {"a||b", "b", 0, 0},
    // Greedy single-character repeats, given back one at a time.
    {"a*", "baaa", 0, 0},
    {"a+", "baaa", 1, 4},
    {"x*", "abc", 0, 0},
    {".*x", "axbx", 0, 4},
    {"a.*b", "aXbYb", 0, 5},
    {"a*ab", "aaab", 0, 4},
    {"[0-9]*0", "1200", 0, 4},
    {".*", "abc", 0, 3},
    {".+", "", NoMatch, NoMatch},
    {"ab*", "abbb", 0, 4},
    {"ab*", "a", 0, 1},
    {"ab*c", "xabbbc", 1, 6},
    {"ab+c", "xac abc", 4, 7},
    {"a?b", "b", 0, 1},
    {"a?b", "ab", 0, 2},
    {"a?a", "a", 0, 1},
    {".*foo", "fofoo", 0, 5},
    {".*foo", "fof", NoMatch, NoMatch},
    {".*ab.*cd", "xxabyycdzz", 0, 8},
    {"x.*yy.*zzz", "axyyzzzq", 1, 7},
    // Repeated groups: one more iteration before leaving the loop.
    {"(ab)+", "xababab", 1, 7},
    {"(ab)*", "ababx", 0, 4},
    {"(ab)*c", "ababc", 0, 5},
    {"(ab)*c", "abac", 3, 4},
    {"(a|b)*c", "abbac", 0, 5},
    {"(a|ab)*c", "abac", 0, 4},
    {"(a+)+b", "aaab", 0, 4},
    {"(a*)?b", "aab", 0, 3},
    {"(a|b)?c", "bc", 0, 2},
    {"()", "x", 0, 0},
    {"(^a)*b", "aab", 2, 3},
    {"(a*b)+", "xaabbab", 1, 7},
    // Anchors.
    {"$", "abc", 3, 3},
    {"$", "", 0, 0},
    {"", "", 0, 0},
    {"", "abc", 0, 0},
    {"a", "", NoMatch, NoMatch},
    {"^b", "ab", NoMatch, NoMatch},
    {"b$", "abb", 2, 3},
    {"a^", "a", NoMatch, NoMatch},
    {"a^b", "ab", NoMatch, NoMatch},
    {"a$b", "ab", NoMatch, NoMatch},
    {"^abc", "abcabc", 0, 3},
    {"^abc", "xabc", NoMatch, NoMatch},
    {"^a|^b", "xb", NoMatch, NoMatch},
    {"^a|b", "xb", 1, 2},
    {"$?", "ab", 0, 0},
    {"^?a", "ba", 1, 2},
    {"x*$", "abxx", 2, 4},
    {"(a|$)", "b", 1, 1},
    // Sets.
    {"[^a]", "", NoMatch, NoMatch},
    {"[^a]", "ab", 1, 2},
    {"[]a]", "x]", 1, 2},
    {"[]a]+", "x]a]y", 1, 4},
    {"[a-]", "x-", 1, 2},
    {"[\\]", "a\\", 1, 2},
    {"[a-c-e]+", "xdcbaey", 1, 6},
    {"[]-a]+", "]^_`az", 0, 5},
    {"[a-a]+", "baab", 1, 3},
    {"[^-]+", "--ab-", 2, 4},
    {"[.]", "a.b", 1, 2},
    {"[*]", "a*", 1, 2},
    // Literals and escapes.
    {"abc", "ABC", NoMatch, NoMatch},
    {"abc", "ababc", 2, 5},
    {"abc", "ab", NoMatch, NoMatch},
    {"\\n", "a\nn", 2, 3},
    {"\\.", "a.b", 1, 2},
    {"\\\\", "a\\b", 1, 2},
    {"\\*", "a*", 1, 2},
    {"a]", "a]", 0, 2},
    {"a{2}", "aa{2}", 1, 5},
    {"a-b}", "a-b}", 0, 4},
    {"a.c", "abc", 0, 3},
    {"a.c", "ac", NoMatch, NoMatch},
    // Bytes 128..255 are characters of their own, ranges by unsigned value.
    {"\xe9", "caf\xe9", 3, 4},
    {"[\xe0-\xef]+", "x\xe1\xe9\xefy", 1, 4},
    {"[^\xe9]", "\xe9z", 1, 2},
    {".", "\xff", 0, 1},
    {"[~-\x81]+", "a\x7f\x80\x81\x82", 1, 4},
    {"\xff*\xfe", "\xff\xff\xfe", 0, 3},
    {"\xc3\xa9t\xc3\xa9", "l'\xc3\xa9t\xc3\xa9", 2, 7},
    {"[\x80-\xff]+", "ab\x80\xc0\xffz", 2, 5},
};

} // namespace patxtest
