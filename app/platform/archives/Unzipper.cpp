// Unzipper.cpp - flat extraction of ZIP members over libzip.
//
// Everything is written through a descriptor of the target folder opened
// once per extraction (openat/renameat/unlinkat with a bare name), so the
// folder a member lands in cannot change under us and no stored name can
// reach outside it.
#include "platform/archives/Unzipper.h"

#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"
#include "platform/files/Wildcard.h"

#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lintrove {
namespace {

// Longest file name the file systems take.
constexpr std::size_t BareNameMax = 255;
// Read and write unit for member data.
constexpr std::size_t BufferSize = 64 * 1024;
// DOS attribute bit of a folder entry.
constexpr zip_uint32_t DosDirectoryAttribute = 0x10;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// Opens the archive only when it is a regular file: opening a FIFO for
// reading would block, and a device could be read without end.
TZipArchive OpenArchive(const std::string& path) {
    TFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    int error = 0;
    zip_t* archive = zip_fdopen(fd.Get(), 0, &error);
    if (!archive) return nullptr; // the descriptor stays ours and is closed
    fd.Release();                 // the archive owns it now
    return TZipArchive(archive);
}

// Folders, symbolic links, devices and FIFOs are never created: only entries
// that are plain files (or say nothing of their type) are written.
bool IsPlainFileEntry(zip_t* archive, zip_uint64_t index, const std::string& name) {
    if (!name.empty() && IsSeparator(name.back())) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return true;
    switch (system) {
    case ZIP_OPSYS_UNIX:
    case ZIP_OPSYS_OS_X: {
        const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG) return false;
        return (attributes & DosDirectoryAttribute) == 0;
    }
    case ZIP_OPSYS_DOS:
    case ZIP_OPSYS_WINDOWS_NTFS:
    case ZIP_OPSYS_VFAT:
        return (attributes & DosDirectoryAttribute) == 0;
    default:
        return true;
    }
}

// A fresh, hidden file in the target folder, created exclusively (never
// through an existing entry or link) with mode 0644 less the umask.
int CreateTempFile(int folder, std::mt19937_64& random, std::string& name) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = random();
        name = ".~lt";
        for (int i = 0; i < 10; ++i, bits /= 36)
            name += digits[bits % 36];
        name += ".part";
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

enum class TWriteResult { Written, Damaged, Failed, OverLimit, Stopped };

struct ZipFileClose {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// The temporary file of a member in work: removed unless it was renamed
// over its bare name, whatever ends the write (a throwing stop question too).
class TPartFile {
public:
    TPartFile(int folder, std::string name) : Folder(folder), Name(std::move(name)) {}
    ~TPartFile() {
        if (!Kept) ::unlinkat(Folder, Name.c_str(), 0);
    }
    TPartFile(const TPartFile&) = delete;
    TPartFile& operator=(const TPartFile&) = delete;
    const char* Get() const { return Name.c_str(); }
    void Keep() { Kept = true; }

private:
    int Folder;
    std::string Name;
    bool Kept = false;
};

// What one member may take: room is what the extraction has left of its
// limit; stop is asked after every block.
struct TMemberBounds {
    std::uint64_t Room = 0;
    const std::function<bool()>* Stop = nullptr;
    bool Stopped() const { return Stop && *Stop && (*Stop)(); }
};

// Reads one member whole into a temporary file of the target folder and
// renames that over the bare name; on any failure the temporary file goes
// and the bare name is left as it was. written is the member's size when
// it was kept.
TWriteResult WriteMember(zip_t* archive, zip_uint64_t index, const zip_stat_t& entry, int folder,
                         const std::string& bareName, std::mt19937_64& random,
                         std::vector<char>& buffer, const TMemberBounds& bounds,
                         std::uint64_t& written) {
    written = 0;
    const bool sized = (entry.valid & ZIP_STAT_SIZE) != 0;
    // A member declared larger than the room left is never started.
    if (sized && entry.size > bounds.Room) return TWriteResult::OverLimit;
    std::unique_ptr<zip_file_t, ZipFileClose> member(zip_fopen_index(archive, index, 0));
    if (!member) return TWriteResult::Damaged; // unsupported method, unreadable header
    std::string tempName;
    TFd out(CreateTempFile(folder, random, tempName));
    if (out.Get() < 0) return TWriteResult::Failed;
    TPartFile part(folder, tempName);

    // The data must be exactly as long as declared: reading stops one
    // buffer past the declared size, so a lying header bounds the work.
    TWriteResult result = TWriteResult::Written;
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(member.get(), buffer.data(), buffer.size());
        if (got < 0) {
            result = TWriteResult::Damaged;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        if (sized && total > entry.size) {
            result = TWriteResult::Damaged;
            break;
        }
        // Data past the room (a header that declares no size, or one that
        // lies) is never written.
        if (total > bounds.Room) {
            result = TWriteResult::OverLimit;
            break;
        }
        if (!WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(got))) {
            result = TWriteResult::Failed;
            break;
        }
        if (bounds.Stopped()) {
            result = TWriteResult::Stopped;
            break;
        }
    }
    if (zip_fclose(member.release()) != 0 && result == TWriteResult::Written)
        result = TWriteResult::Damaged;
    if (result == TWriteResult::Written && sized && total != entry.size)
        result = TWriteResult::Damaged;

