// ReplaceLock.h - the lock that lets only one replace at a time work on a
// file, across windows and console runs.
//
// The lock is an advisory whole-file lock (flock) on an open descriptor of
// the file: it belongs to that open file description, so it is held for as
// long as the descriptor stays open and is released by the kernel when the
// process ends in any way, a kill included. Programs that take no lock are
// not kept out by it.
#pragma once

namespace lintrove {

// How long a replace waits for another replace of the same file to finish
// before it refuses the file.
inline constexpr int ReplaceLockWaitMs = 2000;

enum class TLockResult {
    Locked,      // the lock is held through fd
    Busy,        // another open file holds it all the time waited
    Unsupported, // the file system keeps no such locks: nothing is held
};

// Takes the exclusive lock of the open file fd, waiting up to waitMs.
TLockResult LockForReplace(int fd, int waitMs);

// Takes the exclusive lock of fd only when nobody holds it (no waiting).
bool TryLockForReplace(int fd);

} // namespace lintrove
