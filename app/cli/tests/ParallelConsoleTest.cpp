// ParallelConsoleTest.cpp - the console twin writes exactly the same bytes
// with any number of search threads, in every output mode.
#include "TestFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using lintrove::testing::TestFolder;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Standard output, standard error and the exit status of lintrove run in cwd.
std::string RunLintrove(const std::vector<std::string>& args, const std::string& cwd) {
    const std::string outPath = cwd + "/.stdout";
    const std::string errPath = cwd + "/.stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("LINTROVE_HOME", cwd.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(LINTROVE_CLI));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(LINTROVE_CLI, argv.data());
        _exit(127);
    }
    int status = 0;
    const int code =
        pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string result = "status " + std::to_string(code) + "\nout:\n" + ReadAll(outPath) +
                         "err:\n" + ReadAll(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : members) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace

TEST(ParallelConsole, EveryModeWritesTheSameBytesWithAnyThreadCount) {
    TestFolder dir;
    const std::string tree = dir.Path + "/tree";
    for (const char* folder : {"", "/a", "/a/b", "/c", "/.dot"})
        ASSERT_EQ(mkdir((tree + folder).c_str(), 0755), 0);
    for (int i = 0; i < 60; ++i) {
        std::string text;
        for (int line = 0; line < i % 11; ++line)
            text += (line % 3 == 0 ? "a match here, match\n" : "plain line\n");
        const char* folder = i % 3 == 0 ? "/a" : i % 3 == 1 ? "/a/b" : "/c";
        Write(tree + folder + "/f" + std::to_string(i) + (i % 5 == 0 ? ".log" : ".txt"), text);
    }
    std::string dense;
    for (int line = 0; line < 3000; ++line)
        dense += "match match match\n";
    Write(tree + "/c/dense.txt", dense);
    Write(tree + "/c/large.txt", std::string(50000, 'm') + " match\n");
    Write(tree + "/a/bin.dat", std::string("match\0\1\2match", 13));
    Write(tree + "/c/locked.txt", "match\n");
    chmod((tree + "/c/locked.txt").c_str(), 0);
    Write(tree + "/.dot/hidden.txt", "match\n");
    WriteZip(tree + "/a/pack.zip", {{"m.txt", "match\nno\nmatch\n"}, {"n.log", "match\n"}});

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
            if (mode.front() == "--html") outcome += ReadAll(dir.Path + "/out.html");
            // The rate line's time is the one thing a run may change.
            outcome = std::regex_replace(outcome, std::regex(" in [0-9]+m [0-9]+s \\([^)]*\\)"),
                                         " in TIME");
            if (single.empty()) {
                single = outcome;
                EXPECT_NE(single.find("status 0"), std::string::npos) << mode.front() << single;
            } else {
                EXPECT_EQ(outcome, single) << mode.front() << " with -j" << threads;
            }
        }
    }
}
