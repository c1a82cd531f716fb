// ApiTest.cpp - libpatx32 through its exports only: handles, error ids and
// messages, spans, limits, bad input, deep texts and threads.
#include "MatchCases.h"
#include "patx32.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Highest handle the tests expect to be issued. A failed compile returns 0, so live handles run
// from 1 to 127, and 128 serves below as the first value past the range.
constexpr int32_t MaxHandles = 127;
// Put into outputs before a call, so that an output still holding it shows that the call did not
// write there. It must differ from every span value and error id that could be expected in its
// place.
constexpr int32_t Untouched = 0x5A5A;

// Every test starts from a freshly attached table.
class Patx32Api : public ::testing::Test {
protected:
    // Reason 1 starts the handle table again, which is why the tests may rely on the first compile
    // giving handle 1. The fatal assertion keeps a test body from running on a table that was not
    // reset.
    void SetUp() override { ASSERT_EQ(DllEntryMain(nullptr, 1, nullptr), 1); }
    // Drops whatever handles the test left compiled, so a test need not free them itself.
    void TearDown() override { DllEntryMain(nullptr, 1, nullptr); }

    // Returns the handle even when a check fails, so the caller may receive 0 and goes on unless
    // it asserts. The pattern is passed as a C string and therefore ends at its first NUL.
    static int32_t Compile(const std::string& pattern) {
        int32_t error = Untouched;
        const int32_t handle = RegComp(pattern.c_str(), &error);
        EXPECT_NE(handle, 0) << "<" << pattern << "> error " << error;
        EXPECT_EQ(error, Untouched) << "a successful compile leaves the error integer alone";
        return handle;
    }

    // Returns the reported id for the caller to compare. If the compile fails without writing an
    // id, the result is Untouched, which equals no expected id, so the comparison still fails.
    static int32_t CompileError(const std::string& pattern) {
        int32_t error = Untouched;
        const int32_t handle = RegComp(pattern.c_str(), &error);
        EXPECT_EQ(handle, 0) << "<" << pattern << ">";
        return error;
    }
};

// A stop query that answers 0, meaning go on; a non-zero answer, as in the stop test below, ends
// the run.
int32_t NeverStop(void*) {
    return 0;
}

std::string Message(int32_t id, int32_t size = 128) {
    // The buffer starts full of 'x' and is read back up to the first NUL, so a result of "" proves
    // that a terminator was written at index 0. Size must be at least 1, because with 0 nothing is
    // written.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 'x');
    EXPECT_EQ(RegError(0, id, buffer.data(), size), 0);
    return std::string(buffer.data());
}

TEST_F(Patx32Api, HandlesAreIssuedAscendingUpTo127AndThe128thFailsWith4) {
    std::vector<int32_t> handles;
    for (int32_t k = 1; k <= MaxHandles; ++k)
        handles.push_back(Compile("a"));
    for (int32_t k = 1; k <= MaxHandles; ++k)
        EXPECT_EQ(handles[static_cast<size_t>(k - 1)], k);
    // All 127 slots are live here, so even a valid pattern fails, and it fails with the memory
    // error rather than a syntax error.
    EXPECT_EQ(CompileError("a"), RegErrNoMemory);
    // With no slot free, a null pattern still fails for the slot first.
    int32_t error = 0;
    EXPECT_EQ(RegComp(nullptr, &error), 0);
    EXPECT_EQ(error, RegErrNoMemory);

    // The most recently released handle is the next one issued.
    RegFree(50);
    RegFree(7);
    // Releases work as a stack: 50 went back first and 7 last, so 7 comes out first and 50 second.
    // After both compiles the table is full again, which the next check confirms.
    EXPECT_EQ(Compile("b"), 7);
    EXPECT_EQ(Compile("b"), 50);
    EXPECT_EQ(CompileError("b"), RegErrNoMemory);
}

TEST_F(Patx32Api, AFailedCompileGivesItsHandleToTheNextCompile) {
    const int32_t first = Compile("x");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(CompileError("(a"), RegErrUnmatchedParen);
    // The failed "(a" took no handle for good: 1 is live, so the next success gets 2 and not 3.
    EXPECT_EQ(Compile("y"), 2);
    RegFree(first);
    // Handle 1 was just released, and the failing range must leave it on offer, so that "z"
    // receives 1 again.
    EXPECT_EQ(CompileError("[z-a]"), RegErrBadRange);
    EXPECT_EQ(Compile("z"), first);
}

