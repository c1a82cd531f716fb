// TempFolder.cpp - one private folder per process, removed at exit; folders
// that processes which ended without their exit step left behind are removed
// by the next process that makes its own.
#include "platform/files/TempFolder.h"

#include "platform/files/FileIO.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lintrove {
namespace {

constexpr std::string_view FolderPrefix = "lintrove-";
constexpr std::size_t UniqueChars = 6; // the XXXXXX of mkdtemp
// Inside each folder: the owner's pid, in a file the owner keeps locked for
// its whole life. The lock, not the pid, tells a live owner (pids are reused
// and differ between pid namespaces sharing one /tmp).
constexpr const char* OwnerFileName = ".owner";

std::once_flag made;
std::string folder;
pid_t owner = 0;
// Holds the lock for the whole life of the process, so it is never closed;
// close-on-exec, so started programs never hold it.
int ownerFd = -1;

void RemoveAtExit() {
    // A forked child inherits the handler; only the process that made the
    // folder removes it.
    if (!folder.empty() && getpid() == owner) RemoveTree(folder);
}

std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// Locks a new owner file and then gives it its name, so no other process
// ever sees the name unlocked while this one lives.
int TakeOwnership(const std::string& dir) {
    const std::string draft = dir + "/.owner-draft";
    TFd fd(::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid()) return -1;
    const std::string pid = std::to_string(getpid()) + "\n";
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd.Get(), pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()) ||
        ::rename(draft.c_str(), (dir + "/" + OwnerFileName).c_str()) != 0) {
        fd.Reset();
        ::unlink(draft.c_str());
        return -1;
    }
    return fd.Release();
}

void MakeFolder() {
    const std::string base = TempBase();
    RemoveStaleTempFolders(base);
    std::string pattern = base + "/" + std::string(FolderPrefix) + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return; // mkdtemp makes it with mode 0700
    folder = buffer.data();
    owner = getpid();
    // Without its owner file the folder is only removed at this process's
    // exit, never by another process.
    ownerFd = TakeOwnership(folder);
    std::atexit(RemoveAtExit);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

bool IsOurFolderName(std::string_view name) {
    return name.size() == FolderPrefix.size() + UniqueChars &&
           name.substr(0, FolderPrefix.size()) == FolderPrefix;
}

} // namespace

std::string PrivateTempFolder() {
    std::call_once(made, MakeFolder);
    return folder;
}

int RemoveStaleTempFolders(const std::string& base) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    const int baseFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsOurFolderName(name) || (!folder.empty() && base + "/" + name == folder)) continue;
        // Only this user's own folders, never a link.
        struct stat st {};
        if (::fstatat(baseFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const std::string ownerFile = name + "/" + OwnerFileName;
        const TFd fd(::openat(baseFd, ownerFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!fd.Valid()) continue; // in the making, or of a program that records no owner
        // A free lock: no live process holds the folder. The lock is kept
        // while the folder is removed, so no two processes remove it at once.
        struct stat of {};
        if (::fstat(fd.Get(), &of) == 0 && S_ISREG(of.st_mode) && of.st_uid == ::geteuid() &&
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
            RemoveTree(base + "/" + name);
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

std::string UniqueTempFile(const std::string& prefix, const std::string& suffix) {
    const std::string dir = PrivateTempFolder();
    if (dir.empty()) return std::string();
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!TFd(mkstemps(buffer.data(), static_cast<int>(suffix.size()))).Valid())
        return std::string();
    return buffer.data();
}

bool RemoveTree(const std::string& path) {
    if (path.empty()) return false;
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return access(path.c_str(), F_OK) != 0;
}

} // namespace lintrove
