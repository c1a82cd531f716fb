// TestProcesses.h - writers in processes of their own, as two windows are:
// a test starts a few forked children that each run one body, may read what
// they write while they run, and learns whether every child succeeded.
//
// A child leaves with _exit, so nothing of the parent's test machinery (its
// results, its temporary folders) runs twice; every child is reaped before
// the object is gone, also when an assertion leaves the test early.
#pragma once

#include <cerrno>
#include <functional>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lintrove::testing {

class TChildProcesses {
public:
    // Starts count children; child i runs body(i) and succeeds when it
    // returns true (and does not throw).
    TChildProcesses(int count, const std::function<bool(int)>& body) {
        for (int i = 0; i < count; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                bool ok = false;
                try {
                    ok = body(i);
                } catch (...) {
                }
                ::_exit(ok ? 0 : 1);
            }
            if (child < 0) {
                ++Failures;
                continue;
            }
            Children.push_back(child);
        }
        Count = static_cast<int>(Children.size());
    }
    ~TChildProcesses() { Wait(); }
    TChildProcesses(const TChildProcesses&) = delete;
    TChildProcesses& operator=(const TChildProcesses&) = delete;

    // How many children were started (fewer than asked when fork failed).
    int Started() const { return Count; }

    // Reaps the children that have ended, without waiting for the others;
    // true while any still runs.
    bool Running() {
        Reap(WNOHANG);
        return !Children.empty();
    }

    // Waits for every child still running; how many children failed or
    // could not be started.
    int Wait() {
        Reap(0);
        return Failures;
    }

private:
    void Reap(int options) {
        for (auto it = Children.begin(); it != Children.end();) {
            int status = 0;
            pid_t done = ::waitpid(*it, &status, options);
            while (done < 0 && errno == EINTR)
                done = ::waitpid(*it, &status, options);
            if (done == 0) {
                ++it;
                continue;
            }
            if (done != *it || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++Failures;
            it = Children.erase(it);
        }
    }

    std::vector<pid_t> Children; // started and not yet reaped
    int Count = 0;
    int Failures = 0;
};

} // namespace lintrove::testing