    if (result == TWriteResult::Written && (entry.valid & ZIP_STAT_MTIME) != 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {entry.mtime, 0}};
        ::futimens(out.Get(), times); // a file without its stored date is still the member
    }
    if (!out.Close() && result == TWriteResult::Written) result = TWriteResult::Failed;
    if (result == TWriteResult::Written &&
        ::renameat(folder, part.Get(), folder, bareName.c_str()) != 0)
        result = TWriteResult::Failed;
    if (result == TWriteResult::Written) {
        part.Keep();
        written = total;
    }
    return result;
}

} // namespace

std::string ZipMemberBareName(const std::string& storedName) {
    std::size_t start = storedName.size();
    while (start > 0 && !IsSeparator(storedName[start - 1]))
        --start;
    std::string bare = storedName.substr(start);
    if (bare == "." || bare == ".." || bare.size() > BareNameMax) bare.clear();
    return bare;
}

int TUnzipper::Extract() {
    LastReport = TUnzipReport();
    TUnzipReport& report = LastReport;

    if (ZipFileName.empty() || ZipFileName.size() > ZipFileNameMax || TargetDirectory.empty() ||
        TargetDirectory.size() > TargetDirectoryMax || FilesToExtract.size() > FilesToExtractMax) {
        report.Status = TUnzipStatus::BadSettings;
        return 0;
    }
    TFd folder(::open(TargetDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        report.Status = TUnzipStatus::NoTarget;
        return 0;
    }
    TZipArchive archive = OpenArchive(ZipFileName);
    if (!archive) {
        report.Status = TUnzipStatus::NotAnArchive;
        return 0;
    }

    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    std::vector<char> buffer(BufferSize);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (StopRequested && StopRequested()) {
            report.Status = TUnzipStatus::Stopped;
            return static_cast<int>(report.Extracted.size());
        }
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t entry;
        zip_stat_init(&entry);
        if (zip_stat_index(archive.get(), index, 0, &entry) != 0 ||
            (entry.valid & ZIP_STAT_NAME) == 0 || !entry.name)
            continue;
        const std::string name = entry.name;
        if (!WildcardMatch(FilesToExtract, name)) continue;
        ++report.Matched;

        if (!IsPlainFileEntry(archive.get(), index, name)) {
            ++report.SkippedNotFile;
            continue;
        }
        const std::string bareName = ZipMemberBareName(name);
        if (bareName.empty()) {
            ++report.SkippedName;
            continue;
        }
        if ((entry.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
            entry.encryption_method != ZIP_EM_NONE) {
            ++report.SkippedEncrypted;
            continue;
        }

        struct stat existing {};
        if (::fstatat(folder.Get(), bareName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(existing.st_mode)) {
                ++report.Failed;
                continue;
            }
            if (OverwriteQuestion && !OverwriteQuestion(JoinPath(TargetDirectory, bareName))) {
                ++report.SkippedRefused;
                continue;
            }
        }

        // Every write counts, so entries sharing one stored stream add up.
        const TMemberBounds bounds{ByteLimit - report.BytesWritten, &StopRequested};
        std::uint64_t written = 0;
        switch (WriteMember(archive.get(), index, entry, folder.Get(), bareName, random, buffer,
                            bounds, written)) {
        case TWriteResult::Written:
            report.Extracted.push_back(bareName);
            report.BytesWritten += written;
            break;
        case TWriteResult::Damaged:
            ++report.SkippedDamaged;
            break;
        case TWriteResult::Failed:
            ++report.Failed;
            break;
        case TWriteResult::OverLimit:
            report.Status = TUnzipStatus::LimitReached;
            return static_cast<int>(report.Extracted.size());
        case TWriteResult::Stopped:
            report.Status = TUnzipStatus::Stopped;
            return static_cast<int>(report.Extracted.size());
        }
    }
    if (report.Failed > 0) report.Status = TUnzipStatus::WriteFailed;
    return static_cast<int>(report.Extracted.size());
}

} // namespace lintrove
