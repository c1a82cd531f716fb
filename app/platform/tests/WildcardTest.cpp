// WildcardTest.cpp - file specifications against names.
#include "platform/files/Wildcard.h"

#include <gtest/gtest.h>

using lintrove::WildcardMatch;

// Runs a table of pattern and name pairs through WildcardMatch and compares each result with the
// expected flag. The rows pin the dot rules: "*.*" takes "readme", "read.*" takes "read" but not
// "reader", and "*." takes "Makefile" but not "a.b".
TEST(Wildcard, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".hidden", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.TXT", "notes.txt", true},
        {"*.c", "x.cpp", false},
        {"?.c", "a.c", true},
        {"?.c", "ab.c", false},
        {"read.*", "read", true},
        {"read.*", "read.me", true},
        {"read.*", "reader", false},
        {"*.", "Makefile", true},
        {"*.", "a.b", false},
        {"*", "", true},
        {"*.ZIP", "arc.zip", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*ab", "aab", true},
        {"\xe9*.txt", "\xe9t\xe9.TXT", true},
        {"\xe9.txt", "\xc9.txt", false}, // case folds ASCII letters only
    };
    // EXPECT_EQ does not end the loop, so one run reports each failing row by its pattern and
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}
