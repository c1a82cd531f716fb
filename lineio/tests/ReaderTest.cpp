// ReaderTest.cpp - reading through libtln32: TlnGets results, buffer contents
// and TlnEof for tables of file contents, the fill boundaries, and a
// cross-check against a byte-by-byte model of text-mode reading.
#include "tln32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lintrove::testing::TestFolder;
using tlntest::WriteBytes;

// The buffer is filled with this byte before each call, so the stored part
// (and "nothing stored") can be told apart exactly. No test file contains it.
constexpr char Untouched = '\xEE';

// The outcome of one TlnGets call: whether anything was stored, the stored
// bytes before the terminating NUL (with the LF already turned into a NUL
// when the result points at it), the result as an offset into the buffer
// (-1 for 0), and TlnEof afterwards.
struct TCall {
    bool Stored;
    std::string Text;
    int Result;
    int Eof;
    bool operator==(const TCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCall& call) {
    out << "{stored=" << call.Stored << " len=" << call.Text.size() << " text=\"";
    for (char c : call.Text.substr(0, 40)) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u < 127)
            out << c;
        else
            out << "\\x"
                << "0123456789abcdef"[u >> 4] << "0123456789abcdef"[u & 15];
    }
    return out << (call.Text.size() > 40 ? "...\"" : "\"") << " result=" << call.Result
               << " eof=" << call.Eof << "}";
}

// A line returned whole: its text, the LF turned into a NUL, the result at it.
TCall Line(const std::string& text, int eof = 0) {
    return {true, text + std::string(1, '\0'), static_cast<int>(text.size()), eof};
}
// Text stored without a LF that the result would point at.
TCall Piece(const std::string& text, int eof = 0) {
    return {true, text, -1, eof};
}
// The stream ended before the first character.
TCall Nothing() {
    return {false, "", -1, 16};
}

// True when buffer[from, size) still holds only the fill byte.
bool StillUntouched(const std::vector<char>& buffer, std::size_t from) {
    static const std::vector<char> block(1 << 16, Untouched);
    return buffer.size() - from <= block.size() &&
           std::memcmp(buffer.data() + from, block.data(), buffer.size() - from) == 0;
}

TCall CallGets(int32_t handle, int32_t size) {
    std::vector<char> buffer(static_cast<std::size_t>(std::max(size, 0)) + 1, Untouched);
    char* result = TlnGets(buffer.data(), size, handle);
    TCall call{false, "", -1, TlnEof(handle)};
    // The terminating NUL is the last NUL in the buffer: the bytes after it
    // must still be untouched.
    if (const void* nul = memrchr(buffer.data(), '\0', buffer.size())) {
        std::size_t terminator =
            static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data());
        call.Stored = true;
        call.Text.assign(buffer.data(), terminator);
        EXPECT_TRUE(StillUntouched(buffer, terminator + 1)) << "bytes written after the NUL";
    } else {
        EXPECT_TRUE(StillUntouched(buffer, 0)) << "text stored without a terminating NUL";
    }
    if (result != nullptr) {
        EXPECT_GE(result, buffer.data());
        EXPECT_LT(result, buffer.data() + buffer.size());
        call.Result = static_cast<int>(result - buffer.data());
    }
    return call;
}

// Reads an open stream to its end (at most maxCalls calls), closes it and
// returns every call.
std::vector<TCall> ReadAllOf(int32_t handle, int32_t size, std::size_t maxCalls) {
    std::vector<TCall> calls;
    while (calls.size() < maxCalls) {
        calls.push_back(CallGets(handle, size));
        if (!calls.back().Stored && size > 1) break;
    }
    EXPECT_EQ(TlnClose(handle), 0);
    return calls;
}

// Reads a file to its end (at most maxCalls calls) and returns every call.
std::vector<TCall> ReadAll(const std::string& path, const char* mode, int32_t size,
                           std::size_t maxCalls) {
    int32_t handle = TlnOpen(path.c_str(), mode);
    EXPECT_NE(handle, 0) << path;
    if (handle == 0) return {};
    return ReadAllOf(handle, size, maxCalls);
}

