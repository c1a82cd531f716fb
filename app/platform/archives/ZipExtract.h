// ZipExtract.h - taking one member out of an archive, and the ZIP work folder.
//
// ExtractZipMember serves the views, the open, edit and extract commands and
// the console alike; each call uses an unzip component of its own, so the
// overwrite question of one extraction never leaks into another (the search's
// extractions never ask).
//
// The ZIP work folder is where the search extracts an archive's members
// before searching them: "~lintrove.t" inside the process's private temporary
// folder, so two windows never empty each other's folder and its path,
// upper-cased, contains "~LINTROVE.T" (which is how a member's temporary copy
// is recognised). Emptying it removes only regular files in it, dot-names
// included; it never follows a link, never descends, and never touches a
// work folder that has been replaced by a link.
#pragma once

#include "platform/archives/Unzipper.h"

#include <cstdint>
#include <string>

namespace lintrove {

// The name of the work folder inside the private temporary folder.
inline constexpr const char ZipWorkFolderName[] = "~lintrove.t";

// Full path of the work folder; empty when the private temporary folder
// cannot be made. The folder itself is not created.
std::string ZipWorkFolder();

// Creates the work folder (mode 0700). An existing folder is accepted when
// it is a real folder of ours, never a symbolic link. False when neither.
bool CreateZipWorkFolder(const std::string& folder);

// Deletes every regular file directly inside folder, dot-names included.
// Links, subfolders and everything else are left alone. False when the
// folder cannot be opened as a folder (a link to one is not opened) or a
// file in it could not be deleted.
bool EmptyTempFolder(const std::string& folder);

// Extraction always leaves this much of the work folder's file system free:
// a tenth of it (it is never filled past 90%), but never more than 1 GiB,
// so a large disk that is nearly full still takes an archive or two.
inline constexpr std::uint64_t ZipWorkFolderMarginPercent = 10;
inline constexpr std::uint64_t ZipWorkFolderMarginMax = std::uint64_t{1} << 30;

// Bytes that may still be written into folder's file system with its
// margin left free, and at most what this user may still write there;
// false (room 0) when the file system cannot be asked.
bool ZipWorkFolderRoom(const std::string& folder, std::uint64_t& room);

// Removes the (emptied) work folder. True when it no longer exists.
bool RemoveZipWorkFolder(const std::string& folder);

// Where members go when no folder is given: a folder of its own inside the
// private temporary folder (created on demand, mode 0700), kept apart from
// the results documents so that a member can never replace one. Empty when
// it cannot be made.
std::string ZipCopyFolder();

// Extracts the top-level member fileName (a bare name, no folder part) of
// the archive zipName into folder, or into ZipCopyFolder() when folder is
// empty. confirmReplace is asked before an existing file is replaced; an
// empty one replaces without a question. Succeeds, setting path to the
// extracted file (folder and name joined by one "/"), only when that member
// was written; fails (path untouched) when the archive cannot be read, the
// member is not at the archive's top level or not in it, is skipped as
// unsafe, encrypted or damaged, the replacement is refused, or the write fails.
bool ExtractZipMember(const std::string& zipName, const std::string& fileName,
                      const std::string& folder,
                      const TUnzipper::TOverwriteQuestion& confirmReplace, std::string& path);

} // namespace lintrove