TEST_F(Patx32Api, InvalidHandlesGive2AndWriteNothing) {
    const int32_t live = Compile("a");
    const int32_t freed = Compile("a");
    RegFree(freed);
    // Covers the failure value 0, the first handle past the table, a large one, negatives down to
    // the lowest integer, and a handle that was valid once but has been freed.
    for (int32_t handle : {0, 128, 1000, -1, INT32_MIN, freed}) {
        int32_t span[2] = {Untouched, Untouched};
        EXPECT_EQ(RegExec(handle, "a", span), RegErrParam) << handle;
        EXPECT_EQ(span[0], Untouched);
        EXPECT_EQ(span[1], Untouched);
        int32_t start = Untouched;
        int32_t end = Untouched;
        EXPECT_EQ(RegExecEx(handle, "a", &start, &end), RegErrParam) << handle;
        EXPECT_EQ(start, Untouched);
        EXPECT_EQ(end, Untouched);
        RegFree(handle); // ignored
    }
    int32_t span[2] = {0, 0};
    // The live handle must survive all the bad calls. In "xa" the match covers offset 1, and the
    // end is exclusive, so it is 2.
    EXPECT_EQ(RegExec(live, "xa", span), 0);
    EXPECT_EQ(span[1], 2);
    // Freeing an invalid handle changed nothing: the freed one is issued next.
    EXPECT_EQ(Compile("b"), freed);
}

TEST_F(Patx32Api, NullArgumentsAreErrorsNotCrashes) {
    int32_t error = Untouched;
    EXPECT_EQ(RegComp(nullptr, &error), 0);
    EXPECT_EQ(error, RegErrParam);
    // With no place for the error id the compile must still return 0, for a null pattern as well
    // as for a syntax error.
    EXPECT_EQ(RegComp(nullptr, nullptr), 0);
    EXPECT_EQ(RegComp("(", nullptr), 0);
    // The slot of those failures is issued next.
    const int32_t handle = Compile("a");
    EXPECT_EQ(handle, 1);

    int32_t span[2] = {Untouched, Untouched};
    EXPECT_EQ(RegExec(handle, nullptr, span), RegErrParam);
    EXPECT_EQ(span[0], Untouched);
    EXPECT_EQ(RegExecEx(handle, nullptr, &span[0], &span[1]), RegErrParam);
    // A null span asks only for the result, so a match still returns 0. A null text, by contrast,
    // is a parameter error.
    EXPECT_EQ(RegExec(handle, "a", nullptr), 0);
    EXPECT_EQ(RegExecEx(handle, "a", nullptr, nullptr), 0);
    // The size of 10 claims room that a null buffer does not have, so the call must return 0
    // without writing.
    EXPECT_EQ(RegError(0, 1, nullptr, 10), 0);
}

TEST_F(Patx32Api, NoMatchGives1AndLeavesTheSpan) {
    const int32_t handle = Compile("abc");
    int32_t span[2] = {Untouched, Untouched};
    EXPECT_EQ(RegExec(handle, "ab", span), RegErrNoMatch);
    EXPECT_EQ(span[0], Untouched);
    EXPECT_EQ(span[1], Untouched);
    EXPECT_EQ(RegExec(handle, "xabc", span), 0);
    EXPECT_EQ(span[0], 1);
    EXPECT_EQ(span[1], 4);
    // The span still holds 1 and 4 from the successful run above. A run without a match must leave
    // those old values rather than clear them, so callers have to look at the result first.
    EXPECT_EQ(RegExec(handle, "", span), RegErrNoMatch);
    EXPECT_EQ(span[0], 1);
}

