// AtomicFile.cpp - whole-file reads, atomic replacement, the writers' lock.
#include "platform/persistence/AtomicFile.h"

#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lintrove {
namespace {

// Scans the process status line by line for the umask field, an octal number: "Umask: 0022" gives
// 022. When the file cannot be opened or has no such line, 022 is assumed, so a new file is then
// group and world readable but writable by its owner alone.
mode_t CurrentUmask() {
    // Read, never set: umask() itself would change it for every thread.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 022;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    return 022;
}

// The process id keeps processes apart, the atomic counter keeps threads apart, and the random
// part avoids names left behind by an earlier process with the same id. Process 1234 gets
// ".1234-0-" plus eight hex digits plus ".tmp" on its first call.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char text[64];
    std::snprintf(text, sizeof text, ".%ld-%u-%08llx.tmp", static_cast<long>(getpid()),
                  counter.fetch_add(1), static_cast<unsigned long long>(random() & 0xffffffffu));
    return text;
}

bool IsReadOnly(const struct stat& st, const std::string& path) {
    // The write bits stand for a read-only attribute even where the user
    // (root) could write regardless.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace

TReadResult ReadWholeFile(const std::string& path, std::size_t maxSize, std::string& contents) {
    contents.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : TReadResult::Unreadable;
    // Checked before the open, because opening a device or FIFO can itself have effects.
    if (!S_ISREG(st.st_mode)) return TReadResult::NotAFile;
    if (static_cast<std::size_t>(st.st_size) > maxSize) return TReadResult::TooLarge;

    // O_NONBLOCK: should the name have become a FIFO since the stat, opening
    // it must still not wait for a writer.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.Valid()) return errno == ENOENT ? TReadResult::Missing : TReadResult::Unreadable;
    // The name may point to something else by now, so type and size are taken again from the
    // descriptor that is actually read.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return TReadResult::NotAFile;
    contents.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    TReadResult result = TReadResult::Read;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 bytes does. With a
        // 10-byte file and a limit of 10, the buffer grows to 4106, the next read returns 0, and
        // the result is exactly 10 bytes. A file that reports size 0 but has contents is read the
        // same way.
        if (got == contents.size()) {
            // The file may have grown since the fstat; read on up to the limit.
            if (contents.size() > maxSize) {
                result = TReadResult::TooLarge;
                break;
            }
            contents.resize(contents.size() + 4096);
        }
        const ssize_t n = ::read(fd.Get(), contents.data() + got, contents.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = TReadResult::Unreadable;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    fd.Reset();
    if (result != TReadResult::Read) {
        contents.clear();
        return result;
    }
    contents.resize(got);
    // The last growth step can reach past the limit, so the count of bytes read decides: 12 bytes
    // against a limit of 10 fit in the 4106-byte buffer but are still too large.
    return got > maxSize ? TReadResult::TooLarge : TReadResult::Read;
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st, path);
}

bool ReplaceFileAtomically(const std::string& path, const std::string& contents) {
    return ReplaceFileAtomically(path, [&contents](int fd) { return WriteAll(fd, contents); });
}

bool ReplaceFileAtomically(const std::string& path, const std::function<bool(int fd)>& write) {
    if (path.empty()) return false;
    std::string target = path;
    struct stat st {};
    bool exists = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) return false; // a dangling link: nothing sensible to replace
            target = real;
            std::free(real);
            // The earlier lstat described the link itself; mode and owner must come from its
            // target.
            if (::stat(target.c_str(), &st) != 0) return false;
        }
        // A rename needs write permission on the folder only, so without this test a read-only
        // file would be replaced.
        if (!S_ISREG(st.st_mode) || IsReadOnly(st, target)) return false;
        exists = true;
    } else if (errno != ENOENT) {
        return false;
    }

    const std::string folder = FolderOf(target);
    const std::string stem = TempNameStem(BaseName(target));
    std::string temp;
    TFd fd;
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        temp = folder + "/" + stem + UniqueSuffix();
        fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        // Only a name collision is worth another try with a new suffix; O_EXCL ensures that an
        // existing file is never opened here.
        if (!fd.Valid() && errno != EEXIST) return false;
    }
    if (!fd.Valid()) return false;

    bool ok = write(fd.Get());
    if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        if (::fchown(fd.Get(), st.st_uid, st.st_gid) != 0) {
            // Not permitted for an ordinary user; the file is then ours.
        }
    }
    // Set after the ownership change, since that can clear the set-user-ID and set-group-ID bits.
    // Until here the file is 0600, so nobody else can open it half written. A new file under umask
    // 022 gets 0644.
    const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ok = ok && ::fchmod(fd.Get(), mode) == 0;
    // Flushed before the rename, or a crash could leave the final name on incomplete contents.
    ok = ok && ::fsync(fd.Get()) == 0;
    // Closed explicitly, because a write error may be reported only now.
    if (!fd.Close()) ok = false;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is already in place, so the outcome of this flush does not change the result.
    SyncFolder(folder);
    return true;
}

std::string LockFileNameFor(const std::string& path) {
    return path + ".lock";
}

struct TFileLock::TImpl {
    explicit TImpl(const std::string& lockPath)
        : Lock(QFile::decodeName(QByteArray::fromStdString(lockPath))) {}
    QLockFile Lock;
};

TFileLock::TFileLock(const std::string& lockPath) : D(std::make_unique<TImpl>(lockPath)) {}

TFileLock::~TFileLock() = default; // QLockFile unlocks when destroyed

bool TFileLock::TryLock(int timeoutMs) {
    // Locking is not counted: a repeated call succeeds at once, and a single Unlock releases the
    // lock.
    if (D->Lock.isLocked()) return true;
    // QLockFile's own waiting sleeps 100 ms, then ever longer; a settings
    // write holds the lock for milliseconds, so poll briefly instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // Tried before the deadline is looked at, so a timeout of 0 still makes one attempt.
        if (D->Lock.tryLock(0)) return true;
        if (D->Lock.error() != QLockFile::LockFailedError) return false; // cannot be created
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        // Pauses run 1, 2, 4, 8, 16 and then 20 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void TFileLock::Unlock() {
    D->Lock.unlock();
}

bool TFileLock::IsLocked() const {
    return D->Lock.isLocked();
}

} // namespace lintrove
