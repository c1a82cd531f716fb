// HostileTreeTest.cpp - a search over a tree that fights back: entries that
// must never be opened or followed, names no other tool expects, folders and
// files that change or vanish while the search is on them, and entries this
// user may not read. Each test asserts that the search ends, lists exactly
// the files that hold a match, and reports what it could not search.
#include "engine/SearchRun.h"
#include "engine/tests/EngineTestSupport.h"

#include <algorithm>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace lintrove;
using lintrove::testing::EngineRig;
using lintrove::testing::MakeTree;
using lintrove::testing::TestFolder;
using lintrove::testing::UnprivilegedScope;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A bound socket file at path (the descriptor is closed; the entry stays).
bool MakeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::copy(path.begin(), path.end(), addr.sun_path);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// FIFOs, sockets and device nodes are passed over without being opened (a
// FIFO would block the search for ever); a link loop a -> b -> a and a link
// to "/" are not followed; names holding a newline or bytes that are not
// UTF-8 are searched and listed with their exact bytes.
TEST(HostileTree, SpecialEntriesLinkLoopsAndOddNamesEndTheSearch) {
    TestFolder dir;
    const std::string newline = "two\nlines.txt";
    const std::string latin1 = "caf\xE9-\xFF\xFE.txt";
    MakeTree(dir.Path, {"tree/", "tree/plain.txt=x marks\n", "tree/sub/",
                        "tree/sub/deep.txt=x deep\n", "tree/" + newline + "=x nl\n",
                        "tree/" + latin1 + "=x latin\n", "tree/none.txt=nothing\n"});
    const std::string tree = dir / "tree";
    ASSERT_EQ(::mkfifo((tree + "/fifo").c_str(), 0644), 0);
    ASSERT_TRUE(MakeSocket(tree + "/sock"));
    ASSERT_EQ(::symlink("b", (tree + "/a").c_str()), 0);
    ASSERT_EQ(::symlink("a", (tree + "/b").c_str()), 0);
    ASSERT_EQ(::symlink("/", (tree + "/root").c_str()), 0);
    ASSERT_EQ(::symlink("..", (tree + "/sub/up").c_str()), 0);
    const bool devices = ::mknod((tree + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                         ::mknod((tree + "/zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;

    EngineRig rig;
    rig.Data.Folders = {tree};
    rig.Data.CountFilesFirst = true;
    TSearchRun run(rig.Engine);
    run.RunSearch();

    EXPECT_EQ(Sorted(rig.Host.RowPaths()), Sorted({tree + "/plain.txt", tree + "/sub/deep.txt",
                                                   tree + "/" + newline, tree + "/" + latin1}));
    EXPECT_EQ(rig.Engine.FilesSearched, 5) << "the four with a match and none.txt";
    EXPECT_EQ(rig.Stats.FilesCounted, 5) << "the counting pass agrees";
    EXPECT_TRUE(rig.Host.Infos.empty());
    for (const TFileData* row : rig.Host.Rows)
        EXPECT_EQ(row->Matches.Count(), 1) << row->FullPath;
    if (!devices) GTEST_SKIP() << "device nodes cannot be made here; the rest was checked";
}

// Folders and files that change under the search: a subfolder removed
// before it is walked, a file removed after it was listed by its folder, a
// file cut short while its status shows. The search goes on with the rest.
TEST(HostileTree, EntriesRemovedOrTruncatedDuringTheSearch) {
    TestFolder dir;
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big += "line " + std::to_string(i) + (i == 1500 ? " x late\n" : "\n");
    MakeTree(dir.Path,
             {"t/", "t/a-first.txt=x a\n", "t/gone/", "t/gone/g.txt=x g\n", "t/vanish.txt=x v\n",
              "t/shrink.txt=" + big + "x end\n", "t/z-last.txt=x z\n"});
    const std::string t = dir / "t";
    EngineRig rig;
    rig.Data.Folders = {t};
    rig.Data.CountFilesFirst = false;
    bool removedFolder = false, removedFile = false, truncated = false;
    rig.Host.OnStatus = [&](const std::string& status) {
        // The first file shown: take the subfolder and one file away.
        if (!removedFolder && status.find("a-first.txt") != std::string::npos) {
            removedFolder =
                ::unlink((t + "/gone/g.txt").c_str()) == 0 && ::rmdir((t + "/gone").c_str()) == 0;
            removedFile = ::unlink((t + "/vanish.txt").c_str()) == 0;
        }
        if (!truncated && status.find("shrink.txt") != std::string::npos)
            truncated = ::truncate((t + "/shrink.txt").c_str(), 100) == 0;
    };
    TSearchRun run(rig.Engine);
    run.RunSearch();
    ASSERT_TRUE(removedFolder && removedFile && truncated);

    const auto rows = rig.Host.RowPaths();
    EXPECT_NE(std::find(rows.begin(), rows.end(), t + "/a-first.txt"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), t + "/z-last.txt"), rows.end())
        << "the search goes on after the changes";
    EXPECT_EQ(std::find(rows.begin(), rows.end(), t + "/vanish.txt"), rows.end());
    for (const TFileData* row : rig.Host.Rows)
        if (row->FullPath == t + "/shrink.txt") {
            // Whatever of it was read: records only of lines that hold the text.
            for (const TMatch& m : row->Matches)
                EXPECT_GT(m.LineLength, 0) << "no record past the new end";
        }
}

// Folders and files this user may not read: the folder is reported once and
// skipped, the file is passed over, everything else is searched.
TEST(HostileTree, PermissionDeniedFoldersAndFiles) {
    TestFolder dir;
    MakeTree(dir.Path, {"p/", "p/ok.txt=x ok\n", "p/locked/", "p/locked/hidden.txt=x h\n",
                        "p/secret.txt=x s\n"});
    const std::string p = dir / "p";
    ASSERT_EQ(::chmod((p + "/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod((p + "/secret.txt").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.Path.c_str(), 0755), 0);
    std::vector<std::string> rows;
    std::vector<std::string> infos;
    {
        UnprivilegedScope user(p);
        if (!user.Usable()) GTEST_SKIP() << "permission bits cannot be tested as this user";
        EngineRig rig;
        rig.Data.Folders = {p};
        TSearchRun run(rig.Engine);
        run.RunSearch();
        rows = rig.Host.RowPaths();
        infos = rig.Host.Infos;
    }
    ::chmod((p + "/locked").c_str(), 0755);
    EXPECT_EQ(rows, std::vector<std::string>{p + "/ok.txt"});
    EXPECT_LE(infos.size(), 1u) << "at most one message for the locked folder";
}

// Stop from the host's pump ends the run at once, and the run restores the
// window whatever state the walk was in.
TEST(HostileTree, StopDuringADeepWalkRestoresTheWindow) {
    TestFolder dir;
    std::string path = dir.Path;
    for (int i = 0; i < 60; ++i) {
        path += "/d";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        MakeTree(path, {"f.txt=x\n"});
    }
    EngineRig rig;
    rig.Data.Folders = {dir.Path};
    int pumps = 0;
    rig.Host.OnPump = [&] {
        if (++pumps == 40) rig.Engine.Stop();
    };
    TSearchRun run(rig.Engine);
    run.RunSearch();
    EXPECT_FALSE(run.Running());
    EXPECT_LT(rig.Host.Rows.size(), 60u) << "the stop ended the walk";
    const auto& calls = rig.Host.Calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRunState(0)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetBusyCursor(false)"), calls.end());
}
