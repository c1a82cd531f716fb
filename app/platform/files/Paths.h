// Paths.h - joining and splitting paths, the program's own folder.
//
// The separator is "/". Splitting happens at the last "/" only. A folder
// text that already ends with "/" is not given a second one by JoinPath.
#pragma once

#include <string>

namespace lintrove {

// folder + "/" + name, without doubling a trailing "/".
std::string JoinPath(const std::string& folder, const std::string& name);

// The text after the last "/" (the whole text when there is none).
std::string BaseName(const std::string& path);
// The text before the last "/" ("/" for a file in the root, empty without "/").
std::string DirName(const std::string& path);
// The folder to open, flush or make a file beside for path: DirName, or "."
// for a name without "/" (a file of the current directory).
std::string FolderOf(const std::string& path);

// An absolute form of a folder typed by the user: a leading "~/" (or "~"
// alone) expanded to the home folder, made absolute against the current
// directory, "." and ".." segments and trailing "/" removed ("/" stays "/").
// Symbolic links are not resolved.
std::string AbsoluteFolder(const std::string& folder);

// The folder of the running executable (from /proc/self/exe), no trailing "/".
std::string ExecutableFolder();

// The folder that holds the program's own read-only files (style.css,
// help/): the executable's folder in the build tree, or
// <prefix>/share/lintrove beside an installed <prefix>/bin. The executable's
// folder when neither holds them.
std::string ProgramFilesFolder();

// The current working directory, or empty.
std::string CurrentDirectory();

} // namespace lintrove
