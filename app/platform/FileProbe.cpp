// FileProbe.cpp - one guarded look at a file's head, tail, size and date.
#include "FileProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {
namespace {

// Opens path for reading only when it is a regular file; -1 otherwise.
int OpenRegular(const std::string& path, struct stat& st) {
    // Look before opening: FIFOs and devices are never opened at all.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FileProbeResult ProbeFile(const std::string& path, std::size_t headSize) {
    FileProbeResult result;
    struct stat st {};
    const int fd = OpenRegular(path, st);
    if (fd < 0) return result;
    result.Opened = true;
    result.DateTime = FileTimeToDateTime(st.st_mtime);
    result.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    result.Size = static_cast<int64_t>(st.st_size);
    result.Head.resize(headSize);
    std::size_t got = 0;
    while (got < headSize) {
        const ssize_t n = ::read(fd, result.Head.data() + got, headSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    result.Head.resize(got);
    if (result.Size > 0) {
        char last = 0;
        if (pread(fd, &last, 1, static_cast<off_t>(result.Size - 1)) == 1)
            result.EndsWithLineFeed = last == '\n';
    }
    ::close(fd);
    return result;
}

bool FileStamp(const std::string& path, TDateTime& value, int64_t& modifiedNs, int64_t& size) {
    struct stat st {};
    const int fd = OpenRegular(path, st);
    if (fd < 0) return false;
    ::close(fd);
    value = FileTimeToDateTime(st.st_mtime);
    modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    size = static_cast<int64_t>(st.st_size);
    return true;
}

bool FileDateTime(const std::string& path, TDateTime& value) {
    int64_t ns = 0, size = 0;
    return FileStamp(path, value, ns, size);
}

} // namespace lintrove