// Byte-by-byte model of the reader: translate the whole file first (cut at
// the first Ctrl-Z, CR LF to LF), then take characters one at a time.
std::vector<TCall> ModelRead(const std::string& bytes, bool text, int32_t size,
                             std::size_t maxCalls) {
    std::string data;
    if (text) {
        std::string cut = bytes.substr(0, bytes.find('\x1a'));
        for (std::size_t i = 0; i < cut.size(); ++i) {
            if (cut[i] == '\r' && i + 1 < cut.size() && cut[i + 1] == '\n') continue;
            data += cut[i];
        }
    } else {
        data = bytes;
    }
    std::vector<TCall> calls;
    if (size <= 0) return std::vector<TCall>(maxCalls, TCall{false, "", -1, 0});
    std::size_t pos = 0;
    bool eof = false;
    while (calls.size() < maxCalls) {
        std::string got;
        const std::size_t limit = static_cast<std::size_t>(size) - 1;
        while (got.size() < limit) {
            if (pos == data.size()) {
                eof = true;
                break;
            }
            got += data[pos++];
            if (got.back() == '\n') break;
        }
        if (got.empty() && limit > 0) {
            calls.push_back({false, "", -1, eof ? 16 : 0});
            break;
        }
        TCall call{true, got, -1, eof ? 16 : 0};
        if (!got.empty() && got.back() == '\n' && got.find('\0') == std::string::npos) {
            call.Text.back() = '\0';
            call.Result = static_cast<int>(got.size()) - 1;
        }
        calls.push_back(call);
    }
    return calls;
}

struct TReadCase {
    const char* Name;
    std::string Bytes;
    const char* Mode;
    int32_t Size;
    std::vector<TCall> Expected;
};

