// FileProbe.cpp - one guarded look at a file's head, tail, size and date.
#include "FileProbe.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {
namespace {

// Opens name (relative to folder, or a path with AT_FDCWD) for reading only
// when it is a regular file; -1 otherwise.
int OpenRegular(int folder, const char* name, struct stat& st) {
    // Look before opening: FIFOs and devices are never opened at all.
    if (::fstatat(folder, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until size bytes are in or the file ends: the count, and whether the
// read met the end. A short read that stops exactly at the length fstat gave
// is the end without asking again; any other short read is asked again.
std::size_t ReadUpTo(int fd, char* into, std::size_t size, int64_t length, bool& metEnd) {
    std::size_t got = 0;
    metEnd = false;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            metEnd = n == 0;
            break;
        }
        got += static_cast<std::size_t>(n);
        if (got < size && static_cast<int64_t>(got) == length) {
            metEnd = true;
            break;
        }
    }
    return got;
}

// What the keeper of this thread holds; Active counts the live keepers.
// The folder of the last probe stays open as well: a walk probes a folder's
// files one after another, and each is then found from its folder instead
// of from the root.
struct TKeeperState {
    int Active = 0;
    TKeptFile Kept;
    std::string FolderPath;
    int FolderFd = -1;
};

thread_local TKeeperState Keeper;

void CloseFolder() {
    if (Keeper.FolderFd >= 0) ::close(Keeper.FolderFd);
    Keeper.FolderFd = -1;
    Keeper.FolderPath.clear();
}

// The descriptor to open path's name from and the name: its kept folder
// and the last segment, or AT_FDCWD and the whole path.
int FolderOf(const std::string& path, const char*& name) {
    name = path.c_str();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return AT_FDCWD;
    // A path too long to be opened by name is not reached through its
    // folder either: the search reads what the probe opened, and a file
    // nothing else could open (to view, edit or replace) is not found.
    if (path.size() >= PATH_MAX) return AT_FDCWD;
    const std::string_view folder =
        slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
    if (Keeper.FolderFd < 0 || folder != Keeper.FolderPath) {
        CloseFolder();
        const int fd = ::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return AT_FDCWD;
        Keeper.FolderFd = fd;
        Keeper.FolderPath = folder;
    }
    name = path.c_str() + slash + 1;
    return Keeper.FolderFd;
}

void CloseKept() {
    if (Keeper.Kept.Fd >= 0) ::close(Keeper.Kept.Fd);
    Keeper.Kept.Fd = -1;
    Keeper.Kept.Path.clear();
    Keeper.Kept.Used = 0;
    Keeper.Kept.WholeFile = false;
}

} // namespace

TProbeKeeper::TProbeKeeper() {
    ++Keeper.Active;
}

TProbeKeeper::~TProbeKeeper() {
    if (--Keeper.Active == 0) {
        CloseKept();
        CloseFolder();
        // A large file's block is not held between searches.
        std::vector<char>().swap(Keeper.Kept.Block);
    }
}

TKeptFile* KeptProbe(const std::string& path) {
    TKeptFile& kept = Keeper.Kept;
    return kept.Fd >= 0 && kept.Path == path ? &kept : nullptr;
}

void ReleaseKeptProbe() {
    CloseKept();
}

void ForgetProbeFolder() {
    CloseFolder();
}

FileProbeResult ProbeFile(const std::string& path, std::size_t headSize) {
    FileProbeResult result;
    const bool keep = Keeper.Active > 0;
    if (keep) CloseKept();
    struct stat st {};
    const char* name = path.c_str();
    const int folder = keep ? FolderOf(path, name) : AT_FDCWD;
    const int fd = OpenRegular(folder, name, st);
    if (fd < 0) return result;
    result.Opened = true;
    result.DateTime = FileTimeToDateTime(st.st_mtime);
    result.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    result.Size = static_cast<int64_t>(st.st_size);
    result.Device = static_cast<uint64_t>(st.st_dev);
    result.Inode = static_cast<uint64_t>(st.st_ino);
    bool metEnd = false;
    std::size_t got = 0;
    if (keep) {
        // One read of a block that holds the head and, for most files, the
        // whole file; the head is its start, exactly as a read of headSize
        // bytes would give it.
        TKeptFile& kept = Keeper.Kept;
        // The block only ever grows, so it is not cleared for every file.
        const std::size_t block = std::max(headSize, TProbeKeeper::BlockSize);
        if (kept.Block.size() < block) kept.Block.resize(block);
        got = ReadUpTo(fd, kept.Block.data(), block, result.Size, metEnd);
        kept.Used = got;
        result.Head.assign(kept.Block.data(), std::min(got, headSize));
    } else {
        result.Head.resize(headSize);
        got = ReadUpTo(fd, result.Head.data(), headSize, result.Size, metEnd);
        result.Head.resize(got);
    }
    if (result.Size > 0) {
        const auto lastAt = static_cast<std::size_t>(result.Size - 1);
        if (keep && metEnd && got == lastAt + 1) {
            result.EndsWithLineFeed = Keeper.Kept.Block[lastAt] == '\n';
        } else {
            char last = 0;
            if (pread(fd, &last, 1, static_cast<off_t>(lastAt)) == 1)
                result.EndsWithLineFeed = last == '\n';
        }
    }
    if (!keep) {
        ::close(fd);
        return result;
    }
    TKeptFile& kept = Keeper.Kept;
    kept.Path = path;
    kept.Fd = fd;
    kept.Size = result.Size;
    kept.WholeFile = metEnd;
    return result;
}

bool FileStamp(const std::string& path, TFileStamp& stamp) {
    struct stat st {};
    const int fd = OpenRegular(AT_FDCWD, path.c_str(), st);
    if (fd < 0) return false;
    ::close(fd);
    stamp.DateTime = FileTimeToDateTime(st.st_mtime);
    stamp.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.Size = static_cast<int64_t>(st.st_size);
    stamp.Device = static_cast<uint64_t>(st.st_dev);
    stamp.Inode = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool FileDateTime(const std::string& path, TDateTime& value) {
    TFileStamp stamp;
    if (!FileStamp(path, stamp)) return false;
    value = stamp.DateTime;
    return true;
}

} // namespace lintrove
