// AtomicFile.h - whole-file reads, atomic replacement and the cross-process
// lock that the settings files are written under.
//
// A settings file is never written in place: the new contents go to a fresh
// file in the same folder, are flushed to the disk, and take the old name in
// one rename. A reader therefore always sees either the old file or the new
// one, whole, and a failed write (disk full, no permission) leaves the old
// file as it was. Writers that read, change and write a file hold its
// TFileLock across all three steps, so two processes never lose each other's
// changes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lintrove {

enum class TReadResult {
    Read,      // the file's bytes are in the output
    Missing,   // no entry of that name (or a folder on the way is missing)
    NotAFile,  // a folder, FIFO, device or socket: never read, never replaced
    TooLarge,  // larger than the caller's limit: not read
    Unreadable // it exists, but opening or reading it failed
};

// Reads the whole of a regular file. FIFOs and devices are never opened for
// reading (opening a FIFO would block), so they report NotAFile.
TReadResult ReadWholeFile(const std::string& path, std::size_t maxSize, std::string& contents);

// Replaces path by a file holding exactly contents, atomically: write to a
// temporary file in the same folder, flush it to the disk, rename it over
// path, flush the folder. An existing file keeps its permission bits (and its
// owner where that may be set); a symbolic link is followed and its target
// replaced. Refuses, leaving everything untouched, when path names something
// other than a regular file or a file that is read-only (no write bit set, or
// not writable by this user). Returns false on any failure; the temporary
// file is then removed.
bool ReplaceFileAtomically(const std::string& path, const std::string& contents);
// The same, with the contents written by write into the temporary file's
// descriptor (for contents too large to hold in memory); write returns false
// when it could not write everything.
bool ReplaceFileAtomically(const std::string& path, const std::function<bool(int fd)>& write);

// True when path exists and is a regular file without any write permission
// bit, or one this user may not write.
bool IsReadOnlyFile(const std::string& path);

// An exclusive lock shared by all processes of this user: the lock file
// lockPath is created when locked and removed when unlocked. A lock left by a
// process that died is taken over.
class TFileLock {
public:
    explicit TFileLock(const std::string& lockPath);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Waits up to timeoutMs for the lock; false when it could not be had
    // (held elsewhere all that time, or the lock file cannot be created).
    bool TryLock(int timeoutMs);
    void Unlock();
    bool IsLocked() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

// How long a writer waits for another process to finish its write.
inline constexpr int SettingsLockTimeoutMs = 10000;

// The lock file that guards writes to path.
std::string LockFileNameFor(const std::string& path);

} // namespace lintrove