void PrintTo(const TReadCase& c, std::ostream* out) {
    *out << c.Name;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

std::vector<TReadCase> ReadCases() {
    const std::string a4095 = Repeat('a', 4095);
    const std::string a60000 = Repeat('a', 60000) + "\n"; // 60001 bytes
    const std::string a5534 = Repeat('a', 5534);          // ends at byte 65535
    return {
        {"CrLfLines", "a\r\nb\r\n", "r", 4096, {Line("a"), Line("b"), Nothing()}},
        {"LastLineWithoutLineFeed", "a\nb", "r", 4096, {Line("a"), Piece("b", 16)}},
        {"CtrlZEndsTheFile",
         "a\n\x1a"
         "b",
         "r",
         4096,
         {Line("a"), Nothing()}},
        {"Line5000InPieces",
         Repeat('x', 5000) + "\n",
         "r",
         4096,
         {Piece(Repeat('x', 4095)), Line(Repeat('x', 905)), Nothing()}},
        {"Line4095ThenEmptyLine",
         Repeat('x', 4095) + "\n",
         "r",
         4096,
         {Piece(Repeat('x', 4095)), Line(""), Nothing()}},
        {"EmptyFile", "", "r", 4096, {Nothing()}},
        {"EmptyLines", "\n\r\n\n", "r", 4096, {Line(""), Line(""), Line(""), Nothing()}},
        {"OnlyCr", "\r", "r", 4096, {Piece("\r", 16)}},
        {"OnlyCrs", Repeat('\r', 5000), "r", 8192, {Piece(Repeat('\r', 5000), 16)}},
        {"LoneCrStaysInTheLine", "a\rb\r\r\nc", "r", 4096, {Line("a\rb\r"), Piece("c", 16)}},
        {"CtrlZInsideCrLf", "a\r\x1a\nb\n", "r", 4096, {Piece("a\r", 16)}},
        {"CtrlZFirst",
         "\x1a"
         "abc\n",
         "r",
         4096,
         {Nothing()}},
        {"NulInsideALine",
         std::string("a\0b\nc\n", 6),
         "r",
         4096,
         {Piece(std::string("a\0b\n", 4)), Line("c"), Nothing()}},
        {"NulInsideALaterLine",
         std::string("x\na\0b\nc\n", 8),
         "r",
         4096,
         {Line("x"), Piece(std::string("a\0b\n", 4)), Line("c"), Nothing()}},
        {"NulThenCtrlZ",
         std::string("a\0b\x1a"
                     "c\n",
                     6),
         "r",
         4096,
         {Piece(std::string("a\0b", 3), 16)}},
        {"CtrlZThenNul", std::string("a\nb\x1a\0\n", 6), "r", 4096, {Line("a"), Piece("b", 16)}},
        {"BinaryKeepsCrAndCtrlZ",
         "a\r\nb\x1a\n",
         "rb",
         4096,
         {Line("a\r"), Line("b\x1a"), Nothing()}},
        {"TextLetterIsTheDefault", "a\r\n", "rt", 4096, {Line("a"), Nothing()}},
        {"SizeTwoOneCharacterPerCall",
         "ab\n",
         "r",
         2,
         {Piece("a"), Piece("b"), Line(""), Nothing()}},
        {"SizeOneStoresOnlyTheNul", "ab\n", "r", 1, {Piece(""), Piece("")}},
        {"SizeZeroTouchesNothing", "ab\n", "r", 0, {{false, "", -1, 0}, {false, "", -1, 0}}},
        {"NegativeSizeTouchesNothing", "ab\n", "r", -5, {{false, "", -1, 0}}},
        // A CR as the last byte of the first 4096-byte fill, decided by the
        // first byte of the next fill.
        {"CrLfSplitAtTheFillBoundary",
         a4095 + "\r\nb\n",
         "r",
         10000,
         {Line(a4095), Line("b"), Nothing()}},
        {"CrThenOtherAtTheFillBoundary",
         a4095 + "\rb\n",
         "r",
         10000,
         {Line(a4095 + "\rb"), Nothing()}},
        {"CrThenCrLfAtTheFillBoundary",
         a4095 + "\r\r\nb",
         "r",
         10000,
         {Line(a4095 + "\r"), Piece("b", 16)}},
        {"LoneCrBeforeACrLfSplitAtTheFillBoundary",
         Repeat('a', 4094) + "\r\r\nb",
         "r",
         10000,
         {Line(Repeat('a', 4094) + "\r"), Piece("b", 16)}},
        {"OnlyCrLfSplitAtTheFillBoundary",
         Repeat('\r', 4096) + "\n",
         "r",
         10000,
         {Line(Repeat('\r', 4095)), Nothing()}},
        {"CrThenCtrlZAtTheFillBoundary", a4095 + "\r\x1a\n", "r", 10000, {Piece(a4095 + "\r", 16)}},
        {"CrLastByteOfTheFile", a4095 + "\r", "r", 10000, {Piece(a4095 + "\r", 16)}},
        {"CrLfSplitAtTheSecondBoundary",
         Repeat('a', 8191) + "\r\n",
         "r",
         10000,
         {Line(Repeat('a', 8191)), Nothing()}},
        {"CtrlZAtTheFillBoundary",
         Repeat('a', 4096) + "\x1a"
                             "b",
         "r",
         10000,
         {Piece(Repeat('a', 4096), 16)}},
        // The same boundaries where a fill of the read size (64 KiB) ends,
        // at byte 65535 (buffers stay below 64 KiB for the untouched check);
        // lines read with a small buffer cross it inside a piece.
        {"CrLfSplitAtTheReadSizeBoundary",
         a60000 + a5534 + "\r\nb\n",
         "r",
         65000,
         {Line(Repeat('a', 60000)), Line(a5534), Line("b"), Nothing()}},
        {"CrThenOtherAtTheReadSizeBoundary",
         a60000 + a5534 + "\rb\n",
         "r",
         65000,
         {Line(Repeat('a', 60000)), Line(a5534 + "\rb"), Nothing()}},
        {"CrThenCtrlZAtTheReadSizeBoundary",
         a60000 + a5534 + "\r\x1a\n",
         "r",
         65000,
         {Line(Repeat('a', 60000)), Piece(a5534 + "\r", 16)}},
        {"CtrlZAtTheReadSizeBoundary",
         a60000 + a5534 +
             "a\x1a"
             "b",
         "r",
         65000,
         {Line(Repeat('a', 60000)), Piece(a5534 + "a", 16)}},
        {"CrLfAtTheReadSizeBoundaryInPieces",
         Repeat('a', 65535) + "\r\nb\n",
         "r",
         4096,
         {Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)),
          Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)),
          Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)),
          Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)),
          Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)), Piece(Repeat('a', 4095)),
          Piece(Repeat('a', 4095)), Line(Repeat('a', 15)), Line("b"), Nothing()}},
    };
}

