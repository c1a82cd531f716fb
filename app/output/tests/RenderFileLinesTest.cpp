// RenderFileLinesTest.cpp - one file's section of a view: which lines are
// read and written in each view mode, stopping, progress, changed files, ZIP
// members, and awkward file contents.
#include "OutputTestSupport.h"
#include "output/DocumentLinks.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace lintrove::testing {
namespace {

using Lines = std::vector<std::string>;

// Lines end with a bare LF, the last one too, and a count of 0 gives an empty string. A positive
// width pads each line with dots, or cuts it, to exactly that many characters before the LF, so a
// test can work out character totals from count and width.
std::string NumberedLines(int count, int width = 0) {
    std::string text;
    for (int n = 1; n <= count; ++n) {
        std::string line = "line " + std::to_string(n);
        if (width > 0) line.resize(static_cast<std::size_t>(width), '.');
        text += line + "\n";
    }
    return text;
}

// The text of a context line n of NumberedLines, as the document writes it.
std::string Context(int n) {
    return FormatLineNumber(n) + " line " + std::to_string(n) + "<br>";
}

// A matching line n whose match is the number at the end ("line 12": "12").
std::string Matched(int n, const std::string& path) {
    const std::string digits = std::to_string(n);
    // The link's column is 6 because "line " fills columns 1 to 5 and columns count from 1. The
    // number is therefore the last thing in the line, and nothing but the break follows the closed
    // link.
    return "<FONT class=number>" + FormatLineNumber(n) + "</FONT> line <a href=\"" +
           OpenFileLink(path, n, 6) + "\"><FONT class=match>" + digits + "</FONT></a><br>";
}

// The body without the block that holds a file's lines (its opening and
// closing lines are the header's and footer's, tested with them).
Lines WithoutLinesBlock(Lines body) {
    const auto open = std::find_if(body.begin(), body.end(),
                                   [](const std::string& l) { return l.rfind("<pre", 0) == 0; });
    // A body without the block, such as one that holds just the failed extraction messages, comes
    // back as it is.
    if (open == body.end()) return body;
    // The closing line is looked for from the end, so the last one in the body is taken. A reverse
    // iterator's base() lies one past its element, hence the - 1 below.
    const auto close = std::find(body.rbegin(), body.rend(), "</pre>");
    EXPECT_NE(close, body.rend()) << "the block of the lines is closed";
    if (close == body.rend() || close.base() - 1 < open) return body;
    // The closing line has to go first: erasing from a vector invalidates the iterators from that
    // place on, so open, which lies before it, stays usable for the second erase.
    body.erase(close.base() - 1);
    body.erase(open);
    return body;
}

// Fits lines made by NumberedLines without a width. The match runs from column 6 to one past the
// last digit: for n = 12 the length is 5 + 2 = 7 and the match is 6 to 8, which covers columns 6
// and 7.
void AddNumberMatch(TFileData& file, int n) {
    const int32_t length = 5 + static_cast<int32_t>(std::to_string(n).size());
    file.Matches.Add(TMatch(n, length, 6, length + 1));
}

class RenderTest : public OutputTest {
protected:
    void SetUp() override {
        // The base creates Win, so it must run before any option of the window is set.
        OutputTest::SetUp();
        // Sections without header and footer, so the bodies are the lines.
        Win->Filenames = false;
    }

    // The bytes go to disk before the record is made, because the record is built from a file that
    // exists: the binary test relies on its class being set by then. The numbers in matchLines
    // must name lines that NumberedLines wrote, or the columns of the matches won't fit the text.
    std::unique_ptr<TFileData> TextFile(const std::string& name, const std::string& bytes,
                                        const std::vector<int>& matchLines = {}) {
        Files.Write(name, bytes);
        auto file = std::make_unique<TFileData>(Files.Path, name);
        for (const int n : matchLines)
            AddNumberMatch(*file, n);
        return file;
    }

