// ConsoleRun.h - runs the built console twin in a folder made by a test and
// collects its standard output, standard error and exit status.
#pragma once

#include "support/TestFiles.h"

#include <csignal>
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

// In a forked child: replaces it with lintrove run with args (exit status
// 127 when that cannot start).
[[noreturn]] inline void ExecCli(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(LINTROVE_CLI)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(LINTROVE_CLI, argv.data());
    _exit(127);
}

// Runs lintrove with args in folder cwd; extraEnv entries are "NAME=value".
// With a limit (seconds), a run still going then is killed and its Status
// is -1, so a test of something that must not hang cannot hang itself.
// With fileSize (bytes), a write past that size in any file fails as on a
// full disk (EFBIG, the signal ignored).
inline TResult RunCli(const std::vector<std::string>& args, const std::string& cwd,
                      const std::vector<std::string>& extraEnv = {}, int limit = 0,
                      rlim_t fileSize = 0) {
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
        const rlim_t most = fileSize > 0 ? fileSize : rlim_t(1) << 30;
        const rlimit sizeLimit{most, most};
        setrlimit(RLIMIT_FSIZE, &sizeLimit);
        if (fileSize > 0) signal(SIGXFSZ, SIG_IGN);
        // The program's settings live in the test's folder, never the user's.
        setenv("LINTROVE_HOME", cwd.c_str(), 1);
        for (const std::string& entry : extraEnv)
            putenv(const_cast<char*>(entry.c_str()));
        ExecCli(args);
    }
    TResult result;
    int status = 0;
    bool ended = false;
    if (pid > 0 && limit <= 0) {
        ended = waitpid(pid, &status, 0) == pid;
    } else if (pid > 0) {
        for (int tick = 0; !ended && tick < limit * 10; ++tick) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) usleep(100 * 1000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    if (ended && WIFEXITED(status)) result.Status = WEXITSTATUS(status);
    result.Out = ReadBytes(outPath);
    result.Err = ReadBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

} // namespace