TEST_F(Patx32Api, SpansMatchTheTableThroughBothExports) {
    for (const patxtest::TMatchCase& c : patxtest::MatchCases) {
        const int32_t handle = Compile(c.Pattern);
        // A case that does not compile ends the whole test, since runs with handle 0 would only
        // add misleading failures.
        ASSERT_NE(handle, 0);
        int32_t span[2] = {Untouched, Untouched};
        int32_t start = Untouched;
        int32_t end = Untouched;
        const int32_t result = RegExec(handle, c.Text, span);
        const int32_t resultEx = RegExecEx(handle, c.Text, &start, &end);
        if (c.Start == patxtest::NoMatch) {
            EXPECT_EQ(result, RegErrNoMatch) << "<" << c.Pattern << "> on <" << c.Text << ">";
            EXPECT_EQ(span[0], Untouched);
            EXPECT_EQ(resultEx, RegErrNoMatch);
            EXPECT_EQ(start, Untouched);
        } else {
            EXPECT_EQ(result, 0) << "<" << c.Pattern << "> on <" << c.Text << ">";
            EXPECT_EQ(span[0], c.Start) << "<" << c.Pattern << "> on <" << c.Text << ">";
            EXPECT_EQ(span[1], c.End) << "<" << c.Pattern << "> on <" << c.Text << ">";
            EXPECT_EQ(resultEx, 0);
            EXPECT_EQ(start, c.Start);
            EXPECT_EQ(end, c.End);
        }
        // A stoppable run that is never stopped is RegExec.
        int32_t stoppable[2] = {Untouched, Untouched};
        // Both a query that answers 0 and a null query must give the result of the plain run,
        // whether or not the text matches.
        EXPECT_EQ(RegExecStoppable(handle, c.Text, stoppable, NeverStop, nullptr), result);
        EXPECT_EQ(RegExecStoppable(handle, c.Text, stoppable, nullptr, nullptr), result);
        if (result == 0) {
            EXPECT_EQ(stoppable[0], c.Start);
            EXPECT_EQ(stoppable[1], c.End);
        }
        // Freeing in each round keeps one slot in use, so the number of table cases is not bound
        // by the 127 handles.
        RegFree(handle);
    }
}

// A run that takes long inside one text (here a repeated choice that never
// reaches its "c" or "d") asks its caller every few thousand steps and ends
// at once when told to: a caller's Stop is never held up by one line.
TEST_F(Patx32Api, NoStopInsideARunIsHeldUpByTheRun) {
    const int32_t handle = Compile("(a|aa|b)*[cd]");
    const std::string text(20000, 'a');
    struct TAsked {
        int Calls = 0;
        int StopAt = 0; // 0: never
    };
    // The lambda captures nothing and gets its state through the context pointer. It counts before
    // it compares: with StopAt 3 the calls numbered 1 and 2 return 0 and the third returns 1. With
    // StopAt 0 it never stops, because Calls is already 1 at the first comparison.
    const RegStopQuery query = [](void* context) -> int32_t {
        auto* asked = static_cast<TAsked*>(context);
        return ++asked->Calls == asked->StopAt ? 1 : 0;
    };
    int32_t span[2] = {Untouched, Untouched};
    TAsked free;
    EXPECT_EQ(RegExecStoppable(handle, text.c_str(), span, query, &free), RegErrNoMatch);
    // Makes sure that the unstopped run asks more than three times. Otherwise the next run could
    // finish before its third question and the stop would not be tested.
    ASSERT_GT(free.Calls, 3);
    TAsked stopped{0, 3};
    EXPECT_EQ(RegExecStoppable(handle, text.c_str(), span, query, &stopped), RegErrStopped);
    // Exactly three calls show that the run does not ask again once it has been told to stop.
    EXPECT_EQ(stopped.Calls, 3);
    EXPECT_EQ(span[0], Untouched);
    // A run of a few steps never asks.
    TAsked light{0, 1};
    // StopAt 1 would end the run at the first question, so a result of 0 and a count of 0 both
    // show that none was asked.
    EXPECT_EQ(RegExecStoppable(handle, "aad", span, query, &light), 0);
    EXPECT_EQ(light.Calls, 0);
    EXPECT_EQ(Message(RegErrStopped), "Stopped before the end of the run");
}

TEST_F(Patx32Api, AnEmptyMatchAtTheEndReportsTheTextLengthTwice) {
    const int32_t handle = Compile("x*$");
    int32_t span[2] = {0, 0};
    // At offsets 0, 1 and 2 the x* matches nothing and $ then fails. At offset 3 both succeed
    // without consuming a character, giving the span 3,3.
    EXPECT_EQ(RegExec(handle, "abc", span), 0);
    EXPECT_EQ(span[0], 3);
    EXPECT_EQ(span[1], 3);
}

