// FileIO.cpp - the descriptor helpers over POSIX calls.
#include "platform/files/FileIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lintrove {

void TFd::Reset(int fd) {
    // Resetting to the descriptor already held must not close it, or Fd would name a closed
    // descriptor.
    if (Fd >= 0 && Fd != fd) ::close(Fd);
    Fd = fd;
}

bool TFd::Close() {
    if (Fd < 0) return true;
    // The descriptor is gone after close whatever it reports, EINTR included.
    return ::close(Release()) == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // An interrupted write took nothing, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        // If 4 of 10 bytes were taken, the next pass writes the remaining 6 from data + 4.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    if (WriteAll(fd, data, size)) return true;
    // Copied at once, since a later call, such as the caller's close, may overwrite errno.
    error = errno;
    return false;
}

void SyncFolder(const std::string& folder) {
    TFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) ::fsync(fd.Get());
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return false;
    // Starting at 1 keeps a leading slash from giving an empty prefix: "/a/b" makes "/a" at i = 2,
    // then "/a/b" at i = 4.
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/') continue;
        // EEXIST also comes back for a plain file, so the stat below decides the result.
        if (::mkdir(folder.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && SameFile(sa, sb);
}

std::string TempNameStem(const std::string& name) {
    // The cut counts bytes, so it may split a multi-byte character; shorter names stay whole.
    return "." + name.substr(0, TempStemMax);
}

} // namespace lintrove
