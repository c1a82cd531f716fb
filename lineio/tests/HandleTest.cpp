// HandleTest.cpp - the stream table: the 37-stream limit, rejecting handles
// that were never issued or are closed, failing opens, descriptors closed on
// exec, and streams used from several threads at once.
#include "tln32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lintrove::testing::TestFolder;
using tlntest::ReadBytes;
using tlntest::WriteBytes;

// The tests fill the table with this many opens and expect the next one to give 0, so the value
// has to match the library's own limit.
constexpr int MaxOpenStreams = 37;

// Every export gives its failure result for a handle that is not open, and
// TlnGets leaves the buffer alone.
void ExpectRejected(int32_t handle) {
    char buffer[16];
    // With every byte set beforehand, even a single stored NUL shows up in the check after the
    // call.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(TlnGets(buffer, sizeof buffer, handle), nullptr) << handle;
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](char c) { return c == '#'; }))
        << handle;
    // 0 is also what an open stream gives before its end, so this line alone does not tell a
    // refused handle from a live one; the -1 results below do.
    EXPECT_EQ(TlnEof(handle), 0) << handle;
    EXPECT_EQ(TlnPuts("x\n", handle), -1) << handle;
    EXPECT_EQ(TlnClose(handle), -1) << handle;
}

TEST(StreamTable, ThirtyEighthOpenFails) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "line\n");
    const std::string kept = folder / "kept.txt";
    WriteBytes(kept, "keep me\n");

    std::vector<int32_t> handles;
    for (int i = 0; i < MaxOpenStreams; ++i) {
        int32_t handle = TlnOpen(path.c_str(), "r");
        ASSERT_NE(handle, 0) << "open " << i + 1;
        handles.push_back(handle);
    }
    // A set drops duplicates, so equal sizes mean that no two open streams share a handle.
    EXPECT_EQ(std::set<int32_t>(handles.begin(), handles.end()).size(), handles.size());
    EXPECT_EQ(TlnOpen(path.c_str(), "r"), 0);
    // A full table is found before the file is touched: "w" empties nothing.
    EXPECT_EQ(TlnOpen(kept.c_str(), "w"), 0);
    EXPECT_EQ(ReadBytes(kept), "keep me\n");

    // Closing one stream must free exactly one entry: the next open succeeds and the one after it
    // fails again. The new handle replaces the closed one in the list, so the final loop closes 37
    // live streams.
    ASSERT_EQ(TlnClose(handles.back()), 0);
    handles.back() = TlnOpen(path.c_str(), "r");
    EXPECT_NE(handles.back(), 0);
    EXPECT_EQ(TlnOpen(path.c_str(), "r"), 0);
    for (int32_t handle : handles)
        EXPECT_EQ(TlnClose(handle), 0);
}

TEST(StreamTable, FailedOpensTakeNoEntry) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "line\n");
    const std::string missing = folder / "missing.txt";
    const std::string deepMissing = folder / "no/such/folder/f";
    // The rows cover names that cannot be opened, malformed or contradictory modes, "f" on
    // something other than a regular file, and null pointers. "wx" is a valid mode but fails here
    // because in.txt already exists.
    const struct {
        const char* Name;
        const char* Mode;
    } failing[] = {
        {missing.c_str(), "r"},
        {folder.Path.c_str(), "r"},
        {folder.Path.c_str(), "w"},
        {deepMissing.c_str(), "w"},
        {"", "r"},
        {path.c_str(), ""},
        {path.c_str(), "q"},
        {path.c_str(), "r+"},
        {path.c_str(), "w+"},
        {path.c_str(), "rw"},
        {path.c_str(), "rbt"},
        {path.c_str(), "rbb"},
        {path.c_str(), "rx"},
        {path.c_str(), "wx"},
        {path.c_str(), "rff"},
        {folder.Path.c_str(), "rf"},
        {"/dev/null", "rf"},
        {"/dev/null", "wf"},
        {nullptr, "r"},
        {path.c_str(), nullptr},
    };
    // The 20 rows run three times, which makes 60 failed opens against 37 entries.
    for (int round = 0; round < 3; ++round)
        for (const auto& f : failing)
            EXPECT_EQ(TlnOpen(f.Name, f.Mode), 0)
                << (f.Name ? f.Name : "(null)") << " " << (f.Mode ? f.Mode : "(null)");
    // Modes such as "w+" and "wx" name the existing file, so a refusal that came only after
    // truncating it would show here.
    EXPECT_EQ(ReadBytes(path), "line\n") << "a failed open changed the file";

    // Filling the table needs all 37 entries, so even one entry kept by a failed open would leave
    // a 0 in the list.
    std::vector<int32_t> handles;
    for (int i = 0; i < MaxOpenStreams; ++i)
        handles.push_back(TlnOpen(path.c_str(), "r"));
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
    for (int32_t handle : handles)
        TlnClose(handle);
}

