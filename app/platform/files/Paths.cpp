// Paths.cpp - path texts with "/" as the one separator.
#include "platform/files/Paths.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lintrove {

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An empty folder counts as the root here: JoinPath("", "a") gives "/a", not the relative "a".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FolderOf(const std::string& path) {
    std::string folder = DirName(path);
    return folder.empty() ? std::string(".") : folder;
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!getcwd(buffer.data(), buffer.size())) return std::string();
    return buffer.data();
}

std::string AbsoluteFolder(const std::string& folder) {
    std::string text = folder;
    // Only the user's own "~" is expanded; "~bob/x" falls through and is taken as a relative name.
    if (text == "~" || text.rfind("~/", 0) == 0) {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h)
            home = h;
        else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            home = pw->pw_dir;
        // Dropping just the "~" keeps the slash after it, so "~/a" with home "/home/u" becomes
        // "/home/u/a".
        text = home + text.substr(1);
    }
    // Empty text ends up as the current directory, since the trailing "/" this join leaves is
    // dropped by the split below.
    if (text.empty() || text[0] != '/') text = JoinPath(CurrentDirectory(), text);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part == "..") {
            // ".." at the root has nothing to remove and is ignored: "/a/../../b" gives "/b". The
            // step is purely textual, so after a symbolic link it leads to the folder holding the
            // link, not to the parent of its target.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    return result.empty() ? std::string("/") : result;
}

std::string ExecutableFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return CurrentDirectory();
    // readlink writes no terminating NUL, so the text is built from the returned length.
    return DirName(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

std::string ProgramFilesFolder() {
    const std::string exe = ExecutableFolder();
    struct stat st {};
    if (::stat(JoinPath(exe, "style.css").c_str(), &st) == 0) return exe;
    // With the executable in "/usr/bin" this looks in "/usr/share/lintrove".
    const std::string installed = JoinPath(DirName(exe), "share/lintrove");
    if (::stat(JoinPath(installed, "style.css").c_str(), &st) == 0) return installed;
    return exe;
}

} // namespace lintrove
