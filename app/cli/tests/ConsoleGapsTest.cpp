// ConsoleGapsTest.cpp - nothing the console was asked to search is left out
// in silence: paths too long to be opened are reported and make the exit
// status 2, and a parameter file that is not a regular file is refused at
// once.
#include "ConsoleRun.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <dirent.h>
#include <sys/stat.h>

namespace {

using lintrove::testing::TestFolder;

// Removes everything below the folder open as fd, however deep, by
// descriptor (a path to it may be too long for the system); closes fd.
void RemoveBelow(int fd) {
    DIR* dir = fdopendir(fd);
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const int sub = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            RemoveBelow(sub);
            unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name.c_str(), 0);
        }
    }
    closedir(dir);
}

void WriteAt(int dirFd, const std::string& name, const std::string& bytes) {
    const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

TEST(ConsoleGaps, PathsTooLongToOpenAreReportedAndGiveStatusTwo) {
    TestFolder tree;
    // Folders of 250-byte names down to the last level whose path still
    // fits; in it a file that fits, a file whose path does not, and a
    // folder whose path does not.
    const std::string segment(250, 'd');
    std::string last = tree.Path;
    int fd = open(tree.Path.c_str(), O_RDONLY | O_DIRECTORY);
    while (last.size() + 1 + segment.size() + 1 + 8 < PATH_MAX) {
        ASSERT_EQ(mkdirat(fd, segment.c_str(), 0700), 0);
        const int sub = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = sub;
        last += "/" + segment;
    }
    WriteAt(fd, "fits.txt", "needle\n");
    const std::string longName(PATH_MAX - last.size(), 'n');
    WriteAt(fd, longName + ".txt", "needle\n");
    ASSERT_EQ(mkdirat(fd, segment.c_str(), 0700), 0);
    const int deeper = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY);
    WriteAt(deeper, "deep.txt", "needle\n");
    close(deeper);
    close(fd);

    const TResult result = RunCli({"--files", "needle", "*.txt *.log"}, tree.Path);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, last + "/fits.txt\n");
    EXPECT_EQ(result.Err, "lintrove: Unable to search in folder " + last +
                              ": 2 entries have a path longer than 4095 bytes\n");

    RemoveBelow(open(tree.Path.c_str(), O_RDONLY | O_DIRECTORY));
}

TEST(ConsoleGaps, ParameterFileThatIsNotARegularFileIsRefused) {
    TestFolder tree;
    const std::string fifo = tree / "params.par";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer holds the FIFO open, so opening it would not block: only
    // looking at what it is refuses it.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    mkdir((tree / "folder.par").c_str(), 0700);
    for (const std::string& par : {fifo, tree / "folder.par", tree / "missing.par"}) {
        const TResult result = RunCli({"--count", "-F" + par}, tree.Path);
        EXPECT_EQ(result.Status, 2) << par;
        EXPECT_EQ(result.Err, "lintrove: Unable to read parameter file " + par + "\n");
    }
    close(writer);
}

} // namespace
