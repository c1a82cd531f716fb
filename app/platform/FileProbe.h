// FileProbe.h - what a result record needs to know of one file, read at once.
//
// One open, one read of the head, one read of the last byte, one close. The
// file is opened read-only and non-blocking, and only when it is a regular
// file, so probing never hangs on a FIFO or a device.
//
// While a TProbeKeeper lives on a thread, ProbeFile there reads a larger first
// block and keeps the descriptor of the file it probed last, so the search
// that follows the probe reads the file without opening it again (and
// without reading again what the block holds). Only the
// last file is kept: a probe closes what the previous one kept. The folder of
// the last probe is kept open too, and the next file of the same folder is
// looked up from it. The probe's results (head, size, date, last byte) are
// the same with or without keeping.
#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>
#include <string_view>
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

// Reads up to headSize bytes from the start of path, its size, date and last byte.
FileProbeResult ProbeFile(const std::string& path, std::size_t headSize);

// The file the last probe on this thread kept open.
struct TKeptFile {
    std::string Path;        // as given to ProbeFile
    int Fd = -1;             // read-only descriptor of a regular file, -1: none
    int64_t Size = 0;        // the length when probed
    std::vector<char> Block; // room for the first read, kept from file to file
    std::size_t Used = 0;    // bytes of Block the last probe read
    bool WholeFile = false;  // Bytes() is the whole file: the read met its end

    // The file's first bytes, as read; Fd's offset stands just after them.
    std::string_view Bytes() const { return {Block.data(), Used}; }
    // The caller has taken Fd over (and closes it): it is no longer kept.
    void HandOver() { Fd = -1; }
};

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
// with pread, or take it over with HandOver, but never closes a kept Fd.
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