class ReadTable : public ::testing::TestWithParam<TReadCase> {};

TEST_P(ReadTable, GivesTheExpectedCalls) {
    const TReadCase& c = GetParam();
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, c.Bytes);
    std::vector<TCall> calls = ReadAll(path, c.Mode, c.Size, c.Expected.size());
    EXPECT_EQ(calls, c.Expected);
    // The model must agree with the table too, so it is fit to judge the
    // generated files below.
    EXPECT_EQ(ModelRead(c.Bytes, c.Mode[1] != 'b', c.Size, c.Expected.size()), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Contents, ReadTable, ::testing::ValuesIn(ReadCases()),
                         [](const auto& row) { return std::string(row.param.Name); });

// Generated files of LF, CR, Ctrl-Z, NUL and letters read with many buffer
// sizes in both modes: short files with the smallest sizes, files of several
// fills (CRs placed on the fill boundaries) with the larger ones.
TEST(ReadModel, GeneratedFilesMatchTheModel) {
    TestFolder folder;
    std::mt19937 random(20240611);
    const int32_t smallSizes[] = {2, 3, 7, 64};
    const int32_t largeSizes[] = {64, 4095, 4096, 4097, 10000};
    for (int round = 0; round < 120; ++round) {
        const bool longFile = round % 2 == 1;
        std::string bytes;
        // Every tenth long file crosses the 64 KiB read size.
        std::size_t length = !longFile          ? random() % 600
                             : round % 20 == 19 ? 65000 + random() % 2000
                                                : 4000 + random() % 8000;
        for (std::size_t i = 0; i < length; ++i) {
            unsigned roll = random() % 100;
            bytes += roll < 55 ? 'a' : roll < 72 ? '\n' : roll < 92 ? '\r' : roll < 93 ? '\0' : 'b';
        }
        for (std::size_t at : {4095u, 8191u, 65535u})
            if (at < bytes.size() && random() % 4 != 0) bytes[at] = '\r';
        if (random() % 3 == 0 && !bytes.empty()) bytes[random() % bytes.size()] = '\x1a';
        const std::string path = folder / ("gen" + std::to_string(round));
        WriteBytes(path, bytes);
        for (const char* mode : {"r", "rb"}) {
            for (int32_t size :
                 longFile ? std::vector<int32_t>(std::begin(largeSizes), std::end(largeSizes))
                          : std::vector<int32_t>(std::begin(smallSizes), std::end(smallSizes))) {
                const std::size_t maxCalls = bytes.size() + 3;
                auto calls = ReadAll(path, mode, size, maxCalls);
                auto model = ModelRead(bytes, mode[1] != 'b', size, maxCalls);
                if (calls == model) continue;
                auto [got, want] =
                    std::mismatch(calls.begin(), calls.end(), model.begin(), model.end());
                std::size_t at = static_cast<std::size_t>(got - calls.begin());
                FAIL() << "round " << round << " mode " << mode << " size " << size << ": call "
                       << at << " of " << calls.size() << "/" << model.size() << " gave "
                       << (got != calls.end() ? ::testing::PrintToString(*got) : "nothing")
                       << ", expected "
                       << (want != model.end() ? ::testing::PrintToString(*want) : "nothing");
            }
        }
    }
}

// Lines of every length from 0 to 300, so line ends fall at every offset of
// the 64-byte blocks the reader looks at and every copy length is met; LF
// and CR LF ends, read with a buffer larger than every line and with one
// that cuts the longer lines into pieces.
TEST(ReadModel, EveryLineLengthAtEveryOffset) {
    TestFolder folder;
    for (const char* end : {"\n", "\r\n"}) {
        std::string bytes;
        for (std::size_t length = 0; length <= 300; ++length)
            bytes += std::string(length, static_cast<char>('a' + length % 26)) + end;
        bytes += "last line without an end";
        const std::string path = folder / "lengths";
        WriteBytes(path, bytes);
        for (const char* mode : {"r", "rb"})
            for (int32_t size : {4096, 100}) {
                const std::size_t maxCalls = bytes.size() + 3;
                EXPECT_EQ(ReadAll(path, mode, size, maxCalls),
                          ModelRead(bytes, mode[1] != 'b', size, maxCalls))
                    << "mode " << mode << ", size " << size << ", ends "
                    << (end[0] == '\r' ? "CR LF" : "LF");
            }
    }
}