TEST(StreamTable, HandlesNeverIssuedAreRejected) {
    for (int32_t handle :
         {0, -1, 1, 2, 3, 39, 40, 63, 64, 64 + 2, 64 + 3, 64 + 40, 1 << 20, INT32_MAX, INT32_MIN})
        ExpectRejected(handle);

    // Next to an open stream: the same entry with another generation, and
    // the neighbouring entries.
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "line\n");
    int32_t open = TlnOpen(path.c_str(), "r");
    ASSERT_GT(open, 0);
    // Flipping bit 6 or 7 keeps the low six bits, which pick the entry, and changes the generation
    // above them. For a handle of 67 the tries are 3, 195, 68, 66 and 67 with bit 30 set.
    for (int32_t near : {open ^ (1 << 6), open ^ (1 << 7), open + 1, open - 1, open | (1 << 30)})
        ExpectRejected(near);
    // ExpectRejected also tries to close each near miss. The close giving 0 here, not -1, proves
    // that none of those calls reached the open stream.
    EXPECT_EQ(TlnEof(open), 0);
    EXPECT_EQ(TlnClose(open), 0);
}

TEST(StreamTable, ClosedHandleIsRejectedEvenWhenItsEntryIsReused) {
    TestFolder folder;
    const std::string first = folder / "first.txt";
    const std::string second = folder / "second.txt";
    WriteBytes(first, "first\n");
    WriteBytes(second, "second\n");

    int32_t stale = TlnOpen(first.c_str(), "r");
    ASSERT_NE(stale, 0);
    ASSERT_EQ(TlnClose(stale), 0);
    ExpectRejected(stale);

    int32_t reused = TlnOpen(second.c_str(), "r");
    ASSERT_NE(reused, 0);
    EXPECT_NE(reused, stale);
    // The stale handle is tried again now that a newer stream is open. Its TlnClose must not close
    // that stream, which the read below confirms.
    ExpectRejected(stale);
    char buffer[64];
    ASSERT_NE(TlnGets(buffer, sizeof buffer, reused), nullptr);
    EXPECT_STREQ(buffer, "second");
    EXPECT_EQ(TlnClose(reused), 0);
    ExpectRejected(reused);
}

TEST(StreamTable, ModesThatOpen) {
    TestFolder folder;
    const std::string path = folder / "in.txt";
    WriteBytes(path, "line\n");
    int n = 0;
    for (const char* mode : {"r", "rb", "rt", "w", "wb", "wt", "a", "ab", "at", "wx", "wbx", "ax",
                             "rf", "rbf", "wf", "wxf", "af"}) {
        // Each writing mode gets a new name (out0, out1 and so on), because the "x" modes need a
        // file that does not exist yet. The reading modes share in.txt.
        const std::string target = mode[0] == 'r' ? path : folder / ("out" + std::to_string(n++));
        int32_t handle = TlnOpen(target.c_str(), mode);
        EXPECT_NE(handle, 0) << mode;
        EXPECT_EQ(TlnClose(handle), 0) << mode;
    }
}

