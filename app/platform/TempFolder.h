// TempFolder.h - the process's private temporary folder.
//
// Made once per process on first use with mkdtemp (mode 0700) under $TMPDIR,
// else /tmp, and removed with everything in it when the process ends. Nothing
// the program writes as a temporary file ever gets a predictable name in a
// shared folder: results documents, the ZIP work folder and extracted copies
// all live here.
#pragma once

#include <string>

namespace lintrove {

// The folder's path without a trailing "/"; empty when it cannot be made.
std::string PrivateTempFolder();

// A fresh file name inside the private folder, prefix + unique part + suffix;
// the file is created empty (so the name stays taken). Empty on failure.
std::string UniqueTempFile(const std::string& prefix, const std::string& suffix);

// Removes a folder and everything below it (links are removed, not followed).
// True when nothing of it is left.
bool RemoveTree(const std::string& path);

} // namespace lintrove
