// FileIO.h - the checked descriptor helpers every writer of files shares: an
// owning descriptor, writing a whole buffer, making folders, flushing a
// folder, telling whether two names are one file, and the stem of a
// temporary name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace lintrove {

// Owns one open descriptor, or none (-1), and closes it when it goes.
class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd&& other) noexcept : Fd(other.Release()) {}
    TFd& operator=(TFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;

    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }
    // Gives the descriptor up without closing it.
    int Release() {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
    // Closes the descriptor held, if any, and holds fd instead.
    void Reset(int fd = -1);
    // Closes the descriptor now: false when close reports an error (a write
    // the system kept back failed). True when none was held.
    bool Close();

private:
    int Fd;
};

// Writes all size bytes to fd, carrying on after short writes and
// interruptions. False with errno set when a write fails (ENOSPC, EFBIG,
// EIO, EAGAIN on a descriptor that does not block ...); a write that takes
// nothing counts as EIO rather than being tried for ever.
bool WriteAll(int fd, const char* data, std::size_t size);
inline bool WriteAll(int fd, std::string_view data) {
    return WriteAll(fd, data.data(), data.size());
}
// The same, a failure's errno also kept in error.
bool WriteAll(int fd, const char* data, std::size_t size, int& error);

// Flushes folder itself, so that a rename, creation or removal in it is on
// the disk. A folder that cannot be opened is passed over: there is then
// nothing more that could be done for it.
void SyncFolder(const std::string& folder);

// Makes folder and every folder missing above it (mode 0700); true when
// folder is a folder afterwards. An empty name is no folder.
bool MakeFolders(const std::string& folder);

// Whether two stats are of one file (device and inode).
bool SameFile(const struct stat& a, const struct stat& b);
// Whether two paths name one file, links followed; false when either cannot
// be looked at.
bool SameFile(const std::string& a, const std::string& b);

// A temporary name beside a file begins with this: a dot and at most
// TempStemMax bytes of the file's name, which leaves room for the unique
// part within a 255-byte name.
inline constexpr std::size_t TempStemMax = 100;
std::string TempNameStem(const std::string& name);

} // namespace lintrove
