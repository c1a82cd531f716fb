// ReplaceLock.cpp - the whole-file advisory lock of a replace.
#include "platform/files/ReplaceLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <thread>

namespace lintrove {

// Both functions try flock without blocking and repeat at once after a signal; LockForReplace also
// sleeps between tries, for 1, 2, 4 and so on up to 50 ms, until its deadline.
TLockResult LockForReplace(int fd, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return TLockResult::Locked;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return TLockResult::Unsupported; // ENOLCK, EINVAL ...
        // Checked only after a failed try, so a waitMs of 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return TLockResult::Busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

bool TryLockForReplace(int fd) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

} // namespace lintrove
