// FolderListTest.cpp - which entries the walk sees, and of which kind.
#include "platform/files/FolderList.h"

#include "platform/files/TempFolder.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <utility>
#include <vector>

using namespace lintrove;
using lintrove::testing::TestFolder;

TEST(FolderList, ReportsFilesAndRealFoldersOnly) {
    TestFolder dir;
    dir.Write("plain.txt", "x\n");
    mkdir((dir / "sub").c_str(), 0755);
    // Relative link targets are resolved from the folder that holds the link, so these links work
    // whatever the current folder is.
    ASSERT_EQ(symlink("plain.txt", (dir / "link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir / "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Binding a Unix socket to a path creates an entry of socket type there, which gives the
    // listing one more kind to pass over.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = dir / "sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    std::vector<FindEntry> entries;
    // The pattern *.* also takes names without a dot: sub and link-to-file are expected below.
    ASSERT_TRUE(ListFolder(dir.Path, "*.*", entries));
    std::map<std::string, EntryKind> seen;
    for (const auto& e : entries)
        seen[e.Name] = e.Kind;
    // A link to a file counts as a file, but a link to a folder is left out, so a walk cannot be
    // led in circles by links. The dangling link, the FIFO and the socket are left out as well.
    const std::map<std::string, EntryKind> expected = {{"plain.txt", EntryKind::File},
                                                       {"link-to-file", EntryKind::File},
                                                       {"sub", EntryKind::Folder}};
    EXPECT_EQ(seen, expected);
    ::close(sock);
}

// The kernel's files are passed over when a link leads to them, like the
// devices; a link to a stored file is still a file.
TEST(FolderList, LinksToTheKernelsFilesAndToDevicesArePassedOver) {
    TestFolder dir;
    dir.Write("plain.txt", "x\n");
    // The last link is the counterexample: it shows that links are judged by where they lead.
    // Should one of the kernel's files not exist on a machine, its link dangles and is passed over
    // just the same.
    const std::vector<std::pair<std::string, std::string>> links = {
        {"status", "/proc/self/status"},
        {"kmsg", "/proc/kmsg"},
        {"uevent", "/sys/kernel/uevent_seqnum"},
        {"zero", "/dev/zero"},
        {"null", "/dev/null"},
        {"stored", "plain.txt"}};
    for (const auto& [name, target] : links)
        ASSERT_EQ(symlink(target.c_str(), (dir / name).c_str()), 0) << name;

    std::vector<FindEntry> entries;
    ASSERT_TRUE(ListFolder(dir.Path, "*.*", entries));
    std::map<std::string, EntryKind> seen;
    for (const auto& e : entries)
        seen[e.Name] = e.Kind;
    EXPECT_EQ(seen, (std::map<std::string, EntryKind>{{"plain.txt", EntryKind::File},
                                                      {"stored", EntryKind::File}}));
}

// A walk enters the kernel's folders only when it starts among them: "/"
// does not list where /proc and /sys are mounted, /proc itself lists its
// files and folders.
TEST(FolderList, TheKernelsFoldersAreListedOnlyFromAmongThem) {
    // The check inside is an EXPECT because an ASSERT returns without a value and would not
    // compile in a lambda that returns the map. A folder that cannot be listed fails the test and
    // gives an empty map.
    const auto names = [](const std::string& folder) {
        std::vector<FindEntry> entries;
        EXPECT_TRUE(ListFolder(folder, "*.*", entries)) << folder;
        std::map<std::string, EntryKind> seen;
        for (const auto& e : entries)
            seen[e.Name] = e.Kind;
        return seen;
    };
    const auto root = names("/");
    EXPECT_EQ(root.count("proc"), 0u);
    EXPECT_EQ(root.count("sys"), 0u);
    EXPECT_EQ(root.count("usr"), 1u) << "other folders of / are listed";
    const auto proc = names("/proc");
    EXPECT_EQ(proc.count("meminfo"), 1u);
    // Process 1 always has a folder in /proc, so this entry stands for the numbered folders.
    EXPECT_EQ(proc.count("1"), 1u);
    EXPECT_EQ(proc.count("self"), 0u) << "a link to a folder, as anywhere";
    // The path must match by whole components from the root: /process merely begins with the same
    // letters, and /home/proc has the name at a deeper level.
    EXPECT_TRUE(IsKernelPath("/proc") && IsKernelPath("/sys/kernel") && !IsKernelPath("/process") &&
                !IsKernelPath("/home/proc"));
}

TEST(FolderList, PatternsSelectByName) {
    TestFolder dir;
    dir.Write("a.TXT", "");
    dir.Write("b.txt", "");
    dir.Write("c.doc", "");
    std::vector<FindEntry> entries;
    // Letter case does not count in patterns: a.TXT matches *.txt. The names are sorted before the
    // comparison, so the test does not depend on the order of the listing.
    ASSERT_TRUE(ListFolder(dir.Path, "*.txt", entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.TXT", "b.txt"}));
}

TEST(FolderList, UnlistableFolderGivesAnEmptyListAndFalse) {
    // The list starts with an old entry to show that a failed call clears it, so a caller who
    // ignores the result does not go on with names from an earlier folder.
    std::vector<FindEntry> entries{{"stale", EntryKind::File}};
    EXPECT_FALSE(ListFolder("/nonexistent/lintrove", "*.*", entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(IsListableFolder("/nonexistent/lintrove"));
    TestFolder dir;
    EXPECT_TRUE(IsListableFolder(dir.Path));
    EXPECT_FALSE(IsListableFolder(dir.Write("f", "x")));
}

TEST(TempFolder, PrivateFolderIsOwnerOnlyAndNamesAreUnique) {
    const std::string folder = PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    // Repeated calls within the process give the same folder; the check of a's prefix further down
    // relies on that.
    EXPECT_EQ(folder, PrivateTempFolder());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string a = UniqueTempFile("~lt", ".htm");
    const std::string b = UniqueTempFile("~lt", ".htm");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(folder + "/~lt", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".htm");
    // The file already exists when its name is returned. That keeps the name taken, so the next
    // call with the same prefix and ending has to choose another.
    EXPECT_EQ(access(a.c_str(), F_OK), 0);
}
