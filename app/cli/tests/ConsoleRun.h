// ConsoleRun.h - runs the built console twin in a folder made by a test and
// collects its standard output, standard error and exit status.
#pragma once

#include "support/TestFiles.h"

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TResult {
    int Status = -1; // the exit status, -1 when the program did not exit
    std::string Out;
    std::string Err;
};

using lintrove::testing::ReadBytes;

// Runs lintrove with args in folder cwd; extraEnv entries are "NAME=value".
inline TResult RunCli(const std::vector<std::string>& args, const std::string& cwd,
                      const std::vector<std::string>& extraEnv = {}) {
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
        // A run that goes wrong (say, one that searches its own output) is
        // ended at 1 GiB written to one file, before it fills the disk.
        const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The program's settings live in the test's folder, never the user's.
        setenv("LINTROVE_HOME", cwd.c_str(), 1);
        for (const std::string& entry : extraEnv)
            putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(LINTROVE_CLI));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(LINTROVE_CLI, argv.data());
        _exit(127);
    }
    TResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.Status = WEXITSTATUS(status);
    result.Out = ReadBytes(outPath);
    result.Err = ReadBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

} // namespace
