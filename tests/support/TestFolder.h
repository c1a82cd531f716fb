// TestFolder.h - a temporary folder that a test fills and that vanishes with it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove::testing {

class TestFolder {
public:
    TestFolder() {
        std::string pattern = "/tmp/lintrove-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        Path = mkdtemp(buffer.data());
    }
    ~TestFolder() {
        nftw(
            Path.c_str(),
            [](const char* p, const struct stat*, int, struct FTW*) {
                ::remove(p);
                return 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Writes bytes to a file below the folder and gives its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string full = Path + "/" + name;
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string operator/(const std::string& name) const { return Path + "/" + name; }

    std::string Path;
};

// Runs the body with the effective user "nobody" when the tests run as root,
// so permission bits are honoured; the folder is opened to that user first.
class UnprivilegedScope {
public:
    explicit UnprivilegedScope(const std::string& folder) {
        if (geteuid() != 0) return;
        chmod(folder.c_str(), 0755);
        Switched = seteuid(65534) == 0;
    }
    ~UnprivilegedScope() {
        if (Switched) (void)seteuid(0);
    }
    bool Usable() const { return geteuid() != 0; }

private:
    bool Switched = false;
};

} // namespace lintrove::testing
