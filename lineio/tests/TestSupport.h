// TestSupport.h - small helpers shared by the libtln32 tests: whole-file
// writes, and running a check in a forked child (for process-wide settings
// such as resource limits). Temporary folders and whole-file reads come from
// the project's shared test helpers.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <sys/wait.h>
#include <unistd.h>

namespace tlntest {

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

using lintrove::testing::ReadBytes;

// Runs body in a forked child and returns its exit code (128 + signal when a
// signal ended it). The child leaves with _exit, so nothing of the parent's
// test machinery runs twice.
inline int RunInChild(const std::function<int()>& body, bool leaveWithExit = false) {
    pid_t child = fork();
    if (child == 0) {
        int code = body();
        if (leaveWithExit) std::exit(code);
        _exit(code);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace tlntest
