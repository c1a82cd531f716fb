// FolderList.h - one folder's entries, as the folder walk sees them.
//
// Entries come in readdir order. Only two kinds are reported: files (regular
// files and symbolic links to regular files) and folders (real folders, never
// links to them, so a walk cannot cycle). Everything else - links to folders,
// dangling links, FIFOs, sockets, device nodes - is passed over and never
// opened. "." and ".." are not reported.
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

// True when path names a folder that can be listed (a link to one counts).
bool IsListableFolder(const std::string& path);

} // namespace lintrove
