// FileProbeTest.cpp - the probe's reads never wait: a descriptor it opened
// non-blocking stays so, and a read that would wait ends the probe's read.
#include "platform/files/FileProbe.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace lintrove;
using lintrove::testing::TestFolder;

namespace {

bool NonBlocking(int fd) {
    return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

} // namespace

// A FIFO with a writer that has written a little and waits: the read takes
// what is there, answers that the next read would wait, and leaves the
// descriptor non-blocking. A regular file reads to its end.
TEST(FileProbe, ReadsNeverWaitAndNeverClearNonBlocking) {
    TestFolder dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc", 3), 3);
    const std::string file = dir.Write("plain.txt", "hello\n");
    const int regular = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(regular, 0);

    const struct {
        const char* What;
        int Fd;
        int64_t Length;
        std::size_t Got;
        TReadEnd End;
    } cases[] = {
        {"a FIFO with a waiting writer", reader, 0, 3, TReadEnd::WouldBlock},
        {"a regular file", regular, 6, 6, TReadEnd::End},
    };
    for (const auto& c : cases) {
        char buffer[64];
        TReadEnd end = TReadEnd::Full;
        EXPECT_EQ(ReadWithoutWaiting(c.Fd, buffer, sizeof buffer, c.Length, end), c.Got) << c.What;
        EXPECT_EQ(end, c.End) << c.What;
        EXPECT_TRUE(NonBlocking(c.Fd)) << c.What;
    }
    ::close(reader);
    ::close(writer);
    ::close(regular);
}

// The probe never opens a FIFO (it would have to wait for a writer), and
// the descriptor it keeps of a regular file is still non-blocking.
TEST(FileProbe, KeptDescriptorStaysNonBlockingAndAFifoIsNeverOpened) {
    TestFolder dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.Write("plain.txt", "hello\n");

    TProbedFile kept;
    const FileProbeResult probed = ProbeFile(file, 16, &kept);
    ASSERT_TRUE(probed.Opened);
    EXPECT_EQ(probed.Head, "hello\n");
    EXPECT_TRUE(probed.EndsWithLineFeed);
    ASSERT_TRUE(kept.Holds(file));
    EXPECT_TRUE(NonBlocking(kept.Fd));

    EXPECT_FALSE(ProbeFile(fifo, 16, &kept).Opened);
    EXPECT_FALSE(kept.Holds(fifo));
    EXPECT_FALSE(ProbeFile(fifo, 16).Opened);
}
