// OpenFileTest.cpp - reading text files by lines and other files by chunks,
// writing lines with CR LF.
#include "text/OpenFile.h"

#include "model/FileData.h"
#include "platform/files/FileProbe.h"

#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include "platform/files/Paths.h"
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

namespace {

// Every line ReadLine gives for a file written with bytes, read with the
// class and last-byte flag its record would get. throughProbe: the record
// is made as a search makes it, with its probe kept, and the file is read on
// from the probe's descriptor.
std::vector<std::string> ReadAll(const std::string& path, bool throughProbe = false) {
    std::optional<TProbeKeeper> keeper;
    if (throughProbe) keeper.emplace();
    const TFileData record(DirName(path), BaseName(path));
    TKeptFile* kept = KeptProbe(record.FullPath);
    EXPECT_EQ(kept != nullptr, throughProbe);
    TOpenFile file(record.FullPath, record.EndsWithLineFeed, record.FileClass, kept);
    if (throughProbe && record.FileClass == FileClassText) {
        EXPECT_EQ(KeptProbe(record.FullPath), nullptr) << "the descriptor is handed over";
    }
    std::vector<std::string> lines;
    std::string line;
    for (int guard = 0; guard < 100000; ++guard) {
        const int32_t length = file.ReadLine(line);
        if (length == TOpenFile::EndOfFile) break;
        EXPECT_EQ(length, static_cast<int32_t>(line.size()));
        lines.push_back(line);
    }
    EXPECT_EQ(file.ReadLine(line), TOpenFile::EndOfFile) << "the end is sticky";
    return lines;
}

} // namespace

TEST(OpenFile, ReadsTheLinesOfTextFiles) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string bytes;
        V lines;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", V{"a", "b"}},
        {"lf-no-final", "a\nb", V{"a", "b"}},
        {"final-lf", "a\nb\n", V{"a", "b"}},
        {"empty-lines", "\n\nc\n", V{"", "", "c"}},
        {"lone-cr-stays", "a\rb\nc\n", V{"a\rb", "c"}},
        {"ctrl-z-after-lf", "a\n\x1a", V{"a"}},
        {"ctrl-z-ends",
         "a\n\x1a"
         "b\n",
         V{"a"}},
        {"ctrl-z-no-lf", "a\nbc\x1a", V{"a", "bc"}},
        {"nul-cuts-line", std::string("ab\ncd\0ef\ng\n", 11), V{"ab", "cd", "g"}},
        // The read that meets the end delivered the NUL: an empty line.
        {"last-line-begins-with-nul", std::string("a\n\0b", 4), V{"a", ""}},
        {"last-line-is-nul", std::string("a\n\0", 3), V{"a", ""}},
        {"text-before-ctrl-z-then-lf", "a\nb\x1a\n", V{"a", "b"}},
        {"utf8-and-8bit", "caf\xc3\xa9\n\xe9t\xe9\n", V{"caf\xc3\xa9", "\xe9t\xe9"}},
    };
    TestFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        ASSERT_EQ(TFileData(dir.Path, c.name).FileClass, FileClassText) << c.name;
        EXPECT_EQ(ReadAll(path), c.lines) << c.name;
        EXPECT_EQ(ReadAll(path, true), c.lines) << c.name << ", through the probe";
    }
}

// A file larger than the probe's block read on from its descriptor gives
// the lines it gives opened by name: a CR LF pair, a long line and a
// Ctrl-Z each placed across the end of the block.
TEST(OpenFile, ReadingOnFromTheProbeGivesTheSameLines) {
    TestFolder dir;
    const std::size_t block = TProbeKeeper::BlockSize;
    const std::string lead = "text\n";
    const auto upTo = [&](std::size_t at) { return lead + std::string(at - lead.size(), 'x'); };
    const std::string files[] = {
        upTo(block - 1) + "\r\nnext\n",
        upTo(block - 1) + "\rnext\n",
        upTo(block - 3000) + std::string(6000, 'y') + "\nend",
        upTo(block) + "\x1a"
                      "after\n",
        upTo(block - 1) + "\x1a"
                          "after\n",
        upTo(3 * block + 17) + "\n" + std::string(200, 'z') + "\r\n",
    };
    int index = 0;
    for (const std::string& bytes : files) {
        const std::string path = dir.Write("big" + std::to_string(index++), bytes);
        const auto byName = ReadAll(path);
        EXPECT_GT(byName.size(), 2u);
        EXPECT_EQ(ReadAll(path, true), byName) << path;
    }
}

// Between the probe and the search another file takes the name: the search
// reads the file that was probed, as its record describes it.
TEST(OpenFile, ReadsTheFileItsProbeSaw) {
    TestFolder dir;
    const std::string path = dir.Write("swapped", "probed\nlines\n");
    const std::string other = dir.Write("other", "another\nfile\nentirely\n");
    TProbeKeeper keeper;
    const TFileData record(dir.Path, "swapped");
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    TOpenFile file(record.FullPath, record.EndsWithLineFeed, record.FileClass,
                   KeptProbe(record.FullPath));
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line) != TOpenFile::EndOfFile)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"probed", "lines"}));
}

