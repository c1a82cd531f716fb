// CompilerTest.cpp - the compiled bytes, sizes and hints of the pattern
// compiler, read from the program itself (not through the exports).
#include "RegCompiler.h"
#include "patx32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using patx::TRegCompiler;
using patx::TRegProgram;

// A failed compile is recorded with EXPECT and a null pointer is returned, so the run goes on;
// callers must ASSERT on the result before they read the program.
std::unique_ptr<TRegProgram> CompileOk(const std::string& pattern) {
    int32_t error = 0;
    auto program = TRegCompiler::Compile(pattern.c_str(), error);
    EXPECT_NE(program, nullptr) << "pattern <" << pattern << "> error " << error;
    return program;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Two hex digits, a space and the terminating NUL fill the four bytes exactly.
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    // Drops the space after the last byte. The guard matters because pop_back on an empty string
    // is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string MustText(const TRegProgram& p) {
    // A negative offset means the program has no must text. Otherwise it is an index into Code,
    // and the length comes from MustLength, not from a search for a NUL.
    if (p.MustText < 0) return "";
    return std::string(reinterpret_cast<const char*>(p.Code.data() + p.MustText),
                       static_cast<size_t>(p.MustLength));
}

// Bytes must be written just as Hex prints them: uppercase, one space between bytes, none at the
// end.
struct TBytesCase {
    const char* Pattern;
    const char* Bytes;
};

// Whole programs, byte for byte: the node layout, the link encoding and the
// repeat expansions.
TEST(RegCompilerBytes, ProgramsAreEmittedByteForByte) {
    // After the signature byte each node is an opcode and a 16-bit link, high byte first, holding
    // a distance from the node itself. In "ab*c" the choice at offset 1 has link 0x15, so its next
    // node is 1 + 21 = 22, the final 00 00 00; a link of 0 ends the chain. In "(a)*" the 07 node
    // at offset 21 has 0x11, which counts backwards: 21 - 17 = 4, the choice that opens the loop.
    const TBytesCase cases[] = {
        // The worked example.
        {"ab*c", "9C 06 00 15 08 00 05 61 00 0A 00 08 08 00 00 62 00 08 00 05 63 00 00 00 00"},
        // The empty pattern: signature, choice, empty, succeed.
        {"", "9C 06 00 06 09 00 03 00 00 00"},
        {"abc", "9C 06 00 0A 08 00 07 61 62 63 00 00 00 00"},
        {"a|b", "9C 06 00 08 08 00 0D 61 00 06 00 08 08 00 05 62 00 00 00 00"},
        {"a?b", "9C 06 00 16 06 00 08 08 00 08 61 00 06 00 03 09 00 03 08 00 05 62 00 00 00 00"},
        {"a+", "9C 06 00 0B 0B 00 08 08 00 00 61 00 00 00 00"},
        {".*", "9C 06 00 09 0A 00 06 03 00 00 00 00 00"},
        // x* of a group: A(x -> Loop -> A) -> B(E) -> E; the loop links backwards.
        {"(a)*", "9C 06 00 1D 06 00 14 15 00 03 06 00 08 08 00 05 61 00 1F 00 03 07 00 11 06 00 03 "
                 "09 00 03 00 00 00"},
        // x+ of a group: x -> C(Loop -> x) -> D(E) -> E.
        {"(a)+", "9C 06 00 1D 15 00 03 06 00 08 08 00 05 61 00 1F 00 03 06 00 06 07 00 11 06 00 03 "
                 "09 00 03 00 00 00"},
        {"[a-c-e]", "9C 06 00 0C 04 00 09 61 62 63 64 65 00 00 00 00"},
        {"[^]a]", "9C 06 00 09 05 00 06 5D 61 00 00 00 00"},
        {"[]-a]", "9C 06 00 0C 04 00 09 5D 5E 5F 60 61 00 00 00 00"},
        {"[a-]", "9C 06 00 09 04 00 06 61 2D 00 00 00 00"},
        {"[\\]", "9C 06 00 08 04 00 05 5C 00 00 00 00"},
        {"[a-a]", "9C 06 00 08 04 00 05 61 00 00 00 00"},
        {"[\xfe-\xff]", "9C 06 00 09 04 00 06 FE FF 00 00 00 00"},
        {"a]", "9C 06 00 09 08 00 06 61 5D 00 00 00 00"},
        {"\\n", "9C 06 00 08 08 00 05 6E 00 00 00 00"},
        {"^$", "9C 06 00 09 01 00 03 02 00 03 00 00 00"},
        // A run before a repeat leaves its last character to the repeat.
        {"abc*", "9C 06 00 11 08 00 06 61 62 00 0A 00 08 08 00 00 63 00 00 00 00"},
    };
    for (const TBytesCase& c : cases) {
        auto program = CompileOk(c.Pattern);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(Hex(program->Code), c.Bytes) << "pattern <" << c.Pattern << ">";
    }
}

// The length agrees with the byte table: the succeed node starts at offset 22 and takes three
// bytes. The literal start gives FirstChar, and must text is then reported as offset -1 with
// length 0.
TEST(RegCompilerBytes, WorkedExampleIsTwentyFiveBytesWithFirstCharHint) {
    auto program = CompileOk("ab*c");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->Code.size(), 25u);
    EXPECT_EQ(program->FirstChar, 'a');
    EXPECT_EQ(program->Anchored, 0);
    EXPECT_EQ(program->MustText, -1);
    EXPECT_EQ(program->MustLength, 0);
}

