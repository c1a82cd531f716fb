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

using namespace lintrove;
using lintrove::testing::TestFolder;

TEST(FolderList, ReportsFilesAndRealFoldersOnly) {
    TestFolder dir;
    dir.Write("plain.txt", "x\n");
    mkdir((dir / "sub").c_str(), 0755);
    ASSERT_EQ(symlink("plain.txt", (dir / "link-to-file").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir / "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = dir / "sock";
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sockPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    std::vector<FindEntry> entries;
    ASSERT_TRUE(ListFolder(dir.Path, "*.*", entries));
    std::map<std::string, EntryKind> seen;
    for (const auto& e : entries)
        seen[e.Name] = e.Kind;
    const std::map<std::string, EntryKind> expected = {{"plain.txt", EntryKind::File},
                                                       {"link-to-file", EntryKind::File},
                                                       {"sub", EntryKind::Folder}};
    EXPECT_EQ(seen, expected);
    ::close(sock);
}

TEST(FolderList, PatternsSelectByName) {
    TestFolder dir;
    dir.Write("a.TXT", "");
    dir.Write("b.txt", "");
    dir.Write("c.doc", "");
    std::vector<FindEntry> entries;
    ASSERT_TRUE(ListFolder(dir.Path, "*.txt", entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.TXT", "b.txt"}));
}

TEST(FolderList, UnlistableFolderGivesAnEmptyListAndFalse) {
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
    EXPECT_EQ(folder, PrivateTempFolder());
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string a = UniqueTempFile("~lt", ".htm");
    const std::string b = UniqueTempFile("~lt", ".htm");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(folder + "/~lt", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".htm");
    EXPECT_EQ(access(a.c_str(), F_OK), 0);
}