    // Each call writes a new document, but what Host has recorded adds up over the calls of one
    // test. The return value of RenderFileLines leaves through result, since Render hands back the
    // body.
    Lines RenderFile(const TFileData& file, int kind, bool quiet = true, bool* result = nullptr) {
        return WithoutLinesBlock(Render([&] {
            const bool r = Win->RenderFileLines(file, kind, quiet);
            if (result) *result = r;
        }));
    }
};

TEST_F(RenderTest, MatchWindowsRunTogetherAndReadingStopsAfterTheLast) {
    const auto file = TextFile("f.txt", NumberedLines(30), {10, 13});
    Host.Window = 2;
    bool result = false;
    const Lines body = RenderFile(*file, ViewMatches, true, &result);
    const std::string& p = file->FullPath;
    EXPECT_EQ(body, (Lines{Context(8), Context(9), Matched(10, p), Context(11), Context(12),
                           Matched(13, p), Context(14), Context(15), "&nbsp;<br>"}));
    EXPECT_TRUE(result);
    EXPECT_EQ(Host.Pumps, 16) << "one pump per line read, and line 16 is the last read";
    EXPECT_EQ(Host.WholeSet, std::vector<bool>{false});
}

TEST_F(RenderTest, WindowZeroWritesMatchingLinesOnly) {
    const auto file = TextFile("f.txt", NumberedLines(20), {5, 9});
    const Lines body = RenderFile(*file, ViewMatches);
    EXPECT_EQ(body, (Lines{Matched(5, file->FullPath), Matched(9, file->FullPath)}));
    EXPECT_EQ(Host.Pumps, 10);
}

TEST_F(RenderTest, WholeFileMarksEveryMatchAndAnchorsInTheSingleFileView) {
    const auto file = TextFile("f.txt", NumberedLines(5), {2});
    // Two matches on line 4: "line 4" holds "in" at 2 and "4" at 6.
    file->Matches.Add(TMatch(4, 6, 2, 4));
    // End columns are one past the match: 2 to 4 is "in", 6 to 7 is "4".
    file->Matches.Add(TMatch(4, 6, 6, 7));
    const std::string& p = file->FullPath;
    // The title comes first because the anchors depend on it: whole file renders in the other
    // tests write none and expect plain matching lines.
    const Lines body = WithoutLinesBlock(Render([&] {
        Win->WriteTitle("Lintrove Search Results", "");
        Win->RenderFileLines(*file, ViewWholeFile, true);
    }));
    ASSERT_GE(body.size(), 5u);
    // The title puts lines of its own ahead of the section, so just the last five are compared.
    const Lines lines(body.end() - 5, body.end());
    EXPECT_EQ(lines,
              (Lines{Context(1),
                     "<a class=matchingline name=Line00002:>" +
                         Matched(2, p).substr(0, Matched(2, p).size() - 4) + "</a><br>",
                     Context(3),
                     "<a class=matchingline name=Line00004:><FONT class=number>00004:"
                     "</FONT> l<a href=\"" +
                         OpenFileLink(p, 4, 2) + "\"><FONT class=match>in</FONT></a>e <a href=\"" +
                         OpenFileLink(p, 4, 6) + "\"><FONT class=match>4</FONT></a></a><br>",
                     Context(5)}));
    EXPECT_EQ(Host.WholeSet, std::vector<bool>{true});
}

TEST_F(RenderTest, KindTwoTakesTheRecordedKind) {
    const auto file = TextFile("f.txt", NumberedLines(6), {3});
    Host.Whole = true;
    EXPECT_EQ(RenderFile(*file, ViewAsLast).size(), 6u);
    Host.Whole = false;
    // Host.Window is still 0 here, so the matches view comes down to the one matching line.
    EXPECT_EQ(RenderFile(*file, ViewAsLast), Lines{Matched(3, file->FullPath)});
    EXPECT_TRUE(Host.WholeSet.empty()) << "kind 2 records nothing";
    RenderFile(*file, ViewWholeFile);
    RenderFile(*file, ViewMatches);
    EXPECT_EQ(Host.WholeSet, (std::vector<bool>{true, false}));
}

TEST_F(RenderTest, StopEndsTheSectionWithTheAbortNote) {
    Win->Filenames = true;
    Win->Fancy = false;
    const auto file = TextFile("f.txt", NumberedLines(10));
    Host.AbortAfterPumps = 3; // Stop pressed while line 3 is handled
    bool result = true;
    const Lines body = RenderFile(*file, ViewWholeFile, true, &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(body, (Lines{"<b>", file->FullPath, "</b><br>", Context(1), Context(2), Context(3),
                           "** File loading aborted by user ** ", "", "<br>"}));
    EXPECT_EQ(Host.Busy, (std::vector<bool>{true, false}));
}

TEST_F(RenderTest, ProgressMovesEveryHundredLinesUnlessQuiet) {
    const auto file = TextFile("f.txt", NumberedLines(250, 99));
    RenderFile(*file, ViewWholeFile, false);
    // 100 lines of 99 characters: 9900 characters, shown in thousands.
    EXPECT_EQ(Host.Progress, (std::vector<int>{9, 19}));
    Host.Progress.clear();
    RenderFile(*file, ViewWholeFile, true);
    EXPECT_TRUE(Host.Progress.empty());
}

TEST_F(RenderTest, ADeletedOrChangedFileShowsTheChangedMessage) {
    Win->Filenames = true;
    Win->Fancy = false;
    auto file = TextFile("gone.txt", NumberedLines(3), {1});
    ASSERT_EQ(unlink(file->FullPath.c_str()), 0);
    bool result = false;
    const Lines expected = {"<b>",
                            file->FullPath,
                            "</b><br>",
                            "  This file has been changed or deleted since it was searched, so "
                            "it cannot be displayed.",
                            "",
                            "<br>"};
    EXPECT_EQ(RenderFile(*file, ViewMatches, true, &result), expected);
    EXPECT_TRUE(result);
    // No line was read, so no message was pumped.
    EXPECT_EQ(Host.Pumps, 0);

    auto changed = TextFile("changed.txt", NumberedLines(3), {1});
    const utimbuf times{1000000000, 1000000000}; // a date in 2001
    // The contents stay the same; a different modification time is enough for the file to count as
    // changed.
    ASSERT_EQ(utime(changed->FullPath.c_str(), &times), 0);
    const Lines body = RenderFile(*changed, ViewMatches);
    ASSERT_EQ(body.size(), 6u);
    EXPECT_EQ(body[3], expected[3]);
    // Two sections were rendered on the same host, and each one turned the busy cursor on and off
    // again, also when it had no lines to show.
    EXPECT_EQ(Host.Busy, (std::vector<bool>{true, false, true, false}));
}

TEST_F(RenderTest, AZipMemberIsReadFromItsExtractedCopyWhichIsThenDeleted) {
    Win->Filenames = true;
    Win->Fancy = false;
    // The record of a member points into the search's work folder, long emptied.
    auto member = TextFile("member.txt", NumberedLines(4), {2});
    ASSERT_EQ(unlink(member->FullPath.c_str()), 0);
    member->InZip = true;
    member->ZipName = "/arch/a.zip";
    std::string copy;
    Host.Extract = [&](const TFileData& file, std::string& path) {
        EXPECT_EQ(file.FileName, "member.txt");
        copy = Files.Write("extracted.txt", NumberedLines(4));
        path = copy;
        return true;
    };
    Host.Window = 1;
    const Lines body = RenderFile(*member, ViewMatches);
    EXPECT_EQ(body, (Lines{"<b>", "/arch/a.zip/member.txt", "</b><br>", Context(1),
                           Matched(2, member->FullPath), Context(3), "&nbsp;<br>", "", "<br>"}));
    EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the extracted copy is deleted";
}

TEST_F(RenderTest, AFailedExtractionShowsTheZipMessages) {
    auto member = TextFile("member.txt", NumberedLines(4), {2});
    member->InZip = true;
    member->ZipName = "/arch/a.zip";
    bool result = false;
    // Host.Extract is left unset, so the host answers false. The result is still true, unlike
    // after a stop.
    const Lines body = RenderFile(*member, ViewWholeFile, true, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(Host.Extractions, 1);
    EXPECT_EQ(body, (Lines{"  An error occured when extracting this file from the ZIP archive. ",
                           "  It could be because it is in a folder within the ZIP. Lintrove "
                           "cannot currently extract from ZIPs with folders."}));
    EXPECT_EQ(Host.Busy, (std::vector<bool>{true, false}));
}

TEST_F(RenderTest, FileContentsOffGivesHeaderAndFooterOnly) {
    Win->Filenames = true;
    Win->ShowFileContents = false;
    const auto file = TextFile("f.txt", NumberedLines(5), {2});
    const Lines body = RenderFile(*file, ViewWholeFile);
    EXPECT_EQ(body.size(), 7u);
    EXPECT_EQ(body[1], file->FullPath);
    EXPECT_EQ(body[6], "</TD></TR></TABLE>&nbsp;");
}

TEST_F(RenderTest, AwkwardContentsGiveAWellFormedSection) {
    // NUL bytes inside lines, bytes that are not UTF-8, a line of 5000
    // characters that the reader hands over in pieces of 4095, CR LF ends.
    std::string bytes = std::string("be\0fore\n", 8) + "caf\xe9 \xc3\x28 \xff\r\n" +
                        std::string(5000, 'w') + "\n" + "last";
    auto file = TextFile("awkward.txt", bytes);
    file->FileClass = FileClassText; // the record would call it binary (long first line)
    file->Matches.Add(TMatch(3, 4095, 4000, 4003));
    file->Matches.Add(TMatch(4, 905, 2, 3));
    const Lines body = RenderFile(*file, ViewWholeFile);
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[0].find('\0'), std::string::npos);
    EXPECT_EQ(body[0].rfind("00001: be", 0), 0u) << body[0];
    EXPECT_EQ(body[1], "00002: caf\xe9 \xc3\x28 \xff<br>");
    const std::string link = OpenFileLink(file->FullPath, 3, 4000);
    // The match covers columns 4000 to 4002: 3999 characters stand before it and 4095 - 4002 = 93
    // after it.
    EXPECT_EQ(body[2], "<FONT class=number>00003:</FONT> " + std::string(3999, 'w') + "<a href=\"" +
                           link + "\"><FONT class=match>www</FONT></a>" + std::string(93, 'w') +
                           "<br>");
    EXPECT_EQ(body[3], "<FONT class=number>00004:</FONT> w<a href=\"" +
                           OpenFileLink(file->FullPath, 4, 2) +
                           "\"><FONT class=match>w</FONT></a>" + std::string(903, 'w') + "<br>");
    EXPECT_EQ(body[4], "00005: last<br>");
}

TEST_F(RenderTest, ABinaryFileShowsItsChunks) {
    std::string bytes(2050, 'b');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[2] = '\0';
    // Offset 1025 is the first byte of the second chunk, which the match below marks at column 1;
    // 2050 bytes make two chunks of 1025.
    bytes[1025] = 'c';
    auto file = TextFile("bin.dat", bytes);
    ASSERT_EQ(file->FileClass, FileClassBinary);
    file->Matches.Add(TMatch(2, 1025, 1, 2));
    const Lines body = RenderFile(*file, ViewWholeFile);
    ASSERT_EQ(body.size(), 2u);
    // The NUL is dropped and the chunk is shown cut short: "MZ" and 998 letters make 1000
    // characters.
    EXPECT_EQ(body[0], "00001: MZ" + std::string(998, 'b') + "<br>");
    EXPECT_EQ(body[1].rfind("<FONT class=number>00002:</FONT> <a href=", 0), 0u);
}

TEST_F(RenderTest, AnEmptyFileHasAnEmptySection) {
    const auto file = TextFile("empty.txt", "");
    EXPECT_EQ(RenderFile(*file, ViewWholeFile), Lines{});
    // With no line read, the matches view writes no separator either.
    EXPECT_EQ(RenderFile(*file, ViewMatches), Lines{});
}

} // namespace
} // namespace lintrove::testing
