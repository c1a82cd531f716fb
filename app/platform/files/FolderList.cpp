// FolderList.cpp - readdir with the kinds the walk cares about.
#include "platform/files/FolderList.h"

#include "platform/files/FileProbe.h"
#include "platform/files/Wildcard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace lintrove {
namespace {

// Decides an entry's kind; false for everything the walk passes over.
bool KindOf(int dirFd, const dirent* entry, EntryKind& kind) {
    unsigned char type = entry->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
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
        kind = EntryKind::Folder;
        return true;
    case DT_LNK:
        // A link counts only when it leads to a regular file.
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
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
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(pattern, name)) continue;
        EntryKind kind;
        if (!KindOf(fd, entry, kind)) continue;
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
