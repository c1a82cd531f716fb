// LineScannerTest.cpp - fields, the three scan modes, invert, zero-length
// matches, and the loop over a file's lines.
#include "engine/LineScanner.h"

#include "EngineTestSupport.h"
#include "platform/files/Paths.h"

#include <utility>

using namespace lintrove;
using lintrove::testing::StartingParameters;
using lintrove::testing::TestFolder;
using Spans = std::vector<std::pair<int32_t, int32_t>>;

namespace {

// The options a case can vary. The defaults search the whole line in quick mode. Designated
// initializers must name the members in the order declared here, so reordering them breaks the
// cases below.
struct Opt {
    TSearchMode Mode = TSearchMode::Quick;
    std::string Search;
    bool MatchCase = false, WholeWords = false, Invert = false;
    TTextFileFormat Format = TTextFileFormat::WholeLine;
    std::string Sep = ",";
    int32_t Field = 1, Start = 1, Width = 100;
};

// Lays the options over the starting parameters, so a setting that is not listed here has the same
// value in every case.
TSearchData Params(const Opt& o) {
    TSearchData d = StartingParameters();
    d.SearchMode = o.Mode;
    d.SearchString = o.Search;
    d.MatchCase = o.MatchCase;
    d.WholeWordsOnly = o.WholeWords;
    d.Invert = o.Invert;
    d.TextFileFormat = o.Format;
    d.SeparatorChar = o.Sep;
    d.FieldNumber = o.Field;
    d.FieldStart = o.Start;
    d.FieldWidth = o.Width;
    return d;
}

// The (StartPos, EndPos) of every record of one line; checks the rest.
Spans Scan(const Opt& o, const std::string& line) {
    const TLineScanner scanner(Params(o));
    TMatchList matches;
    TScanScratch scratch;
    // The 7 is arbitrary; the loop below checks that it reaches each record. The list starts
    // empty, so the returned number must equal its count.
    const int32_t made = scanner.ScanLine(line, 7, matches, scratch);
    EXPECT_EQ(made, matches.Count());
    Spans spans;
    for (const TMatch& m : matches) {
        EXPECT_EQ(m.LineNumber, 7);
        // The length is that of the whole line, even when a field or a fixed-width part of it was
        // searched.
        EXPECT_EQ(m.LineLength, static_cast<int32_t>(line.size()));
        // Positions count from 1 and EndPos is one past the last character: "ab" in "xxabyyab"
        // gives 3..5 and 7..9, each of length 2.
        EXPECT_EQ(m.MatchLength, m.EndPos - m.StartPos);
        spans.emplace_back(m.StartPos, m.EndPos);
    }
    return spans;
}

struct Case {
    const char* what;
    Opt opt;
    std::string line;
    Spans spans;
};

// EXPECT lets the remaining cases run after a failure, and the label says which case it was.
void RunCases(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(Scan(c.opt, c.line), c.spans) << c.what;
}

Opt Quick(std::string s) {
    return Opt{.Search = std::move(s)};
}
Opt Regex(std::string s) {
    return Opt{.Mode = TSearchMode::Regex, .Search = std::move(s)};
}

} // namespace

