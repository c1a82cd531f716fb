// FileProbe.h - what a result record needs to know of one file, read at once.
//
// One open, one read of the head, one read of the last byte, one close. The
// file is opened read-only and non-blocking, and only when it is a regular
// file, so probing never hangs on a FIFO or a device.
#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>

namespace lintrove {

struct FileProbeResult {
    bool Opened = false;         // false: nothing below was read
    int64_t Size = 0;            // length in bytes
    TDateTime DateTime = 0;      // last write, as FileTimeToDateTime gives it
    int64_t ModifiedNs = 0;      // last write exactly: nanoseconds since 1970
    std::string Head;            // the first bytes, at most the size asked for
    bool EndsWithLineFeed = false; // the last byte is 10
};

// Reads up to headSize bytes from the start of path, its size, date and last byte.
FileProbeResult ProbeFile(const std::string& path, std::size_t headSize);

// Only the modification date of path as FileTimeToDateTime gives it; false
// when the file cannot be opened for reading.
bool FileDateTime(const std::string& path, TDateTime& value);

// The modification date, its exact time and the size of path; false when
// the file cannot be opened for reading.
bool FileStamp(const std::string& path, TDateTime& value, int64_t& modifiedNs, int64_t& size);

} // namespace lintrove
