// WriterTest.cpp - writing through libtln32: the bytes that reach the file,
// new files' permissions, and write failures reported for real (a full
// device, a file size limit, a pipe whose reader is gone).
#include "tln32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lintrove::testing::TestFolder;
using tlntest::ReadBytes;
using tlntest::RunInChild;
using tlntest::WriteBytes;

struct TWriteCase {
    const char* Name;
    const char* Existing; // content before the open, nullptr for no file
    const char* Mode;
    std::vector<std::string> Strings;
    std::string Expected;
};

void PrintTo(const TWriteCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string CrLfLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    return lines;
}

std::vector<TWriteCase> WriteCases() {
    std::vector<std::string> manyLines;
    for (int i = 0; i < 3000; ++i)
        manyLines.push_back("line " + std::to_string(i) + "\n");
    return {
        {"LineFeedBecomesCrLf", nullptr, "w", {"x\n"}, "x\r\n"},
        {"BinaryKeepsLineFeed", nullptr, "wb", {"x\n"}, "x\n"},
        {"PiecesJoin", nullptr, "wt", {"a", "b\n\n", "", "c"}, "ab\r\n\r\nc"},
        {"CrBeforeLineFeedIsKept", nullptr, "w", {"\r\n"}, "\r\r\n"},
        {"NothingWrittenGivesAnEmptyFile", nullptr, "w", {}, ""},
        {"ManyLinesCrossTheBuffer", nullptr, "w", manyLines, CrLfLines(3000)},
        {"CrLfSplitAtTheBufferBoundary",
         nullptr,
         "w",
         {std::string(4095, 'y') + "\n" + "z\n"},
         std::string(4095, 'y') + "\r\nz\r\n"},
        {"LongStringInOnePut", nullptr, "wb", {std::string(10000, 'q')}, std::string(10000, 'q')},
        {"WriteEmptiesAnExistingFile", "old content\r\n", "w", {"n\n"}, "n\r\n"},
        {"AppendKeepsTheContent", "old\r\n", "a", {"new\n"}, "old\r\nnew\r\n"},
        {"AppendCreatesTheFile", nullptr, "ab", {"new\n"}, "new\n"},
        {"ExclusiveCreatesANewFile", nullptr, "wx", {"x\n"}, "x\r\n"},
    };
}

class WriteTable : public ::testing::TestWithParam<TWriteCase> {};

TEST_P(WriteTable, FileGetsTheExpectedBytes) {
    const TWriteCase& c = GetParam();
    TestFolder folder;
    const std::string path = folder / "out.txt";
    if (c.Existing != nullptr) WriteBytes(path, c.Existing);
    int32_t handle = TlnOpen(path.c_str(), c.Mode);
    ASSERT_NE(handle, 0);
    for (const std::string& text : c.Strings)
        EXPECT_EQ(TlnPuts(text.c_str(), handle), 0);
    EXPECT_EQ(TlnClose(handle), 0);
    EXPECT_EQ(ReadBytes(path), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, WriteTable, ::testing::ValuesIn(WriteCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

// Lines written in text mode read back as the same lines.
TEST(WriteRoundTrip, LinesComeBackAsWritten) {
    TestFolder folder;
    const std::string path = folder / "round.txt";
    std::mt19937 random(7);
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i) {
        std::string line(random() % (i % 50 == 0 ? 9000 : 120), ' ');
        for (char& c : line)
            c = static_cast<char>('!' + random() % 90);
        lines.push_back(line);
    }
    int32_t out = TlnOpen(path.c_str(), "w");
    ASSERT_NE(out, 0);
    for (const std::string& line : lines) {
        ASSERT_EQ(TlnPuts(line.c_str(), out), 0);
        ASSERT_EQ(TlnPuts("\n", out), 0);
    }
    ASSERT_EQ(TlnClose(out), 0);

    int32_t in = TlnOpen(path.c_str(), "r");
    ASSERT_NE(in, 0);
    std::vector<char> buffer(10000);
    for (const std::string& line : lines) {
        char* end = TlnGets(buffer.data(), static_cast<int32_t>(buffer.size()), in);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(std::string(buffer.data(), end), line);
    }
    EXPECT_EQ(TlnGets(buffer.data(), static_cast<int32_t>(buffer.size()), in), nullptr);
    EXPECT_EQ(TlnEof(in), 16);
    EXPECT_EQ(TlnClose(in), 0);
}

// A stream opened for writing reads nothing, not even the output it still
// holds; the output is written as if no read had been tried.
TEST(WriteRoundTrip, WritingStreamReadsNothing) {
    TestFolder folder;
    const std::string path = folder / "out.txt";
    int32_t out = TlnOpen(path.c_str(), "w");
    ASSERT_NE(out, 0);
    ASSERT_EQ(TlnPuts("abc\ndef\n", out), 0);
    std::vector<char> buffer(64, 'q');
    EXPECT_EQ(TlnGets(buffer.data(), static_cast<int32_t>(buffer.size()), out), nullptr);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(64, 'q'));
    EXPECT_EQ(TlnEof(out), 16);
    EXPECT_EQ(TlnClose(out), 0);
    EXPECT_EQ(ReadBytes(path), "abc\r\ndef\r\n");
}

TEST(WritePermissions, NewFileGetsTheUmaskedDefault) {
    TestFolder folder;
    const struct {
        mode_t Umask;
        mode_t Expected;
    } cases[] = {{022, 0644}, {077, 0600}, {0, 0666}};
    for (const auto& c : cases) {
        const std::string path = folder / ("perm" + std::to_string(c.Umask));
        mode_t saved = umask(c.Umask);
        int32_t handle = TlnOpen(path.c_str(), "w");
        umask(saved);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(TlnClose(handle), 0);
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.Expected) << "umask " << c.Umask;
    }
}

