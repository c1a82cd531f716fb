// ParallelConsoleTest.cpp - the console twin writes exactly the same bytes
// with any number of search threads, in every output mode.
#include "ConsoleRun.h"
#include "support/TestFolder.h"
#include "support/TestZip.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using lintrove::testing::TestFolder;

// Builds one tree of small, dense, long-lined, binary, hidden and unreadable files plus a zip
// archive, then searches it in several output modes with 1, 2 and 8 threads. RunLintrove joins
// status, output and errors into one text. The single-threaded text is the reference for its mode,
// and the other runs must equal it once the elapsed time is masked.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Standard output, standard error and the exit status of lintrove run in
// cwd, as one text to compare.
std::string RunLintrove(const std::vector<std::string>& args, const std::string& cwd) {
    const TResult r = RunCli(args, cwd);
    return "status " + std::to_string(r.Status) + "\nout:\n" + r.Out + "err:\n" + r.Err;
}

} // namespace

TEST(ParallelConsole, EveryModeWritesTheSameBytesWithAnyThreadCount) {
    TestFolder dir;
    const std::string tree = dir.Path + "/tree";
    // Parents come before children, since mkdir makes one level at a time; the empty name makes
    // the tree itself.
    for (const char* folder : {"", "/a", "/a/b", "/c", "/.dot"})
        ASSERT_EQ(mkdir((tree + folder).c_str(), 0755), 0);
    for (int i = 0; i < 60; ++i) {
        std::string text;
        // File 7 gets seven lines, with matches on the first, fourth and seventh, and becomes
        // /a/b/f7.txt. Multiples of 11 give empty files.
        for (int line = 0; line < i % 11; ++line)
            text += (line % 3 == 0 ? "a match here, match\n" : "plain line\n");
        const char* folder = i % 3 == 0 ? "/a" : i % 3 == 1 ? "/a/b" : "/c";
        Write(tree + folder + "/f" + std::to_string(i) + (i % 5 == 0 ? ".log" : ".txt"), text);
    }
    std::string dense;
    // 9000 matches in one file make it likely to finish after files that other threads started
    // later.
    for (int line = 0; line < 3000; ++line)
        dense += "match match match\n";
    Write(tree + "/c/dense.txt", dense);
    Write(tree + "/c/large.txt", std::string(50000, 'm') + " match\n");
    Write(tree + "/a/bin.dat", std::string("match\0\1\2match", 13));
    Write(tree + "/c/locked.txt", "match\n");
    // Without read permission an ordinary user's search fails here, so error text is compared too.
    chmod((tree + "/c/locked.txt").c_str(), 0);
    Write(tree + "/.dot/hidden.txt", "match\n");
    ASSERT_TRUE(lintrove::testing::WriteZip(
        tree + "/a/pack.zip", {{"m.txt", "match\nno\nmatch\n"}, {"n.log", "match\n"}}));

    const std::vector<std::vector<std::string>> modes = {
        {"--list"},
        {"--files"},
        {"--count", "--zip"},
        {"--lines", "--context", "1"},
        {"--csv"},
        {"--html", dir.Path + "/out.html"},
        {"--log", "--count", "-c", "--zip"},
        {"--summary", "--files"},
        {"--files", "-v"},
    };
    for (const auto& mode : modes) {
        std::string single;
        for (const char* threads : {"1", "2", "8"}) {
            std::vector<std::string> args = {"-j", threads};
            args.insert(args.end(), mode.begin(), mode.end());
            // Two specifications: a file both match is searched twice.
            args.insert(args.end(), {"match", "*.txt *.*", tree});
            std::string outcome = RunLintrove(args, dir.Path);
            // Each run writes the same page, so it is read before the next one starts.
            if (mode.front() == "--html") outcome += ReadBytes(dir.Path + "/out.html");
            // The rate line's time is the one thing a run may change.
            outcome = std::regex_replace(outcome, std::regex(" in [0-9]+m [0-9]+s \\([^)]*\\)"),
                                         " in TIME");
            if (single.empty()) {
                // An outcome is never empty, so only the first run lands here. Checking its status
                // keeps runs that all fail alike from passing.
                single = outcome;
                EXPECT_NE(single.find("status 0"), std::string::npos) << mode.front() << single;
            } else {
                EXPECT_EQ(outcome, single) << mode.front() << " with -j" << threads;
            }
        }
    }
}
