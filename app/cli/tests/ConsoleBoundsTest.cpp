// ConsoleBoundsTest.cpp - what the console reads is bounded: an archive
// passes its extract limit with its message and a line saying why, leaving
// nothing behind; links to the kernel's files and to devices are passed
// over, so a search through them ends.
#include "ConsoleRun.h"
#include "model/ProgramData.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using lintrove::testing::TestFolder;

// Long enough for any machine; only a run that hangs reaches it.
constexpr int HangLimit = 120;

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

TEST(ConsoleBounds, ArchivePastTheStoredExtractLimitIsReportedAndLeavesNothing) {
    TestFolder tree;
    TestFolder temp;
    tree.Write("plain.txt", "x\n");
    std::string lines;
    while (lines.size() < (1u << 20))
        lines += "x\n";
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("m" + std::to_string(100 + i) + ".txt");
    ASSERT_TRUE(lintrove::testing::WriteOverlappingZip(tree / "bomb.zip", lines, names));
    // The window's setting, in the settings folder the run uses.
    setenv("LINTROVE_HOME", tree.Path.c_str(), 1);
    lintrove::TProgramData program;
    program.SetDefaults();
    program.ZipExtractLimit = 2;
    program.WriteSettings();
    unsetenv("LINTROVE_HOME");

    const TResult result =
        RunCli({"--files", "--zip", "-r-", "x", "*.txt"}, tree.Path, {"TMPDIR=" + temp.Path});
    EXPECT_EQ(result.Status, 2) << result.Err;
    EXPECT_EQ(result.Out, tree / "plain.txt" + "\n");
    EXPECT_NE(
        result.Err.find("Skipped: " + tree / "bomb.zip" +
                        ", extracting it would pass the ZIP extract limit of 2097152 bytes\n"),
        std::string::npos)
        << result.Err;
    EXPECT_NE(result.Err.find("lintrove: Unable to search ZIP " + tree / "bomb.zip" + "\n"),
              std::string::npos)
        << result.Err;
    EXPECT_TRUE(Entries(temp.Path).empty()) << "no private folder, no member left";
}

// Links to /proc and /sys files and to character devices (reading /dev/zero
// would never end, /proc/kmsg waits for the kernel's next message) are
// passed over; a link to a stored file is searched.
TEST(ConsoleBounds, LinksToTheKernelsFilesAndToDevicesArePassedOverAndTheSearchEnds) {
    TestFolder tree;
    tree.Write("plain.txt", "x\n");
    const std::vector<std::pair<std::string, std::string>> links = {
        {"status.txt", "/proc/self/status"},
        {"kmsg.txt", "/proc/kmsg"},
        {"uevent.txt", "/sys/kernel/uevent_seqnum"},
        {"zero.txt", "/dev/zero"},
        {"null.txt", "/dev/null"},
        {"stored.txt", "plain.txt"}};
    for (const auto& [name, target] : links)
        ASSERT_EQ(symlink(target.c_str(), (tree / name).c_str()), 0) << name;

    // Inverted: every file with a line is listed, so what was read shows.
    const TResult result =
        RunCli({"--files", "-v", "-r-", "QZQZQ", "*.txt"}, tree.Path, {}, HangLimit);
    ASSERT_NE(result.Status, -1) << "the search hung and was killed";
    EXPECT_EQ(result.Status, 0) << result.Err;
    std::vector<std::string> listed;
    std::size_t start = 0;
    for (std::size_t end; (end = result.Out.find('\n', start)) != std::string::npos;
         start = end + 1)
        listed.push_back(result.Out.substr(start, end - start));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{tree / "plain.txt", tree / "stored.txt"}));
}

} // namespace
