// ExportTest.cpp - the row texts, the Save As writers and the printed list.
#include "output/Export.h"
#include "model/FileData.h"
#include "model/FileList.h"
#include "output/RowTexts.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

namespace {

// A reader of standard CSV (RFC 4180): quoted fields may hold commas, line
// breaks and doubled quotes; records end with CR LF. It is deliberately
// strict, as a spreadsheet's importer is: any quote that does not follow
// the rules makes the whole text unreadable.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& records) {
    records.clear();
    std::vector<std::string> record;
    std::string field;
    // quoted says whether the reader is inside quotes now; wasQuoted remembers that the current
    // field had a quoted part, and is cleared only at a comma or a record end. Without the second
    // flag, text or another quote after a closing quote would pass unnoticed.
    bool quoted = false, wasQuoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a pair of quotes stands for one: "a""b" reads as a"b. Both
                // characters are consumed together, or the second would be taken for the closing
                // quote.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                quoted = false;
                ++i;
                continue;
            }
            // Commas, CR and LF inside quotes are plain field text, so a file name with a line
            // break stays in one record.
            field += c;
            ++i;
            continue;
        }
        if (c == '"') {
            if (!field.empty() || wasQuoted) return false; // a quote inside a bare field
            quoted = wasQuoted = true;
            ++i;
        } else if (c == ',') {
            record.push_back(field);
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == '\r') {
            // Outside quotes a CR counts only as the first half of CR LF; a lone CR, or one at the
            // very end of the text, fails the parse.
            if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
            record.push_back(field);
            records.push_back(record);
            record.clear();
            field.clear();
            wasQuoted = false;
            i += 2;
        } else {
            // A lone LF outside quotes also lands in this branch and is kept as field text, so a
            // writer that ended its rows with LF would give too few records and fail the size
            // checks in the tests.
            if (wasQuoted) return false; // text after a closing quote
            field += c;
            ++i;
        }
    }
    // The last record must be closed by CR LF too: anything left in record or field means the text
    // broke off in mid-row. An empty text parses as zero records.
    return !quoted && record.empty() && field.empty();
}

// The arguments are the cells that the tests vary; kind, type and date are fixed. Matches and size
// are passed as text, since a row holds the cells ready for output.
TRowTexts Row(std::string name, std::string folder = "/home/ann/docs", std::string matches = "3",
              std::string size = "12345") {
    return {std::move(name),      "T",
            "Text Document",      std::move(folder),
            std::move(matches),   std::move(size),
            "21/12/2026 09:05:04"};
}

class ExportTest : public ::testing::Test {
protected:
    // Fixes the day-first date format before each test, so the expected 21/12/2026 does not depend
    // on the locale of the machine.
    void SetUp() override { InitDateFormats("en_GB"); }
    TestFolder Files;
};

} // namespace

TEST_F(ExportTest, RowTextsOfTextBinaryUnreadableAndZipMember) {
    const std::string text = Files.Write("report.txt", "one\ntwo\n");
    // The explicit length makes the string exactly these three control bytes, which is enough for
    // the file to count as binary.
    const std::string binary = Files.Write("image.bin", std::string("\x01\x02\x03", 3));
    TFileData t(Files.Path, "report.txt");
    // TMatch takes the line number, the line's length, the first column counted from 1 and the
    // column after the last, so 1 and 2 mark one character. Only the number of records matters
    // here: two give "2".
    t.Matches.Add(TMatch(1, 3, 1, 2));
    t.Matches.Add(TMatch(2, 3, 2, 3));
    t.TypeName = "Text Document";
    t.DateTime = EncodeDate(2026, 12, 21) + EncodeTime(9, 5, 4);
    const TRowTexts row = RowTexts(t);
    // The size 8 is that of the file on disk: two lines of three letters and a line end each.
    EXPECT_EQ(row, (TRowTexts{"report.txt", "T", "Text Document", Files.Path, "2", "8",
                              "21/12/2026 09:05:04"}));

    TFileData b(Files.Path, "image.bin");
    b.DateTime = EncodeDate(2026, 12, 21);
    EXPECT_EQ(RowTexts(b).TextOrBinary, "B");
    EXPECT_EQ(RowTexts(b).DateTime, "21/12/2026") << "no time at exactly midnight";

    TFileData missing(Files.Path, "gone.txt");
    EXPECT_EQ(RowTexts(missing).TextOrBinary, "B") << "an unreadable file counts as binary";

    TFileData member(Files.Path, "inner.txt");
    // For an archive member the folder column shows the archive's own path instead of the folder
    // given to the constructor.
    member.InZip = true;
    member.ZipName = "/home/ann/archive.zip";
    EXPECT_EQ(RowTexts(member).Folder, "/home/ann/archive.zip");

    TFileList list;
    list.Add(std::make_unique<TFileData>(Files.Path, "report.txt"));
    list.Add(std::make_unique<TFileData>(Files.Path, "image.bin"));
    // Rows come out in the order of the list, one for each file.
    const auto rows = RowTextsOf(list);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "report.txt");
    EXPECT_EQ(rows[1].Name, "image.bin");
}