TEST(ReadLongLine, TenMegabyteLine) {
    TestFolder folder;
    const std::size_t length = 10u << 20;
    const std::string path = folder / "long.txt";
    WriteBytes(path, std::string(length, 'x') + "\r\n");

    int32_t handle = TlnOpen(path.c_str(), "r");
    ASSERT_NE(handle, 0);
    std::vector<char> buffer(4096);
    std::size_t total = 0;
    int pieces = 0;
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), Untouched);
        char* result = TlnGets(buffer.data(), 4096, handle);
        std::size_t got = std::strlen(buffer.data());
        ++pieces;
        total += got;
        ASSERT_TRUE(
            std::all_of(buffer.data(), buffer.data() + got, [](char c) { return c == 'x'; }));
        if (result != nullptr) {
            EXPECT_EQ(result, buffer.data() + got);
            break;
        }
        ASSERT_EQ(got, 4095u) << "piece " << pieces;
        ASSERT_EQ(TlnEof(handle), 0);
    }
    EXPECT_EQ(total, length);
    EXPECT_EQ(pieces, static_cast<int>(length / 4095) + 1);
    EXPECT_EQ(TlnGets(buffer.data(), 4096, handle), nullptr);
    EXPECT_EQ(TlnEof(handle), 16);
    EXPECT_EQ(TlnClose(handle), 0);

    // With a buffer large enough the whole line comes back in one call.
    handle = TlnOpen(path.c_str(), "r");
    ASSERT_NE(handle, 0);
    std::vector<char> large(length + 2);
    char* result = TlnGets(large.data(), static_cast<int32_t>(large.size()), handle);
    EXPECT_EQ(result, large.data() + length);
    EXPECT_EQ(std::strlen(large.data()), length);
    EXPECT_EQ(TlnEof(handle), 0);
    EXPECT_EQ(TlnClose(handle), 0);
}

// A read that fails behaves as the end of the file and also raises the end
// flag, so a caller looping until TlnEof never spins on a failing file.
TEST(ReadFailure, ReadErrorEndsTheFile) {
    // Reading /proc/self/mem at offset 0 fails with EIO: a real read error.
    int32_t handle = TlnOpen("/proc/self/mem", "r");
    if (handle == 0) GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnClose(handle), 0);
}

TEST(ReadFailure, ReadingAWriteStreamEndsAtOnce) {
    TestFolder folder;
    int32_t handle = TlnOpen((folder / "out.txt").c_str(), "w");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnPuts("still writable\n", handle), 0);
    EXPECT_EQ(TlnClose(handle), 0);
}

// A FIFO in a folder of its own; the alarm turns a hang into a failure.
struct TFifo {
    TFifo() {
        EXPECT_EQ(mkfifo(Path.c_str(), 0600), 0);
        alarm(10);
    }
    ~TFifo() { alarm(0); }
    TFifo(const TFifo&) = delete;
    TFifo& operator=(const TFifo&) = delete;
    TestFolder Folder;
    const std::string Path = Folder / "fifo";
};

// Opening a FIFO never waits for a writer; with none connected it reads as
// an empty file.
TEST(ReadSpecialFiles, FifoWithoutWriterReadsAsEmpty) {
    const TFifo pipe;
    const std::string& fifo = pipe.Path;
    int32_t handle = TlnOpen(fifo.c_str(), "r");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnClose(handle), 0);
    EXPECT_EQ(TlnOpen(fifo.c_str(), "w"), 0) << "a FIFO without reader must not block the open";
    EXPECT_EQ(TlnOpen(fifo.c_str(), "rf"), 0) << "only a regular file opens with f";
}