// Positions count from 1. With fewer than n occurrences the result is one past the end, so the
// third comma of "a,b,c" is at 6. An empty text or an n of 0 gives 0.
TEST(NthCharPos, PositionOfTheNthOccurrence) {
    struct C {
        const char* text;
        char c;
        int32_t n, pos;
    } cases[] = {
        {"a,b,c", ',', 1, 2}, {"a,b,c", ',', 2, 4}, {"a,b,c", ',', 3, 6}, {"a,b,c", ',', 9, 6},
        {"", ',', 1, 0},      {",", ',', 1, 1},     {"abc", ',', 1, 4},   {"a,b", ',', 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NthCharPos(c.text, c.c, c.n), c.pos) << c.text << c.n;
    // "Tab" and "Space" stand for their characters, other texts for their first character, and an
    // empty text gives -1, meaning no separator.
    EXPECT_EQ(SeparatorOf("Tab"), 9);
    EXPECT_EQ(SeparatorOf("Space"), 32);
    EXPECT_EQ(SeparatorOf(";x"), ';');
    EXPECT_EQ(SeparatorOf("tab"), 't') << "only the exact words name characters";
    EXPECT_EQ(SeparatorOf(""), -1);
}

TEST(LineScanner, QuickMode) {
    Opt tax = Quick("Tax");
    tax.MatchCase = tax.WholeWords = true; // neither applies in quick mode
    // The scan goes on at the end of each hit: "aaaaa" gives 1..3 and 3..5, and the fifth "a" is
    // too short for another. Case is ignored for ASCII letters only, so the bytes E9 and C9 stay
    // different.
    RunCases({
        {"two hits", Quick("ab"), "xxabyyab", {{3, 5}, {7, 9}}},
        {"case and words ignored", tax, "TAXES", {{1, 4}}},
        {"no overlap", Quick("aa"), "aaaaa", {{1, 3}, {3, 5}}},
        {"empty search finds nothing", Quick(""), "abc", {}},
        {"8-bit bytes compare as they are", Quick("\xe9t\xe9"), "l'\xe9t\xe9 \xc9T\xc9", {{3, 6}}},
        {"no hit", Quick("q"), "abc", {}},
    });
}

TEST(LineScanner, RegularExpressionMode) {
    Opt matchCase = Regex("[a-c]x");
    matchCase.MatchCase = true;
    Opt words = Regex("cat");
    words.WholeWords = true;
    Opt wordsUtf8 = Regex("caf");
    wordsUtf8.WholeWords = true;
    // After a match, accepted or rejected, the rest of the line is scanned as a new text. In
    // "catcat" the match at 1 is rejected because a letter follows it; the rest is "cat" with
    // nothing before it, so 4..7 counts. In "concat cat" the first "cat" follows an "n" and is
    // rejected, which leaves 8..11. The same rule lets ^a match three times in "aaa".
    RunCases({
        {"folded both sides: BX", Regex("[a-c]x"), "BX", {{1, 3}}},
        {"folded both sides: bx", Regex("[a-c]x"), "bx", {{1, 3}}},
        {"match case", matchCase, "BX bx", {{4, 6}}},
        {"whole word found", words, "the cat", {{5, 8}}},
        {"underscore joins words", words, "cat_", {}},
        {"digits do not join words", words, "cat1", {{1, 4}}},
        {"rejected match, then the rest", words, "concat cat", {{8, 11}}},
        {"a rest has nothing before it", words, "catcat", {{4, 7}}},
        {"bytes above 127 are letters", wordsUtf8, "caf\xc3\xa9 caf\xe9", {}},
        {"each rest is a text of its own", Regex("^a"), "aaa", {{1, 2}, {2, 3}, {3, 4}}},
        {"several matches", Regex("o+"), "foo boo", {{2, 4}, {6, 8}}},
        {"folding touches ASCII only", Regex("\xe9"), "\xc9\xe9", {{2, 3}}},
        {"a pattern that does not compile", Regex("("), "(((", {}},
    });
}

// Tracing x* over "axbxx": empty at "a", so move on by one; 2..3; empty at "b", move on; 4..6. The
// empty matches are dropped because real ones were recorded. Without that step the scan would stay
// at the first empty match for ever.
TEST(LineScanner, ZeroLengthMatches) {
    // The scan moves on by one character after an empty match; a line with
    // no recorded match but an empty one gets one record for the first.
    RunCases({
        {"anchor alone", Regex("^"), "abc", {{1, 1}}},
        {"anchor on an empty line", Regex("^$"), "", {{1, 1}}},
        {"end anchor", Regex("$"), "abc", {{4, 4}}},
        {"star matching empty first", Regex("x*"), "ab", {{1, 1}}},
        {"empty then real: only the real one", Regex("b*"), "abb", {{2, 4}}},
        {"real ones between empties", Regex("x*"), "axbxx", {{2, 3}, {4, 6}}},
    });
    Opt inv = Regex("^");
    inv.Invert = true;
    EXPECT_EQ(Scan(inv, "abc"), Spans{}) << "an empty match makes the line a matching one";
}

// Robert and Rupert both have the Soundex code R163, while "and" does not. The case and whole-word
// options are switched on here, and both words are still reported in full.
TEST(LineScanner, SoundexMode) {
    Opt o{.Mode = TSearchMode::Soundex, .Search = "Robert", .MatchCase = true, .WholeWords = true};
    RunCases({
        {"every word that sounds alike", o, "Rupert and Robert", {{1, 7}, {12, 18}}},
        {"no letters", o, "12 34", {}},
    });
}

TEST(LineScanner, Fields) {
    // Builds a delimited-field case. Expected positions still count from the start of the line,
    // not of the field: in "a,bcb,d" field 2 is ",bcb" from column 2, so its hits are at 3 and 5.
    const auto field = [](int32_t k, std::string sep, std::string search = "b") {
        Opt o = Quick(std::move(search));
        o.Format = TTextFileFormat::Delimited;
        o.Field = k;
        o.Sep = std::move(sep);
        return o;
    };
    // Builds a fixed-width case. Start 6 and width 6 cover columns 6 to 11, so "xxxxxabcabc" has
    // hits at 7 and 10; a range that passes the end is cut to the line.
    const auto fixed = [](int32_t start, int32_t width) {
        Opt o = Quick("b");
        o.Format = TTextFileFormat::FixedWidth;
        o.Start = start;
        o.Width = width;
        return o;
    };
    // Field 3 of "a,b" is empty and so has no match, which inverting turns into a record for the
    // whole line, 1..4, and not for the field.
    Opt beyondInvert = field(3, ",");
    beyondInvert.Invert = true;
    RunCases({
        // Field k >= 2 begins with the separator before it.
        {"field 2 with its separator", field(2, ","), "a,bcb,d", {{3, 4}, {5, 6}}},
        {"separator is part of field 2", field(2, ",", ","), "a,b,c", {{2, 3}}},
        {"field 1 stops at the first separator", field(1, ","), "ab,b", {{2, 3}}},
        {"the last field runs to the end", field(3, ","), "a,b,cbc", {{6, 7}}},
        {"a field beyond the last separator is empty", field(3, ","), "a,b", {}},
        {"only invert reports it", beyondInvert, "a,b", {{1, 4}}},
        {"Tab", field(2, "Tab"), "a\tb", {{3, 4}}},
        {"Space", field(2, "Space"), "a b", {{3, 4}}},
        {"first character of other texts", field(2, ";,"), "b;b,b", {{3, 4}, {5, 6}}},
        {"no separator: field 1 is the line", field(1, ""), "a,b", {{3, 4}}},
        {"no separator: other fields are empty", field(2, ""), "a,b", {}},
        {"field 0 counts as 1", field(0, ","), "b,b", {{1, 2}}},
        {"empty line", field(2, ","), "", {}},
        {"fixed width inside", fixed(6, 6), "xxxxxabcabc", {{7, 8}, {10, 11}}},
        {"fixed width past the end", fixed(5, 3), "abcb", {}},
        {"fixed width cut by the line", fixed(3, 100), "abcb", {{4, 5}}},
        {"fixed width zero", fixed(1, 0), "bbb", {}},
        {"fixed start 0 counts as 1", fixed(0, 2), "bbb", {{1, 2}, {2, 3}}},
    });
}

TEST(LineScanner, Invert) {
    Opt o = Quick("x");
    o.Invert = true;
    RunCases({
        {"matching line: nothing", o, "axa", {}},
        {"other line: the whole line", o, "yyy", {{1, 4}}},
        {"empty line", o, "", {{1, 1}}},
    });
    // A pattern that does not compile matches nothing, so inverting reports the line: eight
    // characters, 1..9.
    Opt bad = Regex("[");
    bad.Invert = true;
    EXPECT_EQ(Scan(bad, "anything"), (Spans{{1, 9}})) << "a broken pattern inverts every line";
}

// A stop requested while a line is scanned ends its scan: no further
// record, and an inverted line it cut short is not reported.
TEST(LineScanner, NoStopInsideALine) {
    // The flag is set from the start but takes effect only once scratch.Stop points to it. The
    // first scan of each round therefore makes its one record, and the second makes none.
    std::atomic<bool> stop{true};
    for (const bool invert : {false, true}) {
        // Case is ignored, so A+ takes all of "aaa" as one match, while B+ finds nothing and the
        // inverted line is the one record.
        Opt o = Regex(invert ? "B+" : "A+");
        o.Invert = invert;
        const TLineScanner scanner(Params(o));
        TMatchList matches;
        TScanScratch scratch;
        EXPECT_EQ(scanner.ScanLine("aaa", 1, matches, scratch), 1) << invert;
        scratch.Stop = &stop;
        EXPECT_EQ(scanner.ScanLine("aaa", 2, matches, scratch), 0) << invert;
        EXPECT_EQ(matches.Count(), 1) << invert;
    }
}

// Line numbers past 32 bits reach the records on every path a line takes.
TEST(LineScanner, LineNumbersPastThirtyTwoBitsAreKept) {
    // Each case is chosen to make exactly one record from "a,bc", the inverted ones because the
    // line has no z.
    Opt invertQuick = Quick("zz");
    invertQuick.Invert = true;
    Opt invertRegex = Regex("z+");
    invertRegex.Invert = true;
    Opt field = Quick("b");
    field.Format = TTextFileFormat::Delimited;
    field.Sep = ",";
    field.Field = 2;
    const struct {
        const char* what;
        Opt opt;
    } cases[] = {
        {"quick", Quick("b")},
        {"plain pattern", Regex("b")},
        {"pattern", Regex("b+")},
        {"soundex", Opt{.Mode = TSearchMode::Soundex, .Search = "bc"}},
        {"field", field},
        {"inverted literal", invertQuick},
        {"inverted pattern", invertRegex},
    };
    // Cut to 32 bits, the first number would turn negative and the second would become 7, so both
    // kinds of loss would show.
    for (const int64_t lineNumber : {(int64_t{1} << 31) + 5, (int64_t{1} << 32) + 7}) {
        for (const auto& c : cases) {
            const TLineScanner scanner(Params(c.opt));
            TMatchList matches;
            TScanScratch scratch;
            // ASSERT and not EXPECT, because the next line reads matches[0], which must exist.
            ASSERT_EQ(scanner.ScanLine("a,bc", lineNumber, matches, scratch), 1) << c.what;
            EXPECT_EQ(matches[0].LineNumber, lineNumber) << c.what;
        }
    }
}

namespace {

// Count is what ScanFile returned, kept apart from the records so that a test can compare the two.
struct FileScan {
    std::vector<TMatch> Matches;
    int32_t Count = 0;
};

// The record is built from the path on each call, after the caller has written the file. The
// default control neither stops nor pumps.
FileScan ScanPath(const Opt& o, const std::string& path, TScanControl control = {}) {
    TSearchData d = Params(o);
    const TLineScanner scanner(d);
    const TFileData record(DirName(path), BaseName(path));
    TMatchList list;
    FileScan result;
    result.Count = ScanFile(record, scanner, control, list);
    result.Matches.assign(list.begin(), list.end());
    return result;
}

} // namespace

TEST(ScanFile, RecordsLineNumbersAndPositions) {
    TestFolder dir;
    const std::string longLine = std::string(4094, 'a') + "QQ" + std::string(904, 'a');
    struct Case {
        const char* what;
        Opt opt;
        std::string bytes;
        std::vector<TMatch> matches;
    } cases[] = {
        {"invert over x, y, z",
         [] {
             Opt o = Quick("x");
             o.Invert = true;
             return o;
         }(),
         "x\ny\nz\n",
         {TMatch(2, 1, 1, 2), TMatch(3, 1, 1, 2)}},
        {"binary chunk", Quick("ZP"), std::string("MZ\0\0PE", 6), {TMatch(1, 4, 2, 4)}},
        {"5000 characters are two lines",
         Quick("Q"),
         "a\n" + longLine + "\n",
         {TMatch(2, 4095, 4095, 4096), TMatch(3, 905, 1, 2)}},
        {"Ctrl-Z after the last line", Quick("x"), "x\n\x1a", {TMatch(1, 1, 1, 2)}},
        {"no final LF", Quick("x"), "a\nbx", {TMatch(2, 2, 2, 3)}},
        {"CR LF lines", Quick("x"), "x\r\nax\r\n", {TMatch(1, 1, 1, 2), TMatch(2, 2, 2, 3)}},
        {"second chunk",
         Quick("q"),
         std::string(1, '\0') + std::string(1024, 'a') + "aq",
         {TMatch(2, 2, 2, 3)}},
    };
    for (const auto& c : cases) {
        const FileScan scan = ScanPath(c.opt, dir.Write("f", c.bytes));
        EXPECT_EQ(scan.Matches, c.matches) << c.what;
        EXPECT_EQ(scan.Count, static_cast<int32_t>(c.matches.size())) << c.what;
    }
}

TEST(ScanFile, StopAfterFirstMatchKeepsThatLinesMatches) {
    TestFolder dir;
    const std::string path = dir.Write("f", "a\nxax\nx\nx\n");
    TSearchData d = Params(Quick("x"));
    d.StopAfterFirstMatch = true;
    const TLineScanner scanner(d);
    TMatchList list;
    const int32_t count = ScanFile(TFileData(dir.Path, "f"), scanner, {}, list);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::vector<TMatch>(list.begin(), list.end()),
              (std::vector<TMatch>{TMatch(2, 3, 1, 2), TMatch(2, 3, 3, 4)}));
}