TEST_F(ExportTest, RowTextsShowMatchCountsPastThirtyTwoBitsWhole) {
    // The first count fits 32 bits only without a sign; the second, 4294967297, would shrink to 1
    // if it were cut to 32 bits.
    for (const int64_t count : {int64_t{3000000000}, (int64_t{1} << 32) + 1}) {
        TFileData t(Files.Path, "big.txt");
        // AddCounted raises the count in one call, so the test need not build three billion match
        // records.
        t.Matches.CountOnly();
        t.Matches.AddCounted(count);
        EXPECT_EQ(RowTexts(t).Matches, std::to_string(count));
    }
}

TEST_F(ExportTest, SaveKindFollowsTheExtensionInAnyCase) {
    // Only the last extension of the last path part decides: archive.tar.txt is plain text, while
    // the dot in /tmp/dir.csv/name belongs to a folder. The match is exact apart from case, so
    // .html is not taken for .htm.
    const struct {
        const char* name;
        TSaveKind kind;
    } cases[] = {
        {"/tmp/a.par", TSaveKind::Parameters},
        {"/tmp/A.PAR", TSaveKind::Parameters},
        {"results.csv", TSaveKind::FileList},
        {"x/results.Csv", TSaveKind::FileList},
        {"out.htm", TSaveKind::Html},
        {"out.HTM", TSaveKind::Html},
        {"out.txt", TSaveKind::PlainText},
        {"out.TXT", TSaveKind::PlainText},
        {"results.doc", TSaveKind::Nothing},
        {"out.html", TSaveKind::Nothing},
        {"noext", TSaveKind::Nothing},
        {"/tmp/dir.csv/name", TSaveKind::Nothing},
        {"archive.tar.txt", TSaveKind::PlainText},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveKindOf(c.name), c.kind) << c.name;
}

TEST_F(ExportTest, ANameWithoutExtensionGetsTheChosenType) {
    // The second argument is the position of the chosen type, counted from 0: par, csv, htm, txt.
    // A position outside that range, such as 7, leaves the name as it is.
    EXPECT_EQ(WithDefaultExtension("/tmp/results", 1), "/tmp/results.csv");
    EXPECT_EQ(WithDefaultExtension("/tmp/results", 0), "/tmp/results.par");
    EXPECT_EQ(WithDefaultExtension("/tmp/results", 2), "/tmp/results.htm");
    EXPECT_EQ(WithDefaultExtension("/tmp/results", 3), "/tmp/results.txt");
    // An extension that is already there stays, even one that SaveKindOf answers with Nothing.
    EXPECT_EQ(WithDefaultExtension("/tmp/results.doc", 1), "/tmp/results.doc");
    // The dot in the folder v1.2 must not count as an extension of the file, or the name would
    // stay without one.
    EXPECT_EQ(WithDefaultExtension("/tmp/v1.2/results", 1), "/tmp/v1.2/results.csv");
    EXPECT_EQ(WithDefaultExtension("/tmp/results", 7), "/tmp/results");
}

