// FileProbe.cpp - one guarded look at a file's head, tail, size and date.
#include "platform/files/FileProbe.h"

#include "platform/files/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lintrove {
namespace {

// Opens name (relative to folder, or a path with AT_FDCWD) for reading only
// when it is a regular file; -1 otherwise.
int OpenRegular(int folder, const char* name, struct stat& st) {
    // Look before opening: FIFOs and devices are never opened at all.
    if (::fstatat(folder, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return -1;
    TFd fd(::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return fd.Release();
}

// What the keeper of this thread holds; Active counts the live keepers.
// The folder of the last probe stays open as well: a walk probes a folder's
// files one after another, and each is then found from its folder instead
// of from the root.
struct TKeeperState {
    int Active = 0;
    TProbedFile Kept;
    TProbeFolder Folder;
};

thread_local TKeeperState Keeper;

} // namespace

std::size_t ReadWithoutWaiting(int fd, char* into, std::size_t size, int64_t length,
                               TReadEnd& end) {
    std::size_t got = 0;
    end = TReadEnd::Full;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The descriptor stays as it was opened: a read that would wait
            // is an answer, never a reason to wait.
            end = errno == EAGAIN || errno == EWOULDBLOCK ? TReadEnd::WouldBlock : TReadEnd::Failed;
            break;
        }
        if (n == 0) {
            end = TReadEnd::End;
            break;
        }
        got += static_cast<std::size_t>(n);
        // A short read that stops exactly at the length fstat gave is the
        // end without asking again; any other short read is asked again.
        if (got < size && static_cast<int64_t>(got) == length) {
            end = TReadEnd::End;
            break;
        }
    }
    return got;
}

TProbedFile& TProbedFile::operator=(TProbedFile&& other) noexcept {
    if (this == &other) return *this;
    Close();
    Path = std::move(other.Path);
    Fd = std::exchange(other.Fd, -1);
    Size = other.Size;
    Block = std::move(other.Block);
    Used = std::exchange(other.Used, 0);
    WholeFile = std::exchange(other.WholeFile, false);
    return *this;
}

void TProbedFile::Close() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    Path.clear();
    Used = 0;
    WholeFile = false;
}

void TProbeFolder::Forget() {
    Fd.Reset();
    Path.clear();
}

int TProbeFolder::Use(const std::string& path, uint64_t listing, const char*& name) {
    name = path.c_str();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return AT_FDCWD;
    // A path too long to be opened by name is not reached through its
    // folder either: the search reads what the probe opened, and a file
    // nothing else could open (to view, edit or replace) is not found.
    if (path.size() >= PATH_MAX) return AT_FDCWD;
    const std::string_view folder =
        slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
    if (!Fd.Valid() || folder != Path || listing != Listing) {
        Forget();
        Fd.Reset(::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!Fd.Valid()) return AT_FDCWD;
        Path = folder;
        Listing = listing;
    }
    name = path.c_str() + slash + 1;
    return Fd.Get();
}

TProbeKeeper::TProbeKeeper() {
    ++Keeper.Active;
}

TProbeKeeper::~TProbeKeeper() {
    if (--Keeper.Active == 0) {
        Keeper.Kept.Close();
        Keeper.Folder.Forget();
        // A large file's block is not held between searches.
        std::vector<char>().swap(Keeper.Kept.Block);
    }
}

TKeptFile* KeptProbe(const std::string& path) {
    return Keeper.Kept.Holds(path) ? &Keeper.Kept : nullptr;
}

void ReleaseKeptProbe() {
    Keeper.Kept.Close();
}

void ForgetProbeFolder() {
    Keeper.Folder.Forget();
}

FileProbeResult ProbeFile(const std::string& path, std::size_t headSize) {
    if (Keeper.Active > 0) return ProbeFile(path, headSize, &Keeper.Kept, &Keeper.Folder);
    return ProbeFile(path, headSize, nullptr);
}

