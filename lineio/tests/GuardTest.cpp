// GuardTest.cpp - nothing thrown inside libtln32 leaves it: an export whose
// work throws (an allocation failure, or an exception of any other type)
// gives its failure result, and the library goes on serving every stream.
//
// The fault comes from inside the library's own calls: this program defines
// open, read, write and close, which the library's calls reach before the C
// library's. Unarmed they do what the C library does, by system call; armed,
// the next call of the chosen kind in this thread throws instead, as a
// thread's cancellation unwinds through these calls.
#include "tln32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <new>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum class TCall { None, Open, Read, Write, Close };
enum class TThrown { BadAlloc, Foreign };

thread_local TCall ArmedCall = TCall::None;
thread_local TThrown ArmedThrow = TThrown::BadAlloc;

struct TForeignFault {
    int Code;
};

// Throws the armed fault when call is the armed kind (once).
void MaybeThrow(TCall call) {
    if (ArmedCall != call) return;
    ArmedCall = TCall::None;
    if (ArmedThrow == TThrown::BadAlloc) throw std::bad_alloc();
    throw TForeignFault{7};
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    MaybeThrow(TCall::Open);
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" ssize_t read(int fd, void* into, size_t count) {
    MaybeThrow(TCall::Read);
    return ::syscall(SYS_read, fd, into, count);
}

extern "C" ssize_t write(int fd, const void* from, size_t count) {
    MaybeThrow(TCall::Write);
    return ::syscall(SYS_write, fd, from, count);
}

extern "C" int close(int fd) {
    MaybeThrow(TCall::Close);
    return static_cast<int>(::syscall(SYS_close, fd));
}

namespace {

using lintrove::testing::TestFolder;
using tlntest::ReadBytes;
using tlntest::WriteBytes;

// The export's result as a number: a handle, a status, or whether TlnGets
// gave a line.
struct TCase {
    const char* Export;
    // Sets up its stream, arms the throw of the library's call inside the
    // export, runs the export and gives its result.
    std::function<int64_t(const std::string& folder)> Run;
    int64_t Failure;
};

int64_t GetsResult(int32_t handle) {
    char line[64];
    return TlnGets(line, sizeof line, handle) != nullptr ? 1 : 0;
}

TEST(TlnGuard, AThrowInsideAnExportGivesItsFailureResultAndTheLibraryGoesOn) {
    // A second thread has existed: every call takes its stream's lock, so a
    // lock a throw left held would show as a call that never returns.
    std::thread([] {}).join();
    const TCase cases[] = {
        {.Export = "TlnOpen",
         .Run = [](const std::string& folder) -> int64_t {
             ArmedCall = TCall::Open;
             return TlnOpen((folder + "/in.txt").c_str(), "r");
         },
         .Failure = 0},
        {.Export = "TlnGets",
         .Run = [](const std::string& folder) -> int64_t {
             const int32_t handle = TlnOpen((folder + "/in.txt").c_str(), "r");
             ArmedCall = TCall::Read;
             const int64_t result = GetsResult(handle);
             // The stream is not wedged: its lock is free and it reads on.
             EXPECT_EQ(TlnEof(handle), 0);
             EXPECT_EQ(GetsResult(handle), 1);
             EXPECT_EQ(TlnClose(handle), 0);
             return result;
         },
         .Failure = 0},
        {.Export = "TlnPuts",
         .Run = [](const std::string& folder) -> int64_t {
             const int32_t handle = TlnOpen((folder + "/out.txt").c_str(), "wb");
             // More than the stream buffers: the call writes.
             const std::string text(10000, 'p');
             ArmedCall = TCall::Write;
             const int64_t result = TlnPuts(text.c_str(), handle);
             EXPECT_EQ(TlnEof(handle), 0);
             TlnClose(handle);
             return result;
         },
         .Failure = -1},
        {.Export = "TlnClose",
         .Run = [](const std::string& folder) -> int64_t {
             const int32_t handle = TlnOpen((folder + "/in.txt").c_str(), "r");
             ArmedCall = TCall::Close;
             return TlnClose(handle);
         },
         .Failure = -1},
    };
    for (const TThrown thrown : {TThrown::BadAlloc, TThrown::Foreign}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Export) +
                         (thrown == TThrown::BadAlloc ? " bad_alloc" : " foreign"));
            TestFolder folder;
            WriteBytes(folder / "in.txt", "one\ntwo\n");
            ArmedThrow = thrown;
            int64_t result = 12345;
            EXPECT_NO_THROW(result = c.Run(folder.Path));
            EXPECT_EQ(ArmedCall, TCall::None) << "the fault was not reached";
            ArmedCall = TCall::None;
            EXPECT_EQ(result, c.Failure);

            // Every other stream still opens, reads and closes.
            const int32_t other = TlnOpen((folder / "in.txt").c_str(), "r");
            ASSERT_NE(other, 0);
            EXPECT_EQ(GetsResult(other), 1);
            EXPECT_EQ(TlnClose(other), 0);
        }
    }
}

} // namespace