// A FIFO delivers what its writer has written so far: each fill is short
// and starts at the buffer's start again, so nothing the reader learnt of an
// earlier fill may carry over.
TEST(ReadSpecialFiles, FifoFillsArriveOneWriteAtATime) {
    const TFifo pipe;
    const std::string& fifo = pipe.Path;
    const int32_t handle = TlnOpen(fifo.c_str(), "r");
    ASSERT_NE(handle, 0);
    std::promise<void> firstWritten, firstRead;
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0 && write(fd, "x1\n", 3) == 3) firstWritten.set_value();
        firstRead.get_future().wait();
        if (fd >= 0) {
            // One write, so one read takes all of it.
            [[maybe_unused]] const ssize_t put = write(fd, "yyyy\nz\n", 7);
            close(fd);
        }
    });
    firstWritten.get_future().wait();
    EXPECT_EQ(CallGets(handle, 4096), Line("x1"));
    firstRead.set_value();
    EXPECT_EQ(CallGets(handle, 4096), Line("yyyy"));
    EXPECT_EQ(CallGets(handle, 4096), Line("z"));
    writer.join();
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnClose(handle), 0);
}

// The end flag is not set by the call that returns the last LF-ended line,
// but by the next one; the end is met again on every later call.
TEST(ReadEof, FlagStaysSetAfterTheEnd) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "one\n");
    auto calls = ReadAll(path, "r", 4096, 4);
    std::vector<TCall> expected = {Line("one"), Nothing()};
    EXPECT_EQ(calls, expected);
    int32_t handle = TlnOpen(path.c_str(), "r");
    ASSERT_NE(handle, 0);
    EXPECT_EQ(CallGets(handle, 4096), Line("one"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnClose(handle), 0);
}

// A stream on a descriptor the caller opened and already read ahead bytes
// from reads exactly as the file opened by name: the handed-over bytes
// split where a handover ends (a CR there, a CR LF pair cut, a Ctrl-Z
// inside them, more than one fill of them) make no difference.
TEST(ReadAdopted, HandedOverBytesReadAsTheFile) {
    TestFolder folder;
    std::mt19937 random(20261222);
    for (int round = 0; round < 24; ++round) {
        std::string bytes;
        const std::size_t length = round % 3 == 0 ? random() % 300 : 64000 + random() % 4000;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned roll = random() % 100;
            bytes += roll < 60 ? 'a' : roll < 75 ? '\n' : roll < 93 ? '\r' : roll < 94 ? '\0' : 'b';
        }
        if (round % 4 == 1 && !bytes.empty()) bytes[random() % bytes.size()] = '\x1a';
        // Handovers that end on a CR, and at the fill size and around it.
        std::vector<std::size_t> aheads = {0, 1, bytes.size(), bytes.size() / 2};
        for (std::size_t at : {65535u, 65536u, 65537u})
            if (at <= bytes.size()) aheads.push_back(at);
        for (std::size_t i = 0; i + 1 < bytes.size() && aheads.size() < 9; ++i)
            if (bytes[i] == '\r') aheads.push_back(i + 1);
        const std::string path = folder / ("adopt" + std::to_string(round));
        WriteBytes(path, bytes);
        for (const char* mode : {"r", "rb", "rf"})
            for (const std::size_t ahead : aheads)
                for (const int32_t size : {4096, 7})
                    // A handover of the whole file may say that it is whole.
                    for (const int32_t ends : {0, 1}) {
                        if (ends != 0 && ahead != bytes.size()) continue;
                        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
                        ASSERT_GE(fd, 0);
                        std::string head(ahead, '\0');
                        ASSERT_EQ(read(fd, head.data(), ahead), static_cast<ssize_t>(ahead));
                        const int32_t handle =
                            TlnOpenFd(fd, mode, head.data(), static_cast<int32_t>(ahead), ends);
                        ASSERT_NE(handle, 0);
                        const std::size_t maxCalls = bytes.size() + 3;
                        EXPECT_EQ(ReadAllOf(handle, size, maxCalls),
                                  ModelRead(bytes, mode[1] != 'b', size, maxCalls))
                            << "round " << round << " mode " << mode << " ahead " << ahead
                            << " size " << size << " ends " << ends;
                        EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "TlnClose closes the descriptor";
                    }
    }
}