int TSharedFolder::Descriptor() {
    std::call_once(Opened, [this] {
        Fd.Reset(::open(Path.empty() ? "/" : Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    });
    return Fd.Get();
}

namespace {

FileProbeResult ProbeAt(int at, const char* name, const std::string& path, std::size_t headSize,
                        TProbedFile* into);

} // namespace

FileProbeResult ProbeFile(const std::string& path, std::size_t headSize, TProbedFile* into,
                          TSharedFolder& folder) {
    const std::size_t slash = path.rfind('/');
    // As with a kept folder: a path too long to be opened by name is not
    // reached through its folder either.
    if (slash == std::string::npos || slash + 1 == path.size() || path.size() >= PATH_MAX)
        return ProbeAt(AT_FDCWD, path.c_str(), path, headSize, into);
    const int at = folder.Descriptor();
    if (at < 0) return ProbeAt(AT_FDCWD, path.c_str(), path, headSize, into);
    return ProbeAt(at, path.c_str() + slash + 1, path, headSize, into);
}

FileProbeResult ProbeFile(const std::string& path, std::size_t headSize, TProbedFile* into,
                          TProbeFolder* folder, uint64_t listing) {
    const char* name = path.c_str();
    const int at = folder ? folder->Use(path, listing, name) : AT_FDCWD;
    return ProbeAt(at, name, path, headSize, into);
}

namespace {

FileProbeResult ProbeAt(int at, const char* name, const std::string& path, std::size_t headSize,
                        TProbedFile* into) {
    FileProbeResult result;
    if (into) into->Close();
    struct stat st {};
    TFd fd(OpenRegular(at, name, st));
    if (!fd.Valid()) return result;
    result.Opened = true;
    result.DateTime = FileTimeToDateTime(st.st_mtime);
    result.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    result.Size = static_cast<int64_t>(st.st_size);
    result.Device = static_cast<uint64_t>(st.st_dev);
    result.Inode = static_cast<uint64_t>(st.st_ino);
    TReadEnd end = TReadEnd::Full;
    std::size_t got = 0;
    if (into) {
        // One read of a block that holds the head and, for most files, the
        // whole file; the head is its start, exactly as a read of headSize
        // bytes would give it.
        // The block only ever grows, so it is not cleared for every file.
        const std::size_t block = std::max(headSize, TProbeKeeper::BlockSize);
        if (into->Block.size() < block) into->Block.resize(block);
        got = ReadWithoutWaiting(fd.Get(), into->Block.data(), block, result.Size, end);
        into->Used = got;
        result.Head.assign(into->Block.data(), std::min(got, headSize));
    } else {
        result.Head.resize(headSize);
        got = ReadWithoutWaiting(fd.Get(), result.Head.data(), headSize, result.Size, end);
        result.Head.resize(got);
    }
    // A regular file whose read would wait is one of the kernel's (a log
    // read as it grows): it cannot be read like a stored file, and a
    // descriptor kept for its search would be read until it waits for
    // good. It reads as a file that cannot be opened.
    if (end == TReadEnd::WouldBlock) {
        if (into) into->Used = 0;
        return FileProbeResult();
    }
    const bool metEnd = end == TReadEnd::End;
    if (result.Size > 0) {
        const auto lastAt = static_cast<std::size_t>(result.Size - 1);
        if (into && metEnd && got == lastAt + 1) {
            result.EndsWithLineFeed = into->Block[lastAt] == '\n';
        } else {
            char last = 0;
            if (pread(fd.Get(), &last, 1, static_cast<off_t>(lastAt)) == 1)
                result.EndsWithLineFeed = last == '\n';
        }
    }
    if (!into) return result;
    into->Path = path;
    into->Fd = fd.Release();
    into->Size = result.Size;
    into->WholeFile = metEnd;
    return result;
}

} // namespace

bool OpenProbedFile(const std::string& path, TProbedFile& into) {
    into.Close();
    struct stat st {};
    const int fd = OpenRegular(AT_FDCWD, path.c_str(), st);
    if (fd < 0) return false;
    into.Path = path;
    into.Fd = fd;
    into.Size = static_cast<int64_t>(st.st_size);
    return true;
}

bool FileStamp(const std::string& path, TFileStamp& stamp) {
    struct stat st {};
    if (!TFd(OpenRegular(AT_FDCWD, path.c_str(), st)).Valid()) return false;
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