TEST(OpenFile, LongTextLinesComeInPiecesOf4095) {
    TestFolder dir;
    struct Case {
        std::size_t length;
        std::vector<std::size_t> pieces;
    } cases[] = {
        {5000, {4095, 905}},
        {4094, {4094}},
        {4095, {4095, 0}}, // the LF comes alone: an empty line
        {8190, {4095, 4095, 0}},
    };
    for (const auto& c : cases) {
        // A short first line makes the file text; the long line follows.
        const std::string path = dir.Write("long", "a\n" + std::string(c.length, 'y') + "\nz\n");
        const auto lines = ReadAll(path);
        EXPECT_EQ(ReadAll(path, true), lines) << c.length << ", through the probe";
        ASSERT_EQ(lines.size(), c.pieces.size() + 2) << c.length;
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(lines[i + 1].size(), c.pieces[i]) << c.length << " piece " << i;
        EXPECT_EQ(lines.back(), "z");
    }
}

TEST(OpenFile, ReadsOtherFilesInChunksOfPrintableBytes) {
    using V = std::vector<std::string>;
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));
    std::string printable;
    for (int b = 32; b < 128; ++b)
        printable.push_back(static_cast<char>(b));
    for (int b = 192; b < 256; ++b)
        printable.push_back(static_cast<char>(b));

    struct Case {
        const char* name;
        std::string bytes;
        V lines;
    } cases[] = {
        {"mz", std::string("MZ\0\0PE", 6), V{"MZPE"}},
        {"all-bytes", allBytes, V{printable}},
        {"control-only", std::string("\0\1\2\3", 4), V{""}},
        {"2050", std::string(2050, 'q'), V{std::string(1025, 'q'), std::string(1025, 'q')}},
        {"2051", std::string(2051, 'q'),
         V{std::string(1025, 'q'), std::string(1025, 'q'), std::string("q")}},
        {"no-line-end", "abc", V{"abc"}},
        {"empty", "", V{}},
    };
    TestFolder dir;
    for (const auto& c : cases) {
        const std::string path = dir.Write(c.name, c.bytes);
        ASSERT_EQ(TFileData(dir.Path, c.name).FileClass, FileClassBinary) << c.name;
        EXPECT_EQ(ReadAll(path), c.lines) << c.name;
    }
}

TEST(OpenFile, ChunksFollowTheFileNotTheBlock) {
    // More than one internal block: every chunk still holds 1025 bytes of
    // the file, so chunk n starts at byte (n - 1) * 1025.
    std::string bytes;
    for (int i = 0; i < 1025 * 70 + 17; ++i)
        bytes.push_back(static_cast<char>('A' + i % 26));
    TestFolder dir;
    const auto lines = ReadAll(dir.Write("big.bin", std::string(1, '\0') + bytes));
    ASSERT_EQ(lines.size(), 71u);
    std::string joined;
    for (const auto& l : lines)
        joined += l;
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(lines[1].substr(0, 3), bytes.substr(1024, 3));
}

TEST(OpenFile, AFileThatCannotBeOpenedHasNoLines) {
    TestFolder dir;
    for (uint8_t cls : {0, 1, 2}) {
        TOpenFile file(dir / "missing", false, cls);
        EXPECT_FALSE(file.IsOpen());
        std::string line = "old";
        EXPECT_EQ(file.ReadLine(line), TOpenFile::EndOfFile);
        EXPECT_EQ(line, "");
        EXPECT_FALSE(file.WriteLine("x"));
    }
    // A folder or a FIFO in a file's place is not read (and never blocks).
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    for (const std::string& path : {dir.Path, dir / "fifo"})
        for (uint8_t cls : {1, 2})
            EXPECT_FALSE(TOpenFile(path, false, cls).IsOpen()) << path;
}

TEST(OpenFile, WritesEveryLineWithCrLf) {
    TestFolder dir;
    const std::string path = dir / "out.txt";
    {
        TOpenFile file(path);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.WriteLine("first"));
        EXPECT_TRUE(file.WriteLine(""));
        EXPECT_TRUE(file.WriteLine("two\nparts"));
        EXPECT_TRUE(file.Close());
        EXPECT_TRUE(file.Close()) << "a second close does nothing";
    }
    EXPECT_EQ(ReadBytes(path), "first\r\n\r\ntwo\r\nparts\r\n");
    // Writing empties an existing file.
    { TOpenFile again(path); }
    std::ifstream in2(path, std::ios::binary);
    EXPECT_EQ(in2.peek(), EOF);
}

TEST(OpenFile, UnreadableFileHasNoLines) {
    TestFolder dir;
    const std::string path = dir.Write("secret.txt", "x\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    lintrove::testing::UnprivilegedScope scope(dir.Path);
    if (!scope.Usable()) GTEST_SKIP() << "cannot drop privileges";
    for (uint8_t cls : {1, 2}) {
        TOpenFile file(path, true, cls);
        EXPECT_FALSE(file.IsOpen());
        std::string line;
        EXPECT_EQ(file.ReadLine(line), TOpenFile::EndOfFile);
    }
}
