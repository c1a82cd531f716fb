// ConfigFolder.cpp - the per-user settings folder.
#include "platform/persistence/ConfigFolder.h"

#include "platform/files/FileIO.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace lintrove {
namespace {

std::string HomeFolder() {
    // An empty HOME counts as unset; the user database is asked next, and the root folder is the
    // last resort.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

} // namespace

std::string ConfigFolder() {
    if (const char* own = std::getenv("LINTROVE_HOME"); own && *own) return own;
    // A relative path is ignored here, as it would depend on the working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && xdg[0] == '/')
        return std::string(xdg) + "/lintrove";
    std::string home = HomeFolder();
    // Avoids a double slash: "/home/u/" gives "/home/u/.config/lintrove", and "/" gives
    // "/.config/lintrove".
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    return (home == "/" ? std::string() : home) + "/.config/lintrove";
}

bool EnsureConfigFolder() {
    return MakeFolders(ConfigFolder());
}

} // namespace lintrove
