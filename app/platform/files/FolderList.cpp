// FolderList.cpp - readdir with the kinds the walk cares about.
#include "platform/files/FolderList.h"

#include "platform/files/FileProbe.h"
#include "platform/files/Paths.h"
#include "platform/files/Wildcard.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <utility>

namespace lintrove {

bool IsKernelFileSystem(unsigned long type) {
    switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
        return true;
    default:
        return false;
    }
}

bool IsKernelPath(const std::string& path) {
    for (const std::string_view root : {"/proc", "/sys"})
        if (path.compare(0, root.size(), root) == 0 &&
            (path.size() == root.size() || path[root.size()] == '/'))
            return true;
    return false;
}

namespace {

// Which file systems of one listing hold the kernel's files, asked once per
// device: the listed folder's own first, then any other a link or a
// mounted folder leads to.
class TKernelDevices {
public:
    TKernelDevices(const std::string& folder, int dirFd) : Folder(folder), DirFd(dirFd) {}

    // Whether the listed folder itself is on such a file system.
    bool FolderIsKernel() {
        if (!FolderKnown) {
            FolderKnown = true;
            struct stat st {};
            struct statfs fs {};
            if (::fstat(DirFd, &st) == 0) FolderDevice = st.st_dev;
            FolderKernel = ::fstatfs(DirFd, &fs) == 0
                               ? IsKernelFileSystem(static_cast<unsigned long>(fs.f_type))
                               : IsKernelPath(Folder);
        }
        return FolderKernel;
    }

    // Whether the entry name of the listed folder, whose file (a link
    // followed) is on device, is on such a file system.
    bool IsKernel(const char* name, dev_t device) {
        FolderIsKernel();
        if (device == FolderDevice) return FolderKernel;
        for (const auto& [known, kernel] : Devices)
            if (known == device) return kernel;
        // statfs follows a link, as the walk would; without an answer the
        // path the link resolves to decides.
        const std::string path = JoinPath(Folder, name);
        struct statfs fs {};
        bool kernel = false;
        if (::statfs(path.c_str(), &fs) == 0) {
            kernel = IsKernelFileSystem(static_cast<unsigned long>(fs.f_type));
        } else if (char* real = ::realpath(path.c_str(), nullptr)) {
            kernel = IsKernelPath(real);
            std::free(real);
        }
        Devices.emplace_back(device, kernel);
        return kernel;
    }

private:
    const std::string& Folder;
    int DirFd;
    bool FolderKnown = false;
    bool FolderKernel = false;
    dev_t FolderDevice = 0;
    std::vector<std::pair<dev_t, bool>> Devices;
};

// Decides an entry's kind; false for everything the walk passes over.
bool KindOf(int dirFd, const dirent* entry, TKernelDevices& kernel, EntryKind& kind) {
    unsigned char type = entry->d_type;
    struct stat st {};
    bool statted = false;
    if (type == DT_UNKNOWN) {
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        statted = true;
        type = S_ISREG(st.st_mode)   ? DT_REG
               : S_ISDIR(st.st_mode) ? DT_DIR
               : S_ISLNK(st.st_mode) ? DT_LNK
                                     : DT_FIFO;
    }
    switch (type) {
    case DT_REG:
        kind = EntryKind::File;
        return true;
    case DT_DIR:
        // The kernel's folders (/proc, /sys) are entered only by a walk
        // that is already among them: a walk from elsewhere passes over
        // the folder where they are mounted.
        if (!statted && fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (!kernel.FolderIsKernel() && kernel.IsKernel(entry->d_name, st.st_dev)) return false;
        kind = EntryKind::Folder;
        return true;
    case DT_LNK:
        // A link counts only when it leads to a regular file, and one of
        // the kernel's files is a special file however it looks: reading
        // it may block, never end, or take what it reads away from others.
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
        if (kernel.IsKernel(entry->d_name, st.st_dev)) return false;
        kind = EntryKind::File;
        return true;
    default:
        return false;
    }
}

} // namespace

bool ListFolder(const std::string& folder, const std::string& pattern,
                std::vector<FindEntry>& entries) {
    entries.clear();
    // Probes after this listing find its files from the folder as it is
    // now, not from a folder of the same name kept open since an earlier one.
    ForgetProbeFolder();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    const int fd = dirfd(dir);
    TKernelDevices kernel(folder, fd);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(pattern, name)) continue;
        EntryKind kind;
        if (!KindOf(fd, entry, kernel, kind)) continue;
        entries.push_back(FindEntry{std::string(name), kind});
    }
    closedir(dir);
    return true;
}

bool IsListableFolder(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    closedir(dir);
    return true;
}

} // namespace lintrove