// Data buffered when the process exits normally still reaches the file.
TEST(WriteAtExit, BufferedDataIsWrittenAtExit) {
    TestFolder folder;
    const std::string path = folder / "exit.txt";
    int code = RunInChild(
        [&] {
            int32_t handle = TlnOpen(path.c_str(), "w");
            return handle != 0 && TlnPuts("x\n", handle) == 0 ? 0 : 1;
        },
        /*leaveWithExit=*/true);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), "x\r\n");
}

TEST(WriteFailure, FullDeviceIsReported) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // What fits the buffer is accepted; the failure shows at the close.
    int32_t handle = TlnOpen("/dev/full", "w");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(TlnPuts("x\n", handle), 0);
    EXPECT_EQ(TlnClose(handle), -1);

    // More than the buffer holds fails in TlnPuts, and the stream then
    // refuses everything, even what would fit.
    handle = TlnOpen("/dev/full", "w");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(TlnPuts(std::string(5000, 'x').c_str(), handle), -1);
    EXPECT_EQ(TlnPuts("y", handle), -1);
    EXPECT_EQ(TlnPuts("", handle), -1);
    EXPECT_EQ(TlnClose(handle), -1);
}

// RLIMIT_FSIZE with SIGXFSZ ignored makes write(2) stop at the limit and then
// fail with EFBIG. Run in a child, so this process keeps its limits.
TEST(WriteFailure, FileSizeLimitIsReported) {
    TestFolder folder;
    const std::string atClose = folder / "close.txt";
    const std::string inPuts = folder / "puts.txt";
    int code = RunInChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        int32_t handle = TlnOpen(atClose.c_str(), "w");
        if (handle == 0) return 11;
        if (TlnPuts(std::string(3000, 'z').c_str(), handle) != 0) return 12;
        if (TlnClose(handle) != -1) return 13;

        handle = TlnOpen(inPuts.c_str(), "w");
        if (handle == 0) return 14;
        if (TlnPuts(std::string(2000, 'z').c_str(), handle) != 0) return 15;
        if (TlnPuts(std::string(3000, 'z').c_str(), handle) != -1) return 16;
        if (TlnPuts("more\n", handle) != -1) return 17;
        if (TlnClose(handle) != -1) return 18;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(atClose).size(), 1000u);
    EXPECT_EQ(ReadBytes(inPuts).size(), 1000u);
}

// A pipe whose reader is gone fails the write instead of raising SIGPIPE
// (which would end the program).
TEST(WriteFailure, BrokenPipeIsReportedNotFatal) {
    TestFolder folder;
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int32_t handle = TlnOpen(fifo.c_str(), "w");
    ASSERT_NE(handle, 0);
    close(reader);
    EXPECT_EQ(TlnPuts(std::string(5000, 'p').c_str(), handle), -1);
    EXPECT_EQ(TlnClose(handle), -1);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "SIGPIPE left pending";
}

TEST(WriteFailure, WritingAReadStreamFails) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "keep\n");
    int32_t handle = TlnOpen(path.c_str(), "r");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(TlnPuts("x\n", handle), -1);
    EXPECT_EQ(TlnPuts(nullptr, handle), -1);
    EXPECT_EQ(TlnClose(handle), 0);
    EXPECT_EQ(ReadBytes(path), "keep\n");
}

} // namespace