TEST_F(ExportTest, CsvOfAnEmptyListIsTheHeaderAlone) {
    const std::string path = Files / "results.csv";
    ASSERT_TRUE(SaveCsv(path, {}));
    EXPECT_EQ(ReadBytes(path), "Filename,T/B,File type,Folder,Matches,Size,Date\r\n");
}

TEST_F(ExportTest, CsvQuotesTextsAndLeavesNumbersBare) {
    const std::string path = Files / "results.csv";
    Files.Write("results.csv", std::string(5000, 'x')); // an existing file is emptied first
    // Matches and Size are the two bare columns; the other five are quoted even where the text,
    // like T, does not need it. The second row shows that a zero size is written as 0 and not left
    // empty.
    ASSERT_TRUE(SaveCsv(path, {Row("report.txt"), Row("b.txt", "/srv", "10", "0")}));
    EXPECT_EQ(ReadBytes(path), "Filename,T/B,File type,Folder,Matches,Size,Date\r\n"
                               "\"report.txt\",\"T\",\"Text Document\",\"/home/ann/docs\",3,"
                               "12345,\"21/12/2026 09:05:04\"\r\n"
                               "\"b.txt\",\"T\",\"Text Document\",\"/srv\",10,0,"
                               "\"21/12/2026 09:05:04\"\r\n");
}

// Names that broke rows when a quote inside a field was written as it was.
TEST_F(ExportTest, CsvDoubleQuoteInAFileNameIsDoubled) {
    // The rows cover a quote within a name, commas and quotes in a folder, a name that is nothing
    // but a quote, and a line feed in a name. The plain last row shows that none of them spoils
    // what follows.
    const std::vector<TRowTexts> rows = {Row("say \"hi\".txt"),
                                         Row("a,b.txt", "/d/with \"quotes\", and commas"),
                                         Row("\"", "/"), Row("line\nbreak.txt"), Row("plain.txt")};
    const std::string text = CsvText(rows);
    // This checks the raw bytes as well, since the round trip below would not show how the quote
    // was written.
    EXPECT_NE(text.find("\"say \"\"hi\"\".txt\""), std::string::npos);

    std::vector<std::vector<std::string>> records;
    // Reading the text back proves that each cell survives whole; a parse failure must end the
    // test before the records are indexed.
    ASSERT_TRUE(ParseCsv(text, records)) << text;
    ASSERT_EQ(records.size(), rows.size() + 1);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Filename", "T/B", "File type", "Folder",
                                                    "Matches", "Size", "Date"}));
    // Record 0 is the header, so row i is found in record i + 1.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TRowTexts& r = rows[i];
        EXPECT_EQ(records[i + 1],
                  (std::vector<std::string>{r.Name, r.TextOrBinary, r.Type, r.Folder, r.Matches,
                                            r.Size, r.DateTime}))
            << "row " << i;
    }
}

// A saved list opened in a spreadsheet: a file, type or folder name that
// begins with a formula sign was run as a formula.
TEST_F(ExportTest, CsvCellsThatASpreadsheetWouldRunGetALeadingQuote) {
    // The apostrophe is added for a cell that begins with =, +, - or @. The last case has the same
    // kind of signs further on in the text, where they are harmless, and its cells stay unchanged.
    const struct {
        TRowTexts Row;
        const char* Name;
        const char* Folder;
    } cases[] = {
        {Row("=cmd|' /C calc'!A0.txt", "/tmp"), "'=cmd|' /C calc'!A0.txt", "/tmp"},
        {Row("+1.txt", "-rf"), "'+1.txt", "'-rf"},
        {Row("@SUM(A1).txt", "@home"), "'@SUM(A1).txt", "'@home"},
        {Row("a=b.txt", "/x-y"), "a=b.txt", "/x-y"},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> records;
        // The cells are compared after parsing, so the apostrophe is proved to be part of the
        // value and not of the quoting.
        ASSERT_TRUE(ParseCsv(CsvText({c.Row}), records));
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1][0], c.Name);
        // Folder is the fourth column, index 3.
        EXPECT_EQ(records[1][3], c.Folder);
    }
}