struct TErrorCase {
    const char* Pattern;
    int32_t Id;
};

TEST_F(Patx32Api, SyntaxErrorsGiveTheFirstErrorReadingLeftToRight) {
    // Order matters in these cases. "^**" fails at its first star, before the second could count
    // as nested. "[]" is unmatched because a ] directly after [ is a member, as "[]a]" below
    // shows. "[\x80-\x7f]" is a bad range only if bytes compare unsigned, 128 against 127. Three
    // backslashes are one escaped pair and a trailing one. In the case with nine empty groups
    // inside an open one, the tenth group is reached before the missing parenthesis is noticed.
    const TErrorCase cases[] = {
        // A repeat with nothing before it, or on what can match empty.
        {"*a", RegErrBadRepeat},
        {"a|*b", RegErrBadRepeat},
        {"(*a)", RegErrBadRepeat},
        {"^*", RegErrBadRepeat},
        {"(a*)*", RegErrBadRepeat},
        {"(a|)+", RegErrBadRepeat},
        {"()*", RegErrBadRepeat},
        {"+", RegErrBadRepeat},
        {"?", RegErrBadRepeat},
        {"$+", RegErrBadRepeat},
        {"(a?)*", RegErrBadRepeat},
        {"(^)+", RegErrBadRepeat},
        // A repeat directly after a repeat; the empty-operand check comes first.
        {"a**", RegErrNestedRepeat},
        {"a*?", RegErrNestedRepeat},
        {"a+*", RegErrNestedRepeat},
        {"a??", RegErrNestedRepeat},
        {"(ab)+?", RegErrNestedRepeat},
        {"^**", RegErrBadRepeat},
        // Parentheses, brackets, ranges, backslashes.
        {"(a", RegErrUnmatchedParen},
        {"a)", RegErrUnmatchedParen},
        {"(", RegErrUnmatchedParen},
        {")", RegErrUnmatchedParen},
        {"a|)", RegErrUnmatchedParen},
        {"((a)", RegErrUnmatchedParen},
        {"[a", RegErrUnmatchedBracket},
        {"[a-", RegErrUnmatchedBracket},
        {"[]", RegErrUnmatchedBracket},
        {"[^]", RegErrUnmatchedBracket},
        {"[", RegErrUnmatchedBracket},
        {"[z-a]", RegErrBadRange},
        {"[\x80-\x7f]", RegErrBadRange},
        {"abc\\", RegErrTrailingBackslash},
        {"\\", RegErrTrailingBackslash},
        {"[a-z]\\", RegErrTrailingBackslash},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", RegErrTooManyGroups},
        {"((((((((((a))))))))))", RegErrTooManyGroups},
        // Several faults: the leftmost decides.
        {"a**(", RegErrNestedRepeat},
        {"(*", RegErrBadRepeat},
        {"[z-a", RegErrBadRange},
        {")(", RegErrUnmatchedParen},
        {"(a|b**", RegErrNestedRepeat},
        {"a)*", RegErrUnmatchedParen},
        {"*)", RegErrBadRepeat},
        {"(a\\", RegErrTrailingBackslash},
        {"[b-a]*", RegErrBadRange},
        {"(()()()()()()()()()", RegErrTooManyGroups},
        {"x*y**z)", RegErrNestedRepeat},
        {"(x[", RegErrUnmatchedBracket},
        {"a|(", RegErrUnmatchedParen},
        {"\\\\\\", RegErrTrailingBackslash},
    };
    for (const TErrorCase& c : cases)
        EXPECT_EQ(CompileError(c.Pattern), c.Id) << "<" << c.Pattern << ">";
}