// The descriptor behind a stream does not leak into programs the process
// starts (the editor, a new window).
TEST(StreamTable, DescriptorIsClosedOnExec) {
    TestFolder folder;
    const std::string path = folder / "cloexec.txt";
    WriteBytes(path, "line\n");
    for (const char* mode : {"r", "w", "a", "rf"}) {
        int32_t handle = TlnOpen(path.c_str(), mode);
        ASSERT_NE(handle, 0);
        int found = 0;
        // The stream's descriptor number is not known, so each number is looked up in /proc and
        // matched by its target. Unused numbers make readlink fail and are skipped. The link holds
        // the resolved path, so the test folder's path must contain no symbolic links.
        for (int fd = 0; fd < 1024; ++fd) {
            char link[4096];
            std::string proc = "/proc/self/fd/" + std::to_string(fd);
            // readlink adds no NUL, so the string is built from the returned length.
            ssize_t length = readlink(proc.c_str(), link, sizeof link - 1);
            if (length <= 0 || std::string(link, static_cast<std::size_t>(length)) != path)
                continue;
            ++found;
            EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << mode;
            EXPECT_FALSE(fcntl(fd, F_GETFL) & O_NONBLOCK) << mode;
            EXPECT_EQ((fcntl(fd, F_GETFL) & O_APPEND) != 0, mode[0] == 'a') << mode;
        }
        // A count of 0 would mean that the flag checks above never ran.
        EXPECT_EQ(found, 1) << mode;
        EXPECT_EQ(TlnClose(handle), 0);
    }
}

// One stream shared by several threads: every call is whole, so each line
// arrives exactly once and unbroken. Other threads open, read and close
// streams of their own meanwhile.
TEST(StreamTable, StreamsUsedFromSeveralThreads) {
    TestFolder folder;
    const std::string shared = folder / "shared.txt";
    const int lineCount = 20000;
    std::string content;
    for (int i = 0; i < lineCount; ++i) {
        char line[32];
        // Six digits with leading zeros make text order equal number order, which the check after
        // sorting relies on.
        std::snprintf(line, sizeof line, "line %06d\r\n", i);
        content += line;
    }
    WriteBytes(shared, content);
    const std::string small = folder / "small.txt";
    WriteBytes(small, "a\nb\nc\n");

    int32_t handle = TlnOpen(shared.c_str(), "r");
    ASSERT_NE(handle, 0);
    // Each thread writes only to its own element, and both vectors have their full size before the
    // first thread starts, so no lock is needed. The results are read after the joins.
    std::vector<std::vector<std::string>> seen(4);
    std::vector<int> ownFailures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            char buffer[64];
            // Each line fits in the buffer and ends in LF, so a null result can only mean the end
            // of the file.
            while (TlnGets(buffer, sizeof buffer, handle) != nullptr)
                seen[t].push_back(buffer);
        });
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                int32_t own = TlnOpen(small.c_str(), "r");
                char buffer[8];
                int lines = 0;
                while (own != 0 && TlnGets(buffer, sizeof buffer, own) != nullptr)
                    ++lines;
                // Three lines then a null result is a complete read of small.txt. Failures are
                // counted here and checked after the joins.
                if (own == 0 || lines != 3 || TlnClose(own) != 0) ++ownFailures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TlnEof(handle), 16);
    EXPECT_EQ(TlnClose(handle), 0);

    std::vector<std::string> all;
    for (const auto& lines : seen)
        all.insert(all.end(), lines.begin(), lines.end());
    std::sort(all.begin(), all.end());
    // The loop below indexes up to lineCount, so a wrong size has to stop the test here. With the
    // size right, a lost or doubled line shifts the sorted list and fails at its index.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "line %06d", i);
        ASSERT_EQ(all[static_cast<std::size_t>(i)], line);
    }
    for (int failures : ownFailures)
        EXPECT_EQ(failures, 0);
}

} // namespace
