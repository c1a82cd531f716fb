// FileProbe.h - what a result record needs to know of one file, read at once.
//
// One open, one read of the head, one read of the last byte, one close. The
// file is opened read-only and non-blocking, and only when it is a regular
// file, so probing never hangs on a FIFO or a device. The descriptor stays
// non-blocking: a regular file whose read would wait (one of the kernel's,
// such as a log read as it grows) is probed as a file that cannot be
// opened, and its descriptor is closed, never kept.
//
// A probe may keep what it opened and read in a TProbedFile, an owned value
// that goes with the file to its search, so the search reads the file
// without opening it again (and without reading again what the block holds).
// The search workers keep their probes that way.
//
// Callers that make one record at a time may keep the last probe of their
// thread instead: while a TProbeKeeper lives on a thread, ProbeFile there
// keeps the file it probed last (a probe closes what the previous one kept)
// and looks the next file of the same folder up from the folder kept open.
// The probe's results (head, size, date, last byte) are the same with or
// without keeping.
#pragma once

#include "platform/dates/DateTime.h"
#include "platform/files/FileIO.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lintrove {

struct FileProbeResult {
    bool Opened = false;           // false: nothing below was read
    int64_t Size = 0;              // length in bytes
    TDateTime DateTime = 0;        // last write, as FileTimeToDateTime gives it
    int64_t ModifiedNs = 0;        // last write exactly: nanoseconds since 1970
    uint64_t Device = 0;           // the file system and the file on it: together
    uint64_t Inode = 0;            // they name the file whatever path leads to it
    std::string Head;              // the first bytes, at most the size asked for
    bool EndsWithLineFeed = false; // the last byte is 10
};

// How a ReadWithoutWaiting ended.
enum class TReadEnd {
    Full,       // size bytes are in
    End,        // the file ended
    WouldBlock, // the next read would wait (a non-blocking descriptor)
    Failed,     // a read failed
};

// Reads from fd into into until size bytes are in, the file ends (a read
// of nothing, or exactly length bytes, the length fstat gave), a read would
// wait or fails; the count of bytes read. The descriptor's flags are never
// changed: a non-blocking one stays so.
std::size_t ReadWithoutWaiting(int fd, char* into, std::size_t size, int64_t length, TReadEnd& end);

// Reads up to headSize bytes from the start of path, its size, date and last byte.
FileProbeResult ProbeFile(const std::string& path, std::size_t headSize);

// A probed file's descriptor and first block, owned: the probe fills it and
// it moves with the file to the search that reads it, on whatever thread
// that runs. Destroying or closing it closes the descriptor; the block's
// room is kept for the next probe into the same value.
class TProbedFile {
public:
    std::string Path;        // as given to ProbeFile
    int Fd = -1;             // read-only descriptor of a regular file, -1: none
    int64_t Size = 0;        // the length when probed
    std::vector<char> Block; // room for the first read
    std::size_t Used = 0;    // bytes of Block the probe read
    bool WholeFile = false;  // Bytes() is the whole file: the read met its end

    TProbedFile() = default;
    TProbedFile(TProbedFile&& other) noexcept { *this = std::move(other); }
    TProbedFile& operator=(TProbedFile&& other) noexcept;
    TProbedFile(const TProbedFile&) = delete;
    TProbedFile& operator=(const TProbedFile&) = delete;
    ~TProbedFile() { Close(); }

    // The descriptor of path, or false when this holds another file or none.
    bool Holds(const std::string& path) const { return Fd >= 0 && Path == path; }
    // The file's first bytes, as read; Fd's offset stands just after them.
    std::string_view Bytes() const { return {Block.data(), Used}; }
    // The caller has taken Fd over (and closes it): it is no longer held.
    void HandOver() { Fd = -1; }
    // Closes Fd and forgets the bytes read (the block's room stays).
    void Close();
};

// The probe kept by a TProbeKeeper on this thread.
using TKeptFile = TProbedFile;

// The folder a run of probes finds its files from: kept open from one probe
// to the next while they name the same folder and the same listing of it,
// so a folder put in place of a listed one is looked up afresh.
class TProbeFolder {
public:
    TProbeFolder() = default;
    TProbeFolder(const TProbeFolder&) = delete;
    TProbeFolder& operator=(const TProbeFolder&) = delete;
    ~TProbeFolder() { Forget(); }
    // The descriptor to open path's name from (name is set to the name to
    // open): the folder of path, or AT_FDCWD with the whole path.
    int Use(const std::string& path, uint64_t listing, const char*& name);
    void Forget();

private:
    std::string Path;
    uint64_t Listing = 0;
    TFd Fd;
};

// A folder whose files are probed from many threads, opened (O_PATH) at its
// first use and closed with the last owner: the files of one listing are
// looked up from the folder that listing read, once, whatever thread
// probes them.
class TSharedFolder {
public:
    explicit TSharedFolder(std::string path) : Path(std::move(path)) {}
    TSharedFolder(const TSharedFolder&) = delete;
    TSharedFolder& operator=(const TSharedFolder&) = delete;
    const std::string Path;
    // The folder's descriptor, or -1 when it cannot be opened.
    int Descriptor();

private:
    std::once_flag Opened;
    TFd Fd;
};

// Probes path, a file of folder, looking it up from the folder's descriptor;
// the results are those of the other forms.
FileProbeResult ProbeFile(const std::string& path, std::size_t headSize, TProbedFile* into,
                          TSharedFolder& folder);

// Probes path; with into, a larger first block is read into it and it keeps
// the descriptor (whatever it held before is closed first), so the search
// that follows reads on without opening the file again. folder, when
// given, is where the file is looked up from. The results are the same
// with or without into and folder.
FileProbeResult ProbeFile(const std::string& path, std::size_t headSize, TProbedFile* into,
                          TProbeFolder* folder = nullptr, uint64_t listing = 0);

// Opens path for reading into into, reading nothing yet (Used 0): false
// when it is not a regular file or cannot be opened.
bool OpenProbedFile(const std::string& path, TProbedFile& into);

class TProbeKeeper {
public:
    // Bytes read by a keeping probe: more than any head, so most files are
    // read whole by the probe's single read.
    static constexpr std::size_t BlockSize = 65536;
    TProbeKeeper();
    ~TProbeKeeper(); // closes what is kept; an outer keeper keeps keeping
    TProbeKeeper(const TProbeKeeper&) = delete;
    TProbeKeeper& operator=(const TProbeKeeper&) = delete;
};

// The file kept for path, or null when the last probe on this thread was of
// another file, kept nothing or was released. The caller may read from Fd
// with pread, take it over with HandOver, or move the whole value out, but
// never closes a kept Fd.
TKeptFile* KeptProbe(const std::string& path);
// Closes the kept file, if any.
void ReleaseKeptProbe();
// Closes the kept folder, if any: the next probe opens its folder afresh.
void ForgetProbeFolder();

// Only the modification date of path as FileTimeToDateTime gives it; false
// when the file cannot be opened for reading.
bool FileDateTime(const std::string& path, TDateTime& value);

// What tells one state of a file from another: its date, exact time, size
// and identity (device and inode).
struct TFileStamp {
    TDateTime DateTime = 0;
    int64_t ModifiedNs = 0;
    int64_t Size = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

// The stamp of path (a symbolic link followed); false when the file cannot
// be opened for reading.
bool FileStamp(const std::string& path, TFileStamp& stamp);

} // namespace lintrove
