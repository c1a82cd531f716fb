// Unzipper.h - the unzip component: extracts members of a ZIP archive, flat.
//
// One extraction names an archive, a target folder and a wildcard pattern;
// every member whose full stored name matches the pattern (the file-name
// wildcard rules, letters without case, "*" and "?" also matching "/") is
// written straight into the target folder under its bare name - the text
// after the last "/" or "\" - without the folders it has inside the archive.
// Members with the same bare name replace each other; the last one wins.
//
// Archives are outside input, so the component keeps these invariants:
// - nothing is ever written outside the target folder: files are created
//   relative to the opened target folder under a bare name that holds no
//   separator, and bare names that are empty, "." or ".." are skipped;
// - symbolic links, folders and other non-regular entries are never created;
//   encrypted members are skipped without asking for a password;
// - a member is written to a fresh temporary file in the target folder and
//   renamed over its bare name only when all of it was read and checked, so
//   a damaged member never leaves a file (or half a file) behind, and an
//   existing symbolic link of that name is replaced, never followed;
// - files are created with mode 0644 less the umask (never executable) and
//   get the member's stored date as their modification time;
// - the work is bounded by the archive: a member is read at most up to its
//   declared size, and an archive that cannot be read as a ZIP yields nothing;
// - the work is bounded by the caller: an extraction writes at most ByteLimit
//   bytes of member data, counting every member each time it is written
//   (several entries that share one stored stream count once each), and a
//   stop asked for is honoured before every member and after every block.
// The header is plain C++; the ZIP library stays inside the implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace lintrove {

enum class TUnzipStatus {
    Done,         // every matching member was extracted or deliberately skipped
    BadSettings,  // a setting is empty or longer than its limit: nothing opened
    NoTarget,     // the target folder cannot be opened as a folder
    NotAnArchive, // the archive is missing, not a regular file, or not a readable ZIP
    WriteFailed,  // at least one member could not be written into the target folder
    LimitReached, // the next member would pass ByteLimit: the extraction ended there
    Stopped,      // StopRequested answered true: the extraction ended there
};

// What the last extraction did with the members that matched the pattern.
struct TUnzipReport {
    TUnzipStatus Status = TUnzipStatus::Done;
    std::vector<std::string> Extracted; // bare names written, in order (repeats kept)
    int Matched = 0;                    // entries whose full name matched FilesToExtract
    int SkippedName = 0;      // bare name empty, ".", ".." or longer than a file name may be
    int SkippedNotFile = 0;   // folders, symbolic links and other non-regular entries
    int SkippedEncrypted = 0; // encrypted members (no password is ever asked)
    int SkippedRefused = 0;   // the overwrite question answered no
    int SkippedDamaged = 0;   // data unreadable, failing its check or not of its declared size
    int Failed = 0;           // could not be written (target not writable, disk full, a folder
                              // of that name in the way)
    std::uint64_t BytesWritten = 0; // member data written into files that were kept
};

class TUnzipper {
public:
    // The component's short strings hold at most 255 characters; the archive
    // name is stored with a terminating NUL inside those 255, so it may have
    // at most 254. A longer setting is refused as a whole (never cut short,
    // which could name another file or folder): the extraction yields nothing.
    static constexpr std::size_t ShortStringMax = 255;
    static constexpr std::size_t ZipFileNameMax = ShortStringMax - 1;
    static constexpr std::size_t TargetDirectoryMax = ShortStringMax;
    static constexpr std::size_t FilesToExtractMax = ShortStringMax;

    // Extraction never recreates the folders of the archive.
    static constexpr bool DontRecurse = true;

    // Asked, with the full path of the existing entry, before a member
    // replaces something that already exists in the target folder; true
    // replaces it, false skips the member. When empty, existing files are
    // replaced without a question. Never asked for a folder of that name
    // (the member then fails) or for skipped members.
    using TOverwriteQuestion = std::function<bool(const std::string& existingPath)>;

    std::string ZipFileName;
    std::string TargetDirectory;
    std::string FilesToExtract = "*.*";
    TOverwriteQuestion OverwriteQuestion;
    // The most bytes of member data this extraction may write. A member
    // whose declared size, or whose data as it is read, would take the
    // total past it is not kept (its partial file is removed) and the
    // extraction ends with LimitReached; the members before it stay.
    std::uint64_t ByteLimit = std::numeric_limits<std::uint64_t>::max();
    // Asked before every member and after every block of data written; true
    // ends the extraction with Stopped, the member in work removed. May
    // throw: the member in work is removed and the exception passes on.
    std::function<bool()> StopRequested;

    // Extracts every member matching FilesToExtract from ZipFileName into
    // TargetDirectory. Returns the number of members written (0 when none
    // was); the details of the run are in Report(). Never throws for a bad
    // archive or a failed write.
    int Extract();

    const TUnzipReport& Report() const { return LastReport; }

private:
    TUnzipReport LastReport;
};

// The bare name of a stored member name: the text after its last "/" or
// "\"; empty when that text is empty, ".", ".." or longer than a file name
// may be (255 bytes): such members are never written.
std::string ZipMemberBareName(const std::string& storedName);

} // namespace lintrove
