// PrefilterTest.cpp - the literals a pattern requires, the folded byte
// search, and that skipping files by their bytes never changes a record.
#include "engine/Prefilter.h"
#include "engine/LineScanner.h"
#include "platform/files/FileProbe.h"
#include "platform/files/FolderList.h"
#include "text/CharClass.h"
#include "text/OpenFile.h"

#include "EngineTestSupport.h"
#include "platform/files/Paths.h"

#include <random>

#include <sys/stat.h>

using namespace lintrove;
using lintrove::testing::StartingParameters;
using lintrove::testing::TestFolder;

namespace {

TSearchData Search(TSearchMode mode, const std::string& text, bool matchCase = true,
                   bool wholeWords = false) {
    TSearchData d = StartingParameters();
    d.SearchMode = mode;
    d.SearchString = text;
    d.MatchCase = matchCase;
    d.WholeWordsOnly = wholeWords;
    d.Invert = false;
    return d;
}

TSearchData Inverted(TSearchData d) {
    d.Invert = true;
    return d;
}

// Every record of a file, read line by line without any prefilter: the
// reference the prefiltered scan must equal.
std::vector<TMatch> ReferenceScan(const TFileData& record, const TLineScanner& scanner) {
    TOpenFile file(record.FullPath, record.EndsWithLineFeed, record.FileClass);
    TMatchList list;
    TScanScratch scratch;
    std::string_view line;
    for (int32_t n = 1; file.ReadLine(line) != TOpenFile::EndOfFile; ++n)
        scanner.ScanLine(line, n, list, scratch);
    return {list.begin(), list.end()};
}

std::vector<TMatch> Scanned(const TFileData& record, const TLineScanner& scanner) {
    TMatchList list;
    const int32_t count = ScanFile(record, scanner, {}, list);
    EXPECT_EQ(count, list.Count());
    return {list.begin(), list.end()};
}

// The same search through the matcher alone: a group makes the pattern
// neither plain nor prefiltered; quick mode is an escaped, case-folded pattern.
TSearchData ThroughTheMatcher(const TSearchData& d) {
    TSearchData r = d;
    std::string pattern;
    if (d.SearchMode == TSearchMode::Quick) {
        for (const char c : d.SearchString) {
            pattern += '\\';
            pattern += c;
        }
        r.SearchMode = TSearchMode::Regex;
        r.MatchCase = false;
        r.WholeWordsOnly = false;
    } else {
        pattern = d.SearchString;
    }
    r.SearchString = "(" + pattern + ")";
    return r;
}

} // namespace