// A refused handover leaves the descriptor open and the caller's, and takes
// no stream entry.
TEST(ReadAdopted, RefusedHandoversKeepTheDescriptor) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "one\n");
    const TFifo pipe;
    const int file = open(path.c_str(), O_RDONLY);
    const int fifo = open(pipe.Path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(file, 0);
    ASSERT_GE(fifo, 0);
    struct TRefusal {
        int Fd;
        const char* Mode;
        const char* Ahead;
        int32_t Size;
    };
    const TRefusal refusals[] = {
        {file, "w", nullptr, 0},  {file, "a", nullptr, 0}, {file, "r+", nullptr, 0},
        {file, "rx", nullptr, 0}, {file, "", nullptr, 0},  {file, nullptr, nullptr, 0},
        {file, "r", nullptr, 3},  {file, "r", "one", -1},  {-1, "r", nullptr, 0},
        {fifo, "rf", nullptr, 0},
    };
    for (const TRefusal& refusal : refusals) {
        EXPECT_EQ(TlnOpenFd(refusal.Fd, refusal.Mode, refusal.Ahead, refusal.Size, 0), 0)
            << (refusal.Mode ? refusal.Mode : "(null)") << " " << refusal.Size;
        if (refusal.Fd >= 0) {
            EXPECT_NE(fcntl(refusal.Fd, F_GETFD), -1);
        }
    }
    // The entries are all free: 37 streams still open.
    std::vector<int32_t> handles;
    for (int i = 0; i < 37; ++i)
        handles.push_back(TlnOpen(path.c_str(), "r"));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    EXPECT_EQ(TlnOpenFd(file, "r", nullptr, 0, 0), 0) << "no entry is free";
    EXPECT_NE(fcntl(file, F_GETFD), -1);
    for (int32_t handle : handles)
        TlnClose(handle);
    const int32_t handle = TlnOpenFd(file, "r", nullptr, 0, 0);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(ReadAllOf(handle, 4096, 3), (std::vector<TCall>{Line("one"), Nothing()}));
    close(fifo);
}

// Bytes handed over as all the file has left are all that is read: what fd
// would still give (here, what was appended since) is never asked for, and
// a final CR is settled without a look past it.
TEST(ReadAdopted, BytesThatEndTheFileAreAllThatIsRead) {
    TestFolder folder;
    const std::string path = folder / "grown.txt";
    for (const std::string ahead : {"one\ntwo\r", "one\r\n", "one", ""}) {
        WriteBytes(path, ahead + "\nMORE\n");
        const int fd = open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lseek(fd, static_cast<off_t>(ahead.size()), SEEK_SET),
                  static_cast<off_t>(ahead.size()));
        const int32_t handle =
            TlnOpenFd(fd, "r", ahead.data(), static_cast<int32_t>(ahead.size()), 1);
        ASSERT_NE(handle, 0);
        EXPECT_EQ(ReadAllOf(handle, 4096, 8), ModelRead(ahead, true, 4096, 8)) << ahead;
    }
}

// A non-blocking descriptor (as a caller opens one so as never to hang on a
// FIFO) is read as a blocking one: an empty FIFO with a writer is waited
// for, not taken for the end.
TEST(ReadAdopted, NonBlockingDescriptorWaitsForData) {
    const TFifo pipe;
    const int fd = open(pipe.Path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const int writerFd = open(pipe.Path.c_str(), O_WRONLY);
    ASSERT_GE(writerFd, 0);
    const int32_t handle = TlnOpenFd(fd, "r", "x", 1, 0);
    ASSERT_NE(handle, 0);
    std::thread writer([fd, writerFd] {
        // The reader has met the empty FIFO once it has made the descriptor
        // blocking; the data comes only then (or after 10 s, when it never does).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((fcntl(fd, F_GETFL) & O_NONBLOCK) != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        [[maybe_unused]] const ssize_t put = write(writerFd, "y\nz\n", 4);
        close(writerFd);
    });
    EXPECT_EQ(CallGets(handle, 4096), Line("xy"));
    EXPECT_EQ(CallGets(handle, 4096), Line("z"));
    writer.join();
    EXPECT_EQ(CallGets(handle, 4096), Nothing());
    EXPECT_EQ(TlnClose(handle), 0);
}

} // namespace