TEST(ScanFile, TestsStopBeforeEveryLineAndPumpsAfterEach) {
    TestFolder dir;
    const std::string path = dir.Write("f", "x\nx\nx\nx\n");
    int pumps = 0;
    TScanControl control{[&] { return pumps >= 2; }, [&] { ++pumps; }};
    const FileScan scan = ScanPath(Quick("x"), path, control);
    EXPECT_EQ(scan.Count, 2) << "the file keeps the matches found before the stop";
    EXPECT_EQ(pumps, 2);

    pumps = 0;
    // Without a stop function or flag all four lines are scanned, with one pump for each.
    TScanControl all{nullptr, [&] { ++pumps; }};
    EXPECT_EQ(ScanPath(Quick("x"), path, all).Count, 4);
    EXPECT_EQ(pumps, 4);

    // The same with the stop as a flag.
    std::atomic<bool> stop{false};
    pumps = 0;
    TScanControl flagged{nullptr, [&] { stop = ++pumps >= 2; }, &stop};
    EXPECT_EQ(ScanPath(Quick("x"), path, flagged).Count, 2);
    EXPECT_EQ(pumps, 2);
}

TEST(ScanFile, AFileThatCannotBeReadHasNoLines) {
    TestFolder dir;
    const std::string path = dir.Write("gone.txt", "x\n");
    // The record is made while the file still exists, so it is the later opening in ScanFile that
    // fails.
    const TFileData record(dir.Path, "gone.txt");
    unlink(path.c_str());
    const TLineScanner scanner(Params(Quick("x")));
    TMatchList list;
    EXPECT_EQ(ScanFile(record, scanner, {}, list), 0);
    Opt inv = Quick("x");
    inv.Invert = true;
    // Inverting reports lines without a match, and an unreadable file supplies none, so the count
    // stays 0 here too.
    EXPECT_EQ(ScanFile(record, TLineScanner(Params(inv)), {}, list), 0) << "no lines to invert";
}
