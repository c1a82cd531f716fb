// TempFolder.cpp - one private folder per process, removed at exit.
#include "TempFolder.h"

#include <cstdlib>
#include <ftw.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace lintrove {
namespace {

// The first request for a path runs MakeFolder through call_once, which sets folder and owner and
// registers the exit handler; later requests only read folder. UniqueTempFile builds its names on
// that path, and the exit handler clears everything through RemoveTree.
std::once_flag made;
std::string folder;
pid_t owner = 0;

void RemoveAtExit() {
    // A forked child inherits the handler; only the process that made the
    // folder removes it.
    if (!folder.empty() && getpid() == owner) RemoveTree(folder);
}

void MakeFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/lintrove-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // On failure folder stays empty, and since a normal return completes call_once, later calls
    // get the empty path without another try.
    if (!mkdtemp(buffer.data())) return; // mkdtemp makes it with mode 0700
    folder = buffer.data();
    owner = getpid();
    std::atexit(RemoveAtExit);
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    // Zero keeps nftw walking, so one stubborn entry does not spare the rest.
    return 0;
}

} // namespace

std::string PrivateTempFolder() {
    std::call_once(made, MakeFolder);
    return folder;
}

std::string UniqueTempFile(const std::string& prefix, const std::string& suffix) {
    const std::string dir = PrivateTempFolder();
    if (dir.empty()) return std::string();
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The suffix length locates the X's: for ".txt" it is 4.
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return std::string();
    ::close(fd);
    return buffer.data();
}

bool RemoveTree(const std::string& path) {
    if (path.empty()) return false;
    // FTW_DEPTH visits contents before their folder, which remove can delete only once empty.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return access(path.c_str(), F_OK) != 0;
}

} // namespace lintrove