TEST_F(Patx32Api, PatternsThatLookOddButCompile) {
    // Several of these sit next to a failing case: "(a*)?" is allowed while "(a*)*" is not,
    // "(^a)*" is allowed because its group must consume an a, nine groups fit where ten fail, and
    // "[a-a]" is a range of one character. Braces are accepted and need no closing rule of their
    // own.
    for (const char* pattern : {"(a*)?",
                                "$?",
                                "a?",
                                "^?",
                                "a^b",
                                "()",
                                "",
                                "|",
                                "a||b",
                                "[]a]",
                                "[a-]",
                                "[\\]",
                                "a]",
                                "{}",
                                "{1,2}",
                                "\\\\",
                                "[^-]",
                                "(^a)*",
                                "(a)(b)(c)(d)(e)(f)(g)(h)(i)",
                                "[]-a]",
                                "[a-a]",
                                "\x01\xff",
                                "[\x01-\xff]",
                                "-",
                                "]"}) {
        const int32_t handle = Compile(pattern);
        RegFree(handle);
    }
}

// A literal pattern of L characters takes L + 11 bytes; 32767 is too many.
TEST_F(Patx32Api, LiteralsCompileUpTo32755CharactersAnd32756FailWith3) {
    // 32755 + 11 is 32766 bytes, the largest program below RegMaxProgramSize. One more character
    // makes 32767, which is already refused.
    const std::string longest(32755, 'q');
    const int32_t handle = Compile(longest);
    int32_t span[2] = {0, 0};
    EXPECT_EQ(RegExec(handle, ("x" + longest).c_str(), span), 0);
    EXPECT_EQ(span[0], 1);
    EXPECT_EQ(span[1], 32756);
    EXPECT_EQ(CompileError(std::string(32756, 'q')), RegErrTooComplex);
    // 1 << 20 characters are far beyond what a 16-bit size can hold, so the limit must be applied
    // to the full count and not to a wrapped one.
    EXPECT_EQ(CompileError(std::string(1 << 20, 'q')), RegErrTooComplex);
    // A failed compile held no slot: the next handle is the one after `handle`.
    EXPECT_EQ(Compile("a"), handle + 1);
}

TEST_F(Patx32Api, MessagesComeFromTheTableWithTruncation) {
    EXPECT_EQ(Message(20), "*** internal PATXENG.DLL error ***");
    EXPECT_EQ(Message(6), "Unmatched '('");
    EXPECT_EQ(Message(11), "Trailing '\\' not allowed");
    EXPECT_EQ(Message(0), "No error");
    EXPECT_EQ(Message(1), "No match found for regular expression");
    EXPECT_EQ(Message(4), "Out of memory");
    EXPECT_EQ(Message(10), "Unmatched '['");
    // Ids without a message must give an empty string, including values past the table and a
    // negative one, and the call still returns 0.
    for (int32_t id : {12, 15, 19, 21, 100, -1})
        EXPECT_EQ(Message(id), "") << id;
    // The size includes the terminating NUL. The message has 13 characters, so size 14 holds it
    // whole, 13 loses the last quote, 5 leaves four characters and 1 leaves only the NUL.
    EXPECT_EQ(Message(6, 5), "Unma");
    EXPECT_EQ(Message(6, 1), "");
    EXPECT_EQ(Message(6, 14), "Unmatched '('");
    EXPECT_EQ(Message(6, 13), "Unmatched '(");
    char untouched[4] = {'x', 'y', 'z', 0};
    // With size 0 there is no room even for a NUL, so the buffer must stay as it was.
    EXPECT_EQ(RegError(0, 6, untouched, 0), 0);
    EXPECT_STREQ(untouched, "xyz");
}

TEST_F(Patx32Api, AttachReasonsOtherThanProcessAttachChangeNothing) {
    EXPECT_EQ(Compile("a"), 1);
    for (uint32_t reason : {0u, 2u, 3u, 99u})
        EXPECT_EQ(DllEntryMain(nullptr, reason, nullptr), 1);
    // Getting 2 shows that handle 1 is still held; a reset would have given 1 again.
    EXPECT_EQ(Compile("a"), 2);
    int32_t span[2] = {0, 0};
    EXPECT_EQ(RegExec(1, "a", span), 0);
    // A new process attach starts the table again; old handles are invalid.
    EXPECT_EQ(DllEntryMain(nullptr, 1, nullptr), 1);
    // Handle 1 must be refused before anything is compiled into the new table. Once "b" compiles,
    // the same number is valid again but names another program.
    EXPECT_EQ(RegExec(1, "a", span), RegErrParam);
    EXPECT_EQ(Compile("b"), 1);
}

