// AsciiTest.cpp - case folding, blanks and trimming of bytes.
#include "platform/Ascii.h"

#include <gtest/gtest.h>

using namespace lintrove;

TEST(Ascii, FoldingTouchesOnlyTheAsciiLetters) {
    // Bytes of 128 and above stay, whatever a locale would make of them.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char upper = b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : c;
        const char lower = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : c;
        EXPECT_EQ(UpperAscii(c), upper) << b;
        EXPECT_EQ(LowerAscii(c), lower) << b;
    }
    EXPECT_EQ(UpperAscii(std::string_view("abz\xe9\xff{`AZ@[")), "ABZ\xe9\xff{`AZ@[");
    EXPECT_EQ(LowerAscii(std::string_view("ABZ\xc9\xff{`az@[")), "abz\xc9\xff{`az@[");
}

TEST(Ascii, ComparingWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        int order; // of the upper-cased bytes, unsigned
    } cases[] = {
        {"Readme.TXT", "README.txt", true, 0},
        {"\xe9", "\xc9", false, 1}, // not letters here
        {"a", "B", false, -1},
        {"_", "a", false, 1},     // "_" sorts after "A"
        {"ab", "ABC", false, -1}, // a start sorts first
        {"", "", true, 0},
        {"z\x80", "Z\x7f", false, 1}, // unsigned bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(CompareUpperCased(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(CompareUpperCased(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

TEST(Ascii, TheTwoTrimSets) {
    struct Case {
        const char* text;
        const char* blanksTrimmed;
        const char* spaceInLineTrimmed;
    } cases[] = {
        {" \t key = v \t", "key = v", "key = v"},
        {"\v\f key \f\v", "\v\f key \f\v", "key"},
        {"\f \tx\t \v", "\f \tx\t \v", "x"},
        {"\r\nx\n", "\r\nx\n", "\r\nx\n"},       // line ends are never trimmed
        {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"}, // nor any byte of 128 and above
        {" \t\v\f", "\v\f", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.blanksTrimmed) << c.text;
        EXPECT_EQ(TrimSpaceInLine(c.text), c.spaceInLineTrimmed) << c.text;
    }
    static_assert(TrimBlanks(" a ") == "a" && TrimSpaceInLine("\fa\v") == "a");
}
