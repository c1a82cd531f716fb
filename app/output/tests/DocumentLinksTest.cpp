// DocumentLinksTest.cpp - the link targets: encoding, decoding, numbers.
#include "output/DocumentLinks.h"

#include <gtest/gtest.h>

namespace lintrove {
namespace {

// Checks the text forms that tie a rendered document to files and lines: percent-encoded paths,
// complete openfile targets and zero-padded line numbers. Tables pair inputs with exact results,
// and encoding is checked in both directions, so a change to one side alone shows up. Targets that
// do not fit the form must decode to no value rather than to a partial link.
TEST(DocumentLinks, EncodesEveryByteThatCouldEndOrBreakTheLink) {
    const struct {
        std::string Path, Encoded;
    } cases[] = {
        {"/home/u/notes.txt", "/home/u/notes.txt"},
        {"/a b/c-d_e.f~g", "/a%20b/c-d_e.f~g"},
        {"/x/a\"b<c>&d|e.txt", "/x/a%22b%3Cc%3E%26d%7Ce.txt"},
        {"/x/100%'s?#+=", "/x/100%25%27s%3F%23%2B%3D"},
        {std::string("/x/\t\r\n\x01\x7f", 8), "/x/%09%0D%0A%01%7F"},
        {"/x/\xc3\xa9t\xe9", "/x/%C3%A9t%E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeLinkPath(c.Path), c.Encoded) << c.Path;
        EXPECT_EQ(DecodeLinkPath(c.Encoded), c.Path) << c.Encoded;
    }
}

TEST(DocumentLinks, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1 because a zero byte cannot occur in a file path.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string link = OpenFileLink(all, 12, 34);
    for (const char ch : link) {
        // Plain char may be signed; without the cast, bytes from 128 up could compare as negative
        // numbers.
        const auto c = static_cast<unsigned char>(ch);
        EXPECT_TRUE(c > 32 && c < 127 && ch != '"' && ch != '<' && ch != '>' && ch != '\'')
            << "byte " << int(c) << " in the link";
    }
    const auto decoded = DecodeOpenFileLink(link);
    // Stops the test here on failure, before the empty optional would be dereferenced below.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Path, all);
    EXPECT_EQ(decoded->Line, 12);
    EXPECT_EQ(decoded->Column, 34);
}

// An escape needs two hex digits: "100%" has none after the percent, "%4" has one and "%zz" has no
// hex, so all stay literal. "%41" gives A, and "%6a" gives j, so lower-case digits count.
TEST(DocumentLinks, DecodeKeepsAPercentThatStartsNoEscape) {
    EXPECT_EQ(DecodeLinkPath("100%"), "100%");
    EXPECT_EQ(DecodeLinkPath("%4"), "%4");
    EXPECT_EQ(DecodeLinkPath("%zz%41%6a"), "%zzAj");
}

// Since "&" and "|" inside the path become %26 and %7C, the bare ones left in the target can only
// be the separators before line and column.
TEST(DocumentLinks, OpenFileLinkKeepsTheVocabulary) {
    EXPECT_EQ(OpenFileLink("/d/f.txt", 7, 3), "openfile?/d/f.txt&7|3");
    EXPECT_EQ(OpenFileLink("/d/a&b|c.txt", 120000, 4095), "openfile?/d/a%26b%7Cc.txt&120000|4095");
}

// The prefix is case-sensitive and "&" must come before "|". Ten characters of "0123456789999" are
// "0123456789", hence column 123456789. A number one above its type's maximum makes the whole
// target invalid instead of wrapping.
TEST(DocumentLinks, DecodeReadsTargetsOfTheLinkForm) {
    const struct {
        const char* Target;
        bool Valid;
        const char* Path;
        int64_t Line;
        int32_t Column;
    } cases[] = {
        {"openfile?/d/f.txt&7|3", true, "/d/f.txt", 7, 3},
        {"openfile?/d/a%26b%7Cc.txt&12|1", true, "/d/a&b|c.txt", 12, 1},
        // An unencoded path still reads up to the first "&" (the old form).
        {"openfile?/d/plain name.txt&5|9", true, "/d/plain name.txt", 5, 9},
        // The column is the number in the ten characters after the "|".
        {"openfile?/f&1|0123456789999", true, "/f", 1, 123456789},
        {"openfile?/f&1|42abc", true, "/f", 1, 42},
        {"openfile?&1|2", true, "", 1, 2},
        {"openfile?/f&2147483647|2147483647", true, "/f", 2147483647, 2147483647},
        // Lines are 64-bit, columns 32-bit.
        {"openfile?/f&2147483648|1", true, "/f", 2147483648, 1},
        {"openfile?/f&9223372036854775807|1", true, "/f", 9223372036854775807, 1},
        {"openfile?/f&9223372036854775808|1", false, "", 0, 0},
        {"openfile?/f&1|2147483648", false, "", 0, 0},
        {"openfile?/f&1|", false, "", 0, 0},
        {"openfile?/f&|1", false, "", 0, 0},
        {"openfile?/f&x|1", false, "", 0, 0},
        {"openfile?/f&-1|1", false, "", 0, 0},
        {"openfile?/f|1&2", false, "", 0, 0},
        {"openfile?/f", false, "", 0, 0},
        {"openfile/f&1|2", false, "", 0, 0},
        {"OpenFile?/f&1|2", false, "", 0, 0},
        {"TogglePlain", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        const auto link = DecodeOpenFileLink(c.Target);
        // Invalid targets are compared here too; the next line only skips the field checks, which
        // need a value.
        ASSERT_EQ(link.has_value(), c.Valid) << c.Target;
        if (!link) continue;
        EXPECT_EQ(link->Path, c.Path) << c.Target;
        EXPECT_EQ(link->Line, c.Line) << c.Target;
        EXPECT_EQ(link->Column, c.Column) << c.Target;
    }
}

// Five digits is a minimum, not a limit: 12 is padded to 00012 and 123456 stays whole. The two
// largest lines are 2^31 + 5 and 2^32 + 5, so narrowing to 32 bits would give a negative number or
// 00005.
TEST(DocumentLinks, LineNumbersHaveAtLeastFiveDigitsAndAColon) {
    const struct {
        int64_t Line;
        const char* Text;
    } cases[] = {{1, "00001:"},
                 {12, "00012:"},
                 {99999, "99999:"},
                 {123456, "123456:"},
                 {0, "00000:"},
                 {2147483653, "2147483653:"},
                 {4294967301, "4294967301:"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatLineNumber(c.Line), c.Text);
    // Anchors reuse the padded number, colon included, so link and anchor must both be built
    // through this function to match.
    EXPECT_EQ(LineAnchorName(42), "Line00042:");
    EXPECT_EQ(LineAnchorName(2147483653), "Line2147483653:");
}

} // namespace
} // namespace lintrove