// Two pages, the second unreadable; the string is put so that its NUL is the
// last readable byte. Any read past the NUL faults.
class TGuardedText {
public:
    // Maps both pages readable first and then removes all access from the second. The mapping can
    // fail, so callers check Ok before the first Put.
    TGuardedText() {
        Page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        Base = static_cast<char*>(
            mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (Base != MAP_FAILED) mprotect(Base + Page, Page, PROT_NONE);
    }
    ~TGuardedText() {
        if (Base != MAP_FAILED) munmap(Base, 2 * Page);
    }
    bool Ok() const { return Base != MAP_FAILED; }
    // With a page of 4096 bytes, "abc" is put at offset 4092 and its NUL lands on 4095. The string
    // and its NUL must fit in one page. Each call writes over the end of the same page, so a
    // pointer from an earlier call no longer shows its old text.
    const char* Put(const std::string& s) {
        char* at = Base + Page - s.size() - 1;
        std::memcpy(at, s.c_str(), s.size() + 1);
        return at;
    }

private:
    size_t Page = 0;
    // A failed mmap gives MAP_FAILED, which is not null, so all the checks compare with that
    // value.
    char* Base = nullptr;
};

TEST_F(Patx32Api, NeitherPatternNorTextIsReadPastItsNul) {
    TGuardedText guard;
    ASSERT_TRUE(guard.Ok());
    for (const char* pattern :
         {"[a", "[a-", "abc\\", "(", "a*", "[]", "[^", "\\", "ab|cd(", "[a-z]+q", "x(y|z)*w"}) {
        int32_t error = 0;
        // Neither the handle nor the error is checked, because the point is only that no read goes
        // past the NUL. Handle 0 from a failed compile may be passed to RegFree, which ignores it.
        const int32_t handle = RegComp(guard.Put(pattern), &error);
        RegFree(handle);
    }
    const char* patterns[] = {"abcd",    "ab*c",  ".*abcd", "(ab)*abc", "[a-c]+d",
                              "b.*cde$", "^abcx", "c+",     "a|bc|bcde"};
    for (const char* pattern : patterns) {
        const int32_t handle = Compile(pattern);
        // Many of these texts end in the middle of a possible match, such as "abc" for the pattern
        // "abcd", so literal compares, sets and repeats all meet the NUL at the page edge.
        for (const char* text : {"", "a", "ab", "abc", "xxabc", "bcd", "abcab", "ccc"}) {
            int32_t span[2];
            const int32_t result = RegExec(handle, guard.Put(text), span);
            EXPECT_TRUE(result == 0 || result == RegErrNoMatch) << pattern << " " << text;
        }
        RegFree(handle);
    }
}

// Random byte strings as patterns and texts: every compile gives a handle or a
// known id, every run 0 or 1.
TEST_F(Patx32Api, RandomBytesAsPatternsAndTextsNeverCrash) {
    // The fixed seed gives the same patterns and texts in every run, so a failure can be repeated.
    std::mt19937 random(20240611u);
    const std::string alphabet = "^$.[]()|?+*\\-ab\x80\xff";
    // Id 4 is left out on purpose: each successful handle is freed in its round, so the table
    // never fills up.
    const std::set<int32_t> ids = {2, 3, 5, 6, 7, 8, 9, 10, 11};
    // Gives 0 to maxLength characters. Neither branch can produce a NUL: the first yields 1 to 255
    // and the alphabet has none. The C string is therefore as long as s, which the bound on
    // span[1] below relies on.
    auto randomText = [&](size_t maxLength, bool anyByte) {
        std::string s(random() % (maxLength + 1), 'a');
        for (char& c : s) {
            c = anyByte ? static_cast<char>(1 + random() % 255)
                        : alphabet[random() % alphabet.size()];
        }
        return s;
    };
    int compiled = 0;
    for (int i = 0; i < 6000; ++i) {
        // One pattern in three uses arbitrary bytes. The others draw from an alphabet rich in
        // operators, which reaches far more of the syntax.
        const std::string pattern = randomText(24, i % 3 == 0);
        int32_t error = Untouched;
        const int32_t handle = RegComp(pattern.c_str(), &error);
        if (handle == 0) {
            EXPECT_TRUE(ids.count(error)) << "error " << error;
            continue;
        }
        ++compiled;
        for (int t = 0; t < 4; ++t) {
            const std::string text = randomText(200, t % 2 == 0);
            int32_t span[2] = {-1, -1};
            const int32_t result = RegExec(handle, text.c_str(), span);
            ASSERT_TRUE(result == 0 || result == RegErrNoMatch) << result;
            if (result == 0) {
                EXPECT_LE(0, span[0]);
                EXPECT_LE(span[0], span[1]);
                EXPECT_LE(span[1], static_cast<int32_t>(text.size()));
            }
        }
        RegFree(handle);
    }
    // Guards against a test that passes because nearly all patterns were rejected and hardly
    // anything was run.
    EXPECT_GT(compiled, 500);
}

// Deep texts: the matcher's backtracking lives on its own stack, not the C stack.
TEST_F(Patx32Api, MegabyteTextsAgainstRepeatedGroupsDoNotCrash) {
    std::mt19937 random(7u);
    std::string pairs;
    std::string mixed;
    // 1 << 19 rounds of two characters make both texts 1048576 characters long.
    for (int i = 0; i < 1 << 19; ++i) {
        pairs += "ab";
        mixed += (random() & 1) ? "a" : "b";
        mixed += (random() & 1) ? "a" : "b";
    }
    const int32_t loop = Compile("(ab)*c");
    const int32_t choice = Compile("(a|b)*c");
    const auto n = static_cast<int32_t>(pairs.size());
    int32_t span[2] = {0, 0};
    EXPECT_EQ(RegExec(loop, (pairs + "c").c_str(), span), 0);
    EXPECT_EQ(span[0], 0);
    EXPECT_EQ(span[1], n + 1);
    EXPECT_EQ(RegExec(choice, (mixed + "c").c_str(), span), 0);
    EXPECT_EQ(span[0], 0);
    EXPECT_EQ(span[1], n + 1);
    // The x breaks the chain of repeats, so no attempt from inside the pairs can reach the c. The
    // match is the c alone, with zero repeats, at n + 1.
    EXPECT_EQ(RegExec(loop, (pairs + "xc").c_str(), span), 0);
    EXPECT_EQ(span[0], n + 1);
    EXPECT_EQ(RegExec(choice, (mixed + "xc").c_str(), span), 0);
    EXPECT_EQ(span[0], n + 1);
    // Without any c the search has to fail over the whole text, not just at one start position.
    EXPECT_EQ(RegExec(loop, pairs.c_str(), span), RegErrNoMatch);
    EXPECT_EQ(RegExec(choice, (mixed + "x").c_str(), span), RegErrNoMatch);
}

TEST_F(Patx32Api, CatastrophicPatternsOnA4095CharacterLineFinish) {
    // 4093 characters plus a two-character tail make 4095. Such a run can be split into a and aa
    // in a number of ways that grows exponentially (5 characters already have 8), so trying each
    // split would never finish.
    const std::string run(4093, 'a');
    // Where an x cuts the run off, only what follows it can match: in run + "xb" the b stands at
    // 4093 + 1 = 4094. In run + "aa" there is no b, so every split is a dead end.
    const struct {
        const char* Pattern;
        std::string Text;
        int32_t Start;
    } cases[] = {
        {"(a|aa)*b", run + "xb", 4094},
        {"(a+)+b", run + "ab", 0},
        {"(a+)+b", run + "xab", 4094},
        {"(a|a)*c", run + "xc", 4094},
        {"(a|aa)*b", run + "aa", patxtest::NoMatch},
        {"(a|a)*c", run + "ac", 0},
    };
    for (const auto& c : cases) {
        const int32_t handle = Compile(c.Pattern);
        int32_t span[2] = {-1, -1};
        const int32_t result = RegExec(handle, c.Text.c_str(), span);
        if (c.Start == patxtest::NoMatch) {
            EXPECT_EQ(result, RegErrNoMatch) << c.Pattern;
        } else {
            EXPECT_EQ(result, 0) << c.Pattern;
            EXPECT_EQ(span[0], c.Start) << c.Pattern;
            // Every matching text here ends with the b or c that closes the pattern, so the match
            // always ends at the text length.
            EXPECT_EQ(span[1], static_cast<int32_t>(c.Text.size())) << c.Pattern;
        }
        RegFree(handle);
    }
}

// Several threads run the same and different handles while another compiles and
// frees handles of its own; every result is the single-threaded one.
TEST_F(Patx32Api, ConcurrentRunsAndCompilesGiveTheSingleThreadedResults) {
    // One pattern and text with the result known in advance. Start and End count only when Result
    // is 0, and Handle is filled in before the threads start.
    struct TJob {
        const char* Pattern;
        std::string Text;
        int32_t Result;
        int32_t Start;
        int32_t End;
        int32_t Handle = 0;
    };
    std::vector<TJob> jobs = {
        {"(a|aa)*b", std::string(300, 'a') + "xb", 0, 301, 302},
        {".*foo", "barfoobaz", 0, 0, 6},
        {"[A-Z]+_SUSPEND", "x FOO_SUSPEND y", 0, 2, 13},
        {"(ab)+", "xababab", 0, 1, 7},
        {"^abc", "xabc", RegErrNoMatch, 0, 0},
        {"zz|yy|xx", "aaxx", 0, 2, 4},
    };
    // All handles are compiled before any thread exists; from then on the jobs are only read, so
    // the threads share them without a lock.
    for (TJob& job : jobs)
        job.Handle = Compile(job.Pattern);

    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by copy because the loop goes on changing it while the thread runs;
        // everything else is shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 400; ++i) {
                // The offset t starts the six threads on six different jobs. As they drift apart,
                // several of them also come to run the same handle at once.
                const TJob& job = jobs[static_cast<size_t>(t + i) % jobs.size()];
                int32_t span[2] = {0, 0};
                const int32_t result = RegExec(job.Handle, job.Text.c_str(), span);
                if (result != job.Result ||
                    (result == 0 && (span[0] != job.Start || span[1] != job.End)))
                    ++failures;
            }
        });
    }
    std::thread churn([&] {
        while (!stop) {
            int32_t error = 0;
            const int32_t handle = RegComp("(x|y)*z", &error);
            int32_t span[2];
            // The order of the tests matters: span[1] is read only after the run has returned 0
            // and so has set it.
            if (handle == 0 || RegExec(handle, "xyz", span) != 0 || span[1] != 3) ++failures;
            RegFree(handle);
            if (RegComp("(", &error) != 0 || error != RegErrUnmatchedParen) ++failures;
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    // Set only after the workers have ended, so compiling and freeing overlap all their runs. It
    // must come before the join, or the churn loop would never finish.
    stop = true;
    churn.join();
    EXPECT_EQ(failures.load(), 0);
}

// Only the seven exports leave the library.
TEST(Patx32Exports, TheLibraryExportsExactlyTheSevenFunctions) {
    // Lists the defined dynamic symbols, one per line as address, type letter and name. Error
    // output is dropped, since a missing tool is handled by the exit status.
    const std::string command =
        std::string("nm -D --defined-only '") + PATX32_LIBRARY_FILE + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[400] = {0};
        unsigned long long address = 0;
        // The width 399 leaves room for the NUL in name. Lines without all three fields are passed
        // over, and so are types not listed, such as absolute symbols.
        if (std::sscanf(line, "%llx %c %399s", &address, &type, name) == 3 &&
            (type == 'T' || type == 'D' || type == 'B' || type == 'W' || type == 'V' ||
             type == 'R' || type == 'u' || type == 'i'))
            names.insert(name);
    }
    const int status = pclose(pipe);
    // Skips only when the command failed and gave no names at all. If it ran but listed nothing,
    // the comparison below fails instead.
    if (status != 0 && names.empty()) GTEST_SKIP() << "nm is not available";
    const std::set<std::string> expected = {"DllEntryMain", "RegComp", "RegError",        "RegExec",
                                            "RegExecEx",    "RegFree", "RegExecStoppable"};
    // Comparing whole sets catches an extra exported symbol as well as a missing one.
    EXPECT_EQ(names, expected);
}

} // namespace
