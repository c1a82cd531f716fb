// FileIOTest.cpp - writing whole buffers, owning descriptors, one file under
// two names, making folders.
#include "platform/files/FileIO.h"

#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::RunWithFileSizeLimit;
using lintrove::testing::TestFolder;

namespace {

// F_GETFD fails with EBADF when the number names no open descriptor. The answer is about the
// number alone: once a later open reuses it, it counts as open again, so check straight after the
// close.
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

// A pipe takes a large buffer in many short writes while its reader drains
// it: every byte arrives, in order.
TEST(FileIO, WriteAllCarriesOnAfterShortWrites) {
    std::string data(1 << 20, '\0');
    // Without i / 4096 each 4096-byte block would be the same, since 4096 * 7 is a multiple of
    // 256. With it, byte 0 is 0 and byte 4096 is 1, so a lost, repeated or swapped block shows.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 4096);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    TFd reader(pipeFds[0]);
    std::string received;
    // The reader needs its own thread: the buffer is larger than the pipe holds, so a write with
    // nobody reading would block for good.
    std::thread drain([&] {
        char block[1000];
        for (ssize_t n; (n = ::read(reader.Get(), block, sizeof block)) > 0;)
            received.append(block, static_cast<std::size_t>(n));
    });
    {
        // The write end must close before the join. Only then does read return 0 and end the drain
        // loop.
        TFd writer(pipeFds[1]);
        EXPECT_TRUE(WriteAll(writer.Get(), data));
    }
    drain.join();
    EXPECT_TRUE(received == data);
}

// A write that stops short of the whole buffer and then fails reports the
// failure with its errno; what went before stays written.
TEST(FileIO, WriteAllReportsTheFailureAfterAShortWrite) {
    TestFolder folder;
    const std::string path = folder / "limited";
    // The callback's code tells the failures apart: 1 means WriteAll claimed success, 2 means it
    // failed with another errno. Of the 100 bytes, 10 fit under the limit and the next write gets
    // EFBIG.
    const int code = RunWithFileSizeLimit(10, [&] {
        TFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        int error = 0;
        if (WriteAll(fd.Get(), std::string(100, 'x').data(), 100, error)) return 1;
        return error == EFBIG ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(path), std::string(10, 'x'));

    struct Case {
        const char* What;
        int Fd;
        int Errno;
    };
    TFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full.Valid());
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);
    // The read end is never read but has to stay open: with no reader left, the write would fail
    // with EPIPE instead of EAGAIN.
    TFd pipeIn(pipeFds[0]), pipeOut(pipeFds[1]);
    const Case cases[] = {
        {"a full disk", full.Get(), ENOSPC},
        {"a pipe nobody drains, without blocking", pipeOut.Get(), EAGAIN},
        {"a closed descriptor", -1, EBADF},
    };
    const std::string data(1 << 20, 'y');
    for (const Case& c : cases) {
        int error = 0;
        EXPECT_FALSE(WriteAll(c.Fd, data.data(), data.size(), error)) << c.What;
        EXPECT_EQ(error, c.Errno) << c.What;
    }
}

TEST(FileIO, TFdClosesWhatItOwnsOnce) {
    TestFolder folder;
    const std::string path = folder.Write("f", "x");
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    {
        TFd a(raw);
        TFd b(std::move(a));
        EXPECT_FALSE(a.Valid());
        EXPECT_EQ(b.Get(), raw);
        TFd c;
        // Ownership goes from a to b to c, so of the three destructors at the end of the block
        // only c's has a descriptor to close.
        c = std::move(b);
        EXPECT_TRUE(IsOpen(raw));
    }
    EXPECT_FALSE(IsOpen(raw));

    TFd kept(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // After Release the number belongs to the caller; kept's destructor must leave it alone, as
    // closing takes it over.
    const int released = kept.Release();
    EXPECT_TRUE(IsOpen(released));
    TFd closing(released);
    EXPECT_TRUE(closing.Close());
    EXPECT_FALSE(IsOpen(released));
    EXPECT_TRUE(closing.Close()); // nothing held any more
}

TEST(FileIO, SameFileByDeviceAndInode) {
    TestFolder folder;
    const std::string a = folder.Write("a", "same");
    const std::string b = folder.Write("b", "same");
    ASSERT_EQ(::link(a.c_str(), (folder / "hard").c_str()), 0);
    ASSERT_EQ(::symlink(a.c_str(), (folder / "soft").c_str()), 0);
    // Names alone decide nothing: two different names can be one file, and the same missing name
    // given twice is not a match, as there is no inode to compare.
    struct Case {
        std::string First, Second;
        bool Same;
    } cases[] = {
        {a, a, true},
        {a, folder / "hard", true},
        {folder / "soft", a, true},
        {a, b, false}, // equal bytes are not one file
        {a, folder / "missing", false},
        {folder / "missing", folder / "missing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFile(c.First, c.Second), c.Same) << c.First << " " << c.Second;
}

TEST(FileIO, MakeFoldersMakesEveryMissingLevel) {
    TestFolder folder;
    folder.Write("file", "x");
    EXPECT_TRUE(MakeFolders(folder / "a/b/c"));
    EXPECT_TRUE(MakeFolders(folder / "a/b/c")); // already there
    EXPECT_FALSE(MakeFolders(folder / "file"));
    EXPECT_FALSE(MakeFolders(folder / "file/below"));
    EXPECT_FALSE(MakeFolders(""));
    struct stat st {};
    // The middle level a/b is checked, not the last one, to show that folders made on the way are
    // owner-only too.
    ASSERT_EQ(::stat((folder / "a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(FileIO, TempNameStemKeepsAtMostItsShareOfTheName) {
    EXPECT_EQ(TempNameStem("notes.txt"), ".notes.txt");
    // The leading dot is not counted in TempStemMax: 300 bytes of name give the dot and
    // TempStemMax letters.
    EXPECT_EQ(TempNameStem(std::string(300, 'n')), "." + std::string(TempStemMax, 'n'));
}
