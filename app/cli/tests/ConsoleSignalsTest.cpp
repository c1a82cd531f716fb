// ConsoleSignalsTest.cpp - what the console leaves in the temporary base
// folder: nothing after a closed pipe, and nothing for long after it was
// killed, while the folder of a live run is never touched.
#include "ConsoleRun.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>

namespace {

using lintrove::testing::TestFolder;

// The entries of folder whose names begin with "lintrove-".
std::vector<std::string> OurFolders(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("lintrove-", 0) == 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A run whose standard output is a pipe that the test reads as it likes.
struct TPipedRun {
    pid_t Pid = -1;
    int Out = -1;

    TPipedRun(const std::vector<std::string>& args, const std::string& cwd,
              const std::string& tmp) {
        int fds[2];
        if (pipe(fds) != 0) return;
        Pid = fork();
        if (Pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null < 0 || chdir(cwd.c_str()) != 0) _exit(127);
            dup2(null, 0);
            dup2(fds[1], 1);
            dup2(null, 2);
            close(fds[0]);
            setenv("LINTROVE_HOME", cwd.c_str(), 1);
            setenv("TMPDIR", tmp.c_str(), 1);
            ExecCli(args);
        }
        close(fds[1]);
        Out = fds[0];
    }
    // Once the first row has come, the run has made its folder; it then
    // blocks on the full pipe for as long as nobody reads.
    bool FirstRow() const {
        char c = 0;
        return Out >= 0 && read(Out, &c, 1) == 1;
    }
    int Wait() {
        int status = 0;
        if (Pid > 0) waitpid(Pid, &status, 0);
        Pid = -1;
        return status;
    }
    ~TPipedRun() {
        if (Out >= 0) close(Out);
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            Wait();
        }
    }
};

TEST(ConsoleSignals, NoTemporaryFolderOutlivesItsRun) {
    TestFolder tree;
    TestFolder tmp;
    std::string lines;
    for (int i = 0; i < 100000; ++i)
        lines += "x line\n";
    tree.Write("big.txt", lines);
    const std::vector<std::string> search = {"--lines", "-r-", "x", "big.txt"};
    const auto quickRun = [&] {
        return RunCli({"--count", "-r-", "x", "big.txt"}, tree.Path, {"TMPDIR=" + tmp.Path});
    };

    // The reader goes away (as "| head -1" does): the run stops as on an
    // interrupt and removes its folder.
    {
        TPipedRun run(search, tree.Path, tmp.Path);
        ASSERT_TRUE(run.FirstRow());
        ASSERT_EQ(OurFolders(tmp.Path).size(), 1u);
        // Another run leaves the live run's folder alone.
        EXPECT_EQ(quickRun().Status, 0);
        EXPECT_EQ(OurFolders(tmp.Path).size(), 1u);
        close(run.Out);
        run.Out = -1;
        const int status = run.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_EQ(OurFolders(tmp.Path), std::vector<std::string>{});
    }

    // A killed run leaves its folder; the next run removes it, but not a
    // folder that records no owner, nor a link.
    mkdir((tmp / "lintrove-noownr").c_str(), 0700);
    TestFolder elsewhere;
    elsewhere.Write(".owner", "1\n");
    ASSERT_EQ(symlink(elsewhere.Path.c_str(), (tmp / "lintrove-linked").c_str()), 0);
    const std::vector<std::string> others = OurFolders(tmp.Path);
    {
        TPipedRun run(search, tree.Path, tmp.Path);
        ASSERT_TRUE(run.FirstRow());
        kill(run.Pid, SIGKILL);
        run.Wait();
    }
    EXPECT_EQ(OurFolders(tmp.Path).size(), others.size() + 1);
    EXPECT_EQ(quickRun().Status, 0);
    EXPECT_EQ(OurFolders(tmp.Path), others);
    EXPECT_EQ(access((elsewhere / ".owner").c_str(), F_OK), 0);
}

} // namespace