TEST_F(ExportTest, CsvToAStreamIsExactlyTheFile) {
    const std::vector<TRowTexts> rows = {Row("a.txt"), Row("b \"c\".txt")};
    std::ostringstream out;
    ASSERT_TRUE(WriteCsv(out, rows));
    const std::string path = Files / "same.csv";
    ASSERT_TRUE(SaveCsv(path, rows));
    EXPECT_EQ(out.str(), ReadBytes(path));

    std::ostringstream broken;
    // The stream is already bad before the first write, so WriteCsv must answer from the state of
    // the stream and not from having run to its end.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(WriteCsv(broken, rows));
}

TEST_F(ExportTest, WritesThatCannotSucceedReportFailure) {
    // A missing parent folder is not created on the way; the save simply fails.
    EXPECT_FALSE(SaveCsv(Files / "no-such-folder/results.csv", {Row("a")}));
    EXPECT_FALSE(SavePlainText(Files / "no-such-folder/results.txt", "x"));
    ::mkdir((Files / "adir").c_str(), 0700);
    EXPECT_FALSE(SaveCsv(Files / "adir", {}));
    const std::string fifo = Files / "pipe.csv";
    // Opening a FIFO for writing blocks until a reader appears, and there is none here, so a plain
    // open would hang the whole test run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(SaveCsv(fifo, {})) << "a FIFO is refused, never waited on";
    EXPECT_FALSE(WriteWholeFile("", "x"));

    // A disk that fills up during the write.
    const std::string full = Files / "full.csv";
    // A row takes 98 bytes, so 200 of them make about 19,600, far above the limit of 1000 set
    // below.
    const std::vector<TRowTexts> many(200, Row("a-rather-long-file-name.txt"));
    // The callback turns the answer of SaveCsv into a number: 0 means that it returned false
    // although the file could be opened.
    const int code =
        lintrove::testing::RunWithFileSizeLimit(1000, [&] { return SaveCsv(full, many) ? 1 : 0; });
    EXPECT_EQ(code, 0) << "a short write is a failure";
}

