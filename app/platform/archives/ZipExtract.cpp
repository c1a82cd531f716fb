// ZipExtract.cpp - one member out of an archive; the ZIP work folder's life.
#include "platform/archives/ZipExtract.h"

#include "platform/files/Paths.h"
#include "platform/files/TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lintrove {
namespace {

// The folder of the members' copies inside the private temporary folder.
constexpr const char ZipCopyFolderName[] = "extracted";

// A private folder of ours: made with mode 0700, or already there as a real
// folder (not a link) owned by this user.
bool MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace

std::string ZipWorkFolder() {
    const std::string base = PrivateTempFolder();
    return base.empty() ? std::string() : JoinPath(base, ZipWorkFolderName);
}

bool CreateZipWorkFolder(const std::string& folder) {
    return MakePrivateFolder(folder);
}

bool EmptyTempFolder(const std::string& folder) {
    if (folder.empty()) return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool all = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) all = false;
    }
    ::closedir(dir); // closes fd too
    return all;
}

bool ZipWorkFolderRoom(const std::string& folder, std::uint64_t& room) {
    room = 0;
    struct statvfs fs {};
    if (folder.empty() || ::statvfs(folder.c_str(), &fs) != 0) return false;
    const std::uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const std::uint64_t total = static_cast<std::uint64_t>(fs.f_blocks) * unit;
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bfree) * unit;
    const std::uint64_t mine = static_cast<std::uint64_t>(fs.f_bavail) * unit;
    const std::uint64_t keepFree =
        std::min(total / 100 * ZipWorkFolderMarginPercent, ZipWorkFolderMarginMax);
    room = free > keepFree ? std::min(free - keepFree, mine) : 0;
    return true;
}

bool RemoveZipWorkFolder(const std::string& folder) {
    if (folder.empty()) return false;
    return ::rmdir(folder.c_str()) == 0 || errno == ENOENT;
}

std::string ZipCopyFolder() {
    const std::string base = PrivateTempFolder();
    if (base.empty()) return std::string();
    const std::string folder = JoinPath(base, ZipCopyFolderName);
    return MakePrivateFolder(folder) ? folder : std::string();
}

bool ExtractZipMember(const std::string& zipName, const std::string& fileName,
                      const std::string& folder,
                      const TUnzipper::TOverwriteQuestion& confirmReplace, std::string& path) {
    // Extraction is flat, so only a bare name can name what it writes.
    if (fileName.empty() || ZipMemberBareName(fileName) != fileName) return false;
    const std::string target = folder.empty() ? ZipCopyFolder() : folder;
    if (target.empty()) return false;

    TUnzipper unzipper;
    unzipper.ZipFileName = zipName;
    unzipper.TargetDirectory = target;
    unzipper.FilesToExtract = fileName;
    unzipper.OverwriteQuestion = confirmReplace;
    if (unzipper.Extract() <= 0) return false;
    // The name is a wildcard pattern to the component (letters without case,
    // "*" and "?"), so other members may have come out with it; success
    // means the member itself did.
    const auto& written = unzipper.Report().Extracted;
    if (std::find(written.begin(), written.end(), fileName) == written.end()) return false;
    path = JoinPath(target, fileName);
    return true;
}

} // namespace lintrove
