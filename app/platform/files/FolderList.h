// FolderList.h - one folder's entries, as the folder walk sees them.
//
// Entries come in readdir order. Only two kinds are reported: files (regular
// files and symbolic links to regular files) and folders (real folders, never
// links to them, so a walk cannot cycle). Everything else - links to folders,
// dangling links, FIFOs, sockets, device nodes - is passed over and never
// opened. "." and ".." are not reported.
//
// The kernel's file systems (/proc, /sys and the debugging and tracing file
// systems) hold interfaces, not stored files: reading one may block, never
// end, or take what it reads away from its other readers. A link to a file
// on one of them is passed over like a device, wherever the link is; a
// folder where one is mounted is passed over by a listing of a folder that
// is not on one, so a walk enters them only when it starts among them (a
// search of /proc asked for on purpose), never from "/".
#pragma once

#include <string>
#include <vector>

namespace lintrove {

enum class EntryKind { File, Folder };

struct FindEntry {
    std::string Name; // bytes as the file system gives them
    EntryKind Kind = EntryKind::File;
};

// Lists the entries of folder whose names match the wildcard pattern.
// Returns false (and an empty list) when the folder cannot be listed.
bool ListFolder(const std::string& folder, const std::string& pattern,
                std::vector<FindEntry>& entries);

// True when type (statfs's f_type) is one of the kernel's file systems.
bool IsKernelFileSystem(unsigned long type);
// True when path is /proc or /sys or lies below one of them: what decides
// when the file system cannot be asked.
bool IsKernelPath(const std::string& path);

// True when path names a folder that can be listed (a link to one counts).
bool IsListableFolder(const std::string& path);

} // namespace lintrove