TEST(RequiredLiterals, TakesTheLongestUnrepeatedRunOfEachAlternative) {
    using L = std::vector<std::string>;
    const struct {
        const char* pattern;
        L literals;
    } cases[] = {
        {"PM_RESUME", {"PM_RESUME"}},
        {"[A-Z]+_SUSPEND", {"_SUSPEND"}},
        {"ERR_SYS|PME_TURN_OFF|LINK_REQ_RST", {"ERR_SYS", "PME_TURN_OFF", "LINK_REQ_RST"}},
        {"abc*", {"ab"}},       // the repeat takes the last character alone
        {"ab+cd", {"cd"}},      // b+ is not one b
        {"a\\.b\\", {}},        // a trailing backslash does not compile
        {"a\\.b\\|", {"a.b|"}}, // escapes are their characters
        {"^ab$", {"ab"}},
        {"a.bcd", {"bcd"}},
        {"[]x]yz", {"yz"}}, // ']' first in a set is a member
        {"[^]x]yz", {"yz"}},
        {"[a-]]q", {"]q"}}, // '-' before ']' is a member; the next ']' is a literal
        {"[abc", {}},
        {"(ab)", {}},
        {"a?", {}},
        {"x|", {}},
        {"|x", {}},
        {"", {}},
        {"*a", {}},
        {"a**b", {}},
        {"ab|c*", {}},
        {"{}-]", {"{}-]"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RequiredLiterals(c.pattern), c.literals) << c.pattern;
}

TEST(Prefilter, OnlyWhereEveryMatchHoldsALiteral) {
    EXPECT_TRUE(TPrefilter(Search(TSearchMode::Quick, "Tax"), true).Active());
    EXPECT_EQ(TPrefilter(Search(TSearchMode::Quick, "Tax"), true).Needles(),
              std::vector<std::string>{"TAX"});
    EXPECT_FALSE(TPrefilter(Search(TSearchMode::Quick, ""), true).Active());
    EXPECT_FALSE(TPrefilter(Search(TSearchMode::Soundex, "Smith"), true).Active());
    EXPECT_FALSE(TPrefilter(Search(TSearchMode::Regex, "a[", true), false).Active());
    // Inverted, the literals tell which files have no matching line.
    EXPECT_TRUE(TPrefilter(Inverted(Search(TSearchMode::Quick, "x")), true).Active());
    const TPrefilter folded(Search(TSearchMode::Regex, "[a-z]+_suspend", false), true);
    EXPECT_TRUE(folded.IgnoreCase());
    EXPECT_EQ(folded.Needles(), std::vector<std::string>{"_SUSPEND"});
    EXPECT_TRUE(folded.Holds("x_Suspend"));
    EXPECT_FALSE(TPrefilter(Search(TSearchMode::Regex, "_suspend", true), true).Holds("_SUSPEND"));
}

// With Match Case a file holds a literal exactly when a plain search finds
// it: literals of one to twenty bytes, at the start, the end and across the
// sixteen-byte steps of the search.
TEST(Prefilter, HoldsWhatAPlainSearchFinds) {
    std::mt19937 random(16);
    const char alphabet[] = {'a', 'b', 'P', '\n', '\0'};
    for (int round = 0; round < 4000; ++round) {
        std::string bytes, literal;
        for (unsigned i = random() % 70; i > 0; --i)
            bytes += alphabet[random() % sizeof alphabet];
        for (unsigned i = 1 + random() % 20; i > 0; --i)
            literal += alphabet[random() % 3];
        // Often plant it, at any place, so the found case is common.
        if (round % 2 == 0 && literal.size() <= bytes.size())
            bytes.replace(random() % (bytes.size() - literal.size() + 1), literal.size(), literal);
        TSearchData d = Search(TSearchMode::Regex, "x");
        d.SearchString = literal;
        const TPrefilter filter(d, true);
        ASSERT_EQ(filter.Needles(), std::vector<std::string>{literal});
        EXPECT_EQ(filter.Holds(bytes), bytes.find(literal) != std::string::npos)
            << "round " << round << ": " << literal.size() << " in " << bytes.size();
    }
}

TEST(FindUpperAscii, FindsWhatTheFoldedCopyFinds) {
    std::mt19937 random(8);
    const char alphabet[] = {'a', 'A', 'b', 'B', '_', '\xe1', '\xc1', '{', '['};
    for (int round = 0; round < 3000; ++round) {
        std::string text, needle;
        for (unsigned i = random() % 40; i > 0; --i)
            text += alphabet[random() % sizeof alphabet];
        for (unsigned i = 1 + random() % 3; i > 0; --i)
            needle += alphabet[random() % sizeof alphabet];
        const std::string upper = UpperAscii(needle);
        const std::size_t from = random() % (text.size() + 2);
        EXPECT_EQ(FindUpperAscii(text, upper, from), UpperAscii(text).find(upper, from))
            << text << " / " << upper << " from " << from;
    }
    EXPECT_EQ(FindUpperAscii("abc", "abc"), std::string_view::npos) << "a-z in the needle";
    EXPECT_EQ(FindUpperAscii("abc", ""), std::string_view::npos);
}

// Files where the literal is present in the bytes but no line holds it, or
// where only case or a CR tells it apart: the records are the reference's,
// whether the probe kept the file or not.
TEST(ScanFile, PrefilteredFilesGiveTheReferenceRecords) {
    TestFolder dir;
    const std::string piece(4094, 'a');
    const struct {
        const char* what;
        std::string bytes;
        std::size_t records; // with PM_RESUME, Match Case, regular expression
    } files[] = {
        {"split across a 4095-character piece", piece + "PM_RESUME\n", 0},
        {"whole after the piece boundary", piece + "aPM_RESUME\n", 1},
        {"after a NUL in its line", std::string("x\0PM_RESUME\n", 12), 0},
        {"on the line after a NUL", std::string("x\0y\nPM_RESUME\n", 14), 1},
        {"after a Ctrl-Z", "a\n\x1aPM_RESUME\n", 0},
        {"only in other case", "pm_resume Pm_Resume\n", 0},
        {"before CR LF", "PM_RESUME\r\n PM_RESUME\r\n", 2},
        {"split by CR LF", "PM_RE\r\nSUME\n", 0},
        {"last line without LF", "a\nxPM_RESUMEPM_RESUME", 2},
        {"absent", "PM_RESUM\nE\n", 0},
        {"far into a large file", std::string(300000, 'b') + "\nPM_RESUME\n", 1},
        {"across the second block", std::string(65536 + 262144 - 4, 'b') + "PM_RESUME\n", 1},
    };
    const TSearchData searches[] = {
        Search(TSearchMode::Regex, "PM_RESUME"),
        Search(TSearchMode::Regex, "pm_resume", false),
        Search(TSearchMode::Regex, "[A-Z]+_RESUME"),
        Search(TSearchMode::Regex, "PM_RESUME", true, true),
        Search(TSearchMode::Regex, "XX|PM_RES"),
        Search(TSearchMode::Quick, "pm_Resume"),
        Inverted(Search(TSearchMode::Regex, "PM_RESUME")),
        Inverted(Search(TSearchMode::Quick, "pm_Resume")),
    };
    for (const auto& f : files) {
        dir.Write("f.txt", "\n" + f.bytes); // a line end first: read as text
        for (const TSearchData& d : searches) {
            const TLineScanner scanner(d);
            ASSERT_TRUE(scanner.Prefilter().Active()) << d.SearchString;
            const TLineScanner reference(ThroughTheMatcher(d));
            ASSERT_FALSE(reference.Prefilter().Active());
            const TFileData plain(dir.Path, "f.txt");
            const std::vector<TMatch> expected = ReferenceScan(plain, reference);
            EXPECT_EQ(Scanned(plain, scanner), expected) << f.what << ", " << d.SearchString;
            {
                TProbeKeeper keeper;
                const TFileData kept(dir.Path, "f.txt");
                ASSERT_NE(KeptProbe(kept.FullPath), nullptr);
                EXPECT_EQ(Scanned(kept, scanner), expected)
                    << f.what << ", " << d.SearchString << ", kept by the probe";
                EXPECT_EQ(KeptProbe(kept.FullPath), nullptr) << "the scan releases the file";
            }
            if (d.SearchString == "PM_RESUME" && d.MatchCase && !d.WholeWordsOnly && !d.Invert) {
                EXPECT_EQ(expected.size(), f.records) << f.what;
            }
        }
    }
}

// Generated files of letters, case variants, CR, LF, NUL, Ctrl-Z and long
// lines: every search gives the same records with the prefilter (and the
// plain-literal path) as through the matcher alone, kept or not.
TEST(ScanFile, GeneratedFilesGiveTheSameRecordsWithAndWithoutThePrefilter) {
    TestFolder dir;
    std::mt19937 random(20250101);
    const char* parts[] = {"ab", "AB", "aB", "x", "\n", "\r\n", "\r", " ", "_", "b"};
    const TSearchData searches[] = {
        Search(TSearchMode::Regex, "ab"),
        Search(TSearchMode::Regex, "ab", false),
        Search(TSearchMode::Regex, "aB", true, true),
        Search(TSearchMode::Regex, "x|ab"),
        Search(TSearchMode::Regex, "[a-z]b"),
        Search(TSearchMode::Quick, "Ab"),
        Search(TSearchMode::Quick, "bx"),
        Inverted(Search(TSearchMode::Regex, "ab")),
        Inverted(Search(TSearchMode::Regex, "aB", false)),
        Inverted(Search(TSearchMode::Regex, "x|ab", true, true)),
        Inverted(Search(TSearchMode::Quick, "bx")),
    };
    for (int round = 0; round < 60; ++round) {
        std::string bytes;
        const int pieces = round % 6 == 5 ? 3000 : 1 + static_cast<int>(random() % 80);
        for (int i = 0; i < pieces; ++i)
            bytes += parts[random() % (sizeof parts / sizeof parts[0])];
        if (round % 4 == 1) bytes.insert(random() % (bytes.size() + 1), 1, '\0');
        if (round % 7 == 3) bytes.insert(random() % (bytes.size() + 1), 1, '\x1a');
        if (round % 5 == 2) bytes.insert(0, std::string(4094 - random() % 3, 'q'));
        bytes.insert(0, "\n"); // read as text lines
        dir.Write("g.txt", bytes);
        for (const TSearchData& d : searches) {
            const TLineScanner scanner(d);
            const TLineScanner reference(ThroughTheMatcher(d));
            const TFileData plain(dir.Path, "g.txt");
            ASSERT_EQ(plain.FileClass, FileClassText);
            const std::vector<TMatch> expected = ReferenceScan(plain, reference);
            EXPECT_EQ(ReferenceScan(plain, scanner), expected)
                << "round " << round << ", " << d.SearchString << ", line by line";
            EXPECT_EQ(Scanned(plain, scanner), expected)
                << "round " << round << ", " << d.SearchString;
            TProbeKeeper keeper;
            const TFileData kept(dir.Path, "g.txt");
            EXPECT_EQ(Scanned(kept, scanner), expected)
                << "round " << round << ", " << d.SearchString << ", kept";
        }
    }
}

TEST(ProbeFile, KeepingGivesTheSameResults) {
    TestFolder dir;
    const std::string contents[] = {"",
                                    "abc",
                                    "abc\n",
                                    std::string(1025, 'a') + "\n",
                                    std::string(70000, 'a') + "\n",
                                    std::string(70000, 'a')};
    for (const std::string& bytes : contents) {
        const std::string path = dir.Write("p", bytes);
        const FileProbeResult plain = ProbeFile(path, 1025);
        TProbeKeeper keeper;
        const FileProbeResult kept = ProbeFile(path, 1025);
        EXPECT_EQ(kept.Head, plain.Head);
        EXPECT_EQ(kept.Size, plain.Size);
        EXPECT_EQ(kept.EndsWithLineFeed, plain.EndsWithLineFeed) << bytes.size();
        EXPECT_EQ(kept.ModifiedNs, plain.ModifiedNs);
        const TKeptFile* file = KeptProbe(path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->WholeFile, bytes.size() < TProbeKeeper::BlockSize);
        EXPECT_EQ(std::string(file->Bytes()), bytes.substr(0, TProbeKeeper::BlockSize));
        EXPECT_EQ(KeptProbe(path + "x"), nullptr);
        ReleaseKeptProbe();
        EXPECT_EQ(KeptProbe(path), nullptr);
    }
    {
        // One keeper for all of them, largest first: each file's bytes are
        // its own, never the tail of a larger file probed before.
        TProbeKeeper keeper;
        for (auto it = std::rbegin(contents); it != std::rend(contents); ++it) {
            const std::string path = dir.Write("q", *it);
            const FileProbeResult kept = ProbeFile(path, 1025);
            EXPECT_EQ(kept.Head, it->substr(0, 1025));
            const TKeptFile* file = KeptProbe(path);
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(std::string(file->Bytes()), it->substr(0, TProbeKeeper::BlockSize));
        }
    }
    TestFolder other;
    EXPECT_EQ(KeptProbe(other.Path), nullptr);
    const std::string path = other.Write("q", "x\n");
    ProbeFile(path, 1025);
    EXPECT_EQ(KeptProbe(path), nullptr) << "no keeper, nothing kept";
}

// A probe finds its file from the folder the walk listed last: a folder put
// in place of a kept one under the same name is the one probed.
TEST(ProbeFile, KeptFolderFollowsTheListing) {
    TestFolder dir;
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
    const std::string path = dir.Write("a/f", "old\n");
    TProbeKeeper keeper;
    EXPECT_EQ(ProbeFile(path, 1025).Head, "old\n");
    ASSERT_EQ(::rename((dir / "a").c_str(), (dir / "a.old").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
    dir.Write("a/f", "new\n");
    std::vector<FindEntry> entries;
    ASSERT_TRUE(ListFolder(dir / "a", "*", entries));
    EXPECT_EQ(ProbeFile(path, 1025).Head, "new\n");
}