TEST_F(ExportTest, PlainTextEndsEveryLineWithCrLf) {
    // A CR LF is added at the end in every case, so a text that already ends with a line feed gets
    // an empty last line. The three-byte paragraph and line separators become line ends as well,
    // while the dash in the last case, which shares their first two bytes, must stay.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "\r\n"},
        {"one line", "one line\r\n"},
        {"a\nb\n", "a\r\nb\r\n\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"para\xE2\x80\xA9next\xE2\x80\xA8line", "para\r\nnext\r\nline\r\n"},
        {"caf\xC3\xA9 \xE2\x80\x94 ok", "caf\xC3\xA9 \xE2\x80\x94 ok\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainTextExport(c.in), c.out) << c.in;

    const std::string path = Files / "view.txt";
    ASSERT_TRUE(SavePlainText(path, "Lintrove\nresults"));
    EXPECT_EQ(ReadBytes(path), "Lintrove\r\nresults\r\n");
}

TEST_F(ExportTest, TruncateWithEllipsisKeepsShortTextsWhole) {
    // The limit counts bytes and includes the dots: 21 bytes with a limit of 20 keep 17 and gain
    // three. With a limit of 3 or less only dots are left, as many as fit.
    const struct {
        std::string in;
        std::size_t n;
        std::string out;
    } cases[] = {
        {"", 20, ""},
        {"exactly-twenty-chars", 20, "exactly-twenty-chars"},
        {"twenty-one-characters", 20, "twenty-one-charac..."},
        {"abcdefghijklmnopqrstuvwxy", 20, "abcdefghijklmnopq..."},
        {"abcd", 3, "..."},
        {"abcdef", 4, "a..."},
        {"abcdef", 2, ".."},
        // "é" is two bytes; the cut at 17 would split the second one.
        {"abcdefghijklmnop\xC3\xA9xyz", 20, "abcdefghijklmnop..."},
        {"abcdefghijklmno\xC3\xA9xyzw", 20, "abcdefghijklmno\xC3\xA9..."},
    };
    for (const auto& c : cases) {
        const std::string out = TruncateWithEllipsis(c.in, c.n);
        EXPECT_EQ(out, c.out) << c.in << " / " << c.n;
        // The bound works out to n in each case. A result may be shorter: where the cut would
        // split a character the whole character goes, giving 16 + 3 = 19 bytes.
        EXPECT_LE(out.size(), std::max(c.n, c.in.size() <= c.n ? c.in.size() : 0)) << c.in;
    }
}

TEST_F(ExportTest, PrintedRowHasTheFixedColumns) {
    TRowTexts row{"abcdefghijklmnopqrstuvwxy",
                  "T",
                  "Text Document",
                  "/home/ann/a/folder/name/that/is/longer/than/forty",
                  "3",
                  "12345",
                  "21/12/2026 09:05:04"};
    const std::string line = PrintedListRow(row);
    char expected[256];
    // The widths are minimums, so printf pads but does not cut; name and folder are passed already
    // shortened to 20 and 40. The 19 characters of the date overrun their column of 17, which does
    // no harm at the end of a line.
    std::snprintf(expected, sizeof expected, "%-20s %-1s %-25s %-40s %10s %9s   %-17s",
                  "abcdefghijklmnopq...", "T", "Text Document",
                  "/home/ann/a/folder/name/that/is/longe...", "3", "12345", "21/12/2026 09:05:04");
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.substr(0, 21), "abcdefghijklmnopq... ") << "17 characters and the dots";

    // Short texts are padded: name and type on the right, numbers on the left.
    const std::string small = PrintedListRow({"a", "B", "", "/", "12", "0", "01/01/2020"});
    std::snprintf(expected, sizeof expected, "%-20s %-1s %-25s %-40s %10s %9s   %-17s", "a", "B",
                  "", "/", "12", "0", "01/01/2020");
    EXPECT_EQ(small, expected);
    // Numbers and dates are never cut.
    const std::string wide =
        PrintedListRow({"a", "B", "", "/", "123456789012", "12345678901", "a date longer than 17"});
    // The twelve digits overrun a column of ten and push the rest to the right: a ragged line is
    // accepted, a wrong number is not.
    EXPECT_NE(wide.find(" 123456789012 12345678901   a date longer than 17"), std::string::npos);
}

TEST_F(ExportTest, PrintedListHasABlankAfterEveryFifthRow) {
    // The blank follows the fifth row even when it is the last one, so 5 rows give one blank and
    // 15 give three.
    const struct {
        int rows;
        std::vector<int> blanksAfter;
    } cases[] = {{0, {}}, {4, {}}, {5, {5}}, {12, {5, 10}}, {15, {5, 10, 15}}};
    for (const auto& c : cases) {
        std::vector<TRowTexts> rows;
        for (int i = 1; i <= c.rows; ++i)
            rows.push_back(Row("f" + std::to_string(i) + ".txt"));
        const auto lines = PrintedListLines("Searched for \"x\" in /home: 12 files", rows);
        // The four heading lines are there even with no rows; the assertion guards the indexing
        // that follows.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "Lintrove search results");
        EXPECT_EQ(lines[1], " ");
        EXPECT_EQ(lines[2], "Searched for \"x\" in /home: 12 files");
        EXPECT_EQ(lines[3], " ");
        std::vector<int> blanks;
        int row = 0;
        for (std::size_t i = 4; i < lines.size(); ++i) {
            // A separator is a line of one space, not an empty line. Each one is noted with the
            // number of rows seen before it, so 12 rows give 5 and 10.
            if (lines[i] == " ") {
                blanks.push_back(row);
            } else {
                ++row;
                EXPECT_EQ(lines[i], PrintedListRow(rows[static_cast<std::size_t>(row - 1)]));
            }
        }
        // Without this count, rows missing from the end could go unnoticed when no separator is
        // due after them.
        EXPECT_EQ(row, c.rows);
        EXPECT_EQ(blanks, c.blanksAfter) << c.rows << " rows";
    }
}
