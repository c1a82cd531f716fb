// TempFolder.h - the process's private temporary folder.
//
// Made once per process on first use with mkdtemp (mode 0700) under $TMPDIR,
// else /tmp, and removed with everything in it when the process ends. The
// folder holds ".owner", the owner's pid, which the owner keeps locked while
// it lives: a folder whose owner ended without removing it (killed, or
// ended by a second interrupt) is removed by the next process that makes
// its folder under the same base. Nothing
// the program writes as a temporary file ever gets a predictable name in a
// shared folder: results documents, the ZIP work folder and extracted copies
// all live here.
#pragma once

#include <string>

namespace lintrove {

// The folder's path without a trailing "/"; empty when it cannot be made.
std::string PrivateTempFolder();

// Removes the folders "lintrove-XXXXXX" of this user in base whose owner
// file no live process holds locked; a folder without an owner file is
// left alone. Returns how many were removed. Runs before a process makes
// its own folder.
int RemoveStaleTempFolders(const std::string& base);

// A fresh file name inside the private folder, prefix + unique part + suffix;
// the file is created empty (so the name stays taken). Empty on failure.
std::string UniqueTempFile(const std::string& prefix, const std::string& suffix);

// Removes a folder and everything below it (links are removed, not followed).
// True when nothing of it is left.
bool RemoveTree(const std::string& path);

} // namespace lintrove