TEST(RegCompilerBytes, FirstNodeIsChoiceAndTopChainEndsInSucceed) {
    for (const char* pattern : {"", "a", "a|b|c", "(a|b)*c", "^x$", "[ab]+?", "((a))"}) {
        if (std::string(pattern) == "[ab]+?") continue; // a nested repeat, rejected
        auto program = CompileOk(pattern);
        ASSERT_NE(program, nullptr);
        const uint8_t* code = program->Code.data();
        EXPECT_EQ(code[0], patx::RegMagic);
        EXPECT_EQ(code[1], patx::OpChoice) << pattern;
        // Offset 0 holds the signature, so the walk starts at 1 and follows links until
        // RegNextNode returns a negative value, with last trailing one step behind. For "a|b" it
        // visits the choices at 1 and 9, then the succeed node at 17; the literals are operands
        // and are not on this chain.
        int32_t node = 1;
        int32_t last = node;
        for (; node >= 0; node = patx::RegNextNode(code, node))
            last = node;
        EXPECT_EQ(code[last], patx::OpSucceed) << pattern;
    }
}

// A literal of L characters takes L + 11 bytes; the limit is 32767.
TEST(RegCompilerBytes, SizeLimitFallsBetween32755And32756Literals) {
    // The 11 extra bytes are the signature, 3 for the choice, 3 for the literal's header, 1 for
    // its NUL and 3 for succeed. So 32755 characters give 32766 bytes and compile, while 32756
    // would give exactly 32767, which is already refused.
    int32_t error = 0;
    auto fits = TRegCompiler::Compile(std::string(32755, 'x').c_str(), error);
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->Code.size(), 32766u);

    error = 0;
    auto tooBig = TRegCompiler::Compile(std::string(32756, 'x').c_str(), error);
    EXPECT_EQ(tooBig, nullptr);
    EXPECT_EQ(error, RegErrTooComplex);

    for (size_t length : {size_t{1}, size_t{100}, size_t{4000}}) {
        auto p = TRegCompiler::Compile(std::string(length, 'q').c_str(), error);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Code.size(), length + 11);
    }
}

// Syntax errors beat the size limit: the sizing pass reads the whole pattern.
TEST(RegCompilerBytes, SyntaxErrorAfterAnOversizedPrefixIsReportedNotTheSize) {
    int32_t error = 0;
    // The prefix alone is over the limit, so the paren error can only come out if parsing carries
    // on to the last character.
    const std::string pattern = std::string(40000, 'x') + "(";
    EXPECT_EQ(TRegCompiler::Compile(pattern.c_str(), error), nullptr);
    EXPECT_EQ(error, RegErrUnmatchedParen);
}

// A FirstChar of 0 and an empty Must stand for "no hint".
struct THintCase {
    const char* Pattern;
    char FirstChar;
    bool Anchored;
    const char* Must;
};

TEST(RegCompilerHints, HintsFollowTheOnlyTopLevelAlternative) {
    // The rows pin how must text is picked: the longest top-level literal wins ("zzz" over "yy"),
    // and of two equal ones the later ("cd" over "ab"). Literals inside a group don't count, so
    // "(a*)?b(cd)" gives only "b". Rows that start with a literal get FirstChar and no must text.
    const THintCase cases[] = {
        {"ab*c", 'a', false, ""},
        {".*foo", 0, false, "foo"},
        {"^abc", 0, true, ""},
        {"^a|^b", 0, false, ""},
        {"a|b", 0, false, ""},
        {"x.*yy.*zzz", 'x', false, ""},
        {".*yy.*zzz", 0, false, "zzz"},
        {".*ab.*cd", 0, false, "cd"},
        {"a?bc", 0, false, "bc"},
        {"(a*)bcd", 0, false, "bcd"},
        {"(a*)?b(cd)", 0, false, "b"},
        {"(ab)*", 0, false, ""},
        {"[A-Z]+_SUSPEND", 0, false, ""},
        {"$", 0, false, ""},
        {"", 0, false, ""},
        {"\\.x", '.', false, ""},
        {"\xe9t\xe9", static_cast<char>(0xe9), false, ""},
    };
    for (const THintCase& c : cases) {
        auto program = CompileOk(c.Pattern);
        ASSERT_NE(program, nullptr);
        // Where char is signed, 0xe9 is stored as -23; the cast turns it back into 233 before the
        // comparison.
        EXPECT_EQ(program->FirstChar, static_cast<uint8_t>(c.FirstChar)) << c.Pattern;
        EXPECT_EQ(program->Anchored != 0, c.Anchored) << c.Pattern;
        EXPECT_EQ(MustText(*program), c.Must) << c.Pattern;
        EXPECT_EQ(program->MustLength, static_cast<int32_t>(std::string(c.Must).size()))
            << c.Pattern;
    }
}

TEST(RegCompilerGroups, NineGroupsCompileAndATenthFailsAnywhere) {
    int32_t error = 0;
    EXPECT_NE(TRegCompiler::Compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)", error), nullptr);
    EXPECT_NE(TRegCompiler::Compile("(((((((((a)))))))))", error), nullptr);
    // The last pattern also leaves its tenth paren open, yet the group limit is the error
    // expected, so the count has to be checked when a group opens, not when it closes.
    for (const char* pattern : {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "((((((((((a))))))))))",
                                "(a)(b)(c)(d)(e)(f)(g)(h)(i)("}) {
        error = 0;
        EXPECT_EQ(TRegCompiler::Compile(pattern, error), nullptr) << pattern;
        EXPECT_EQ(error, RegErrTooManyGroups) << pattern;
    }
}

} // namespace
