// FuzzSupport.h - what the fuzz targets share: a reader that takes typed
// values from the fuzzer's bytes, a scratch folder of the process, and a
// check that aborts (so the fuzzer records the input) when an invariant fails.
//
// The scratch folder is made once per process under $TMPDIR (else /dev/shm
// when it exists, else /tmp); folders of processes that have ended are
// removed when the next one starts. Every target writes only into it and
// overwrites the same few names, so a long campaign takes no more disk than
// one input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove::fuzz {

// Consumes the input from the front: fixed-size values and length-prefixed
// texts; when the bytes run out every read gives zero or an empty text.
class TFuzzInput {
public:
    TFuzzInput(const uint8_t* data, std::size_t size) : Data(data), Size(size) {}

    std::size_t Remaining() const { return Size - Pos; }

    uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    bool Bool() { return Byte() & 1; }

    // A text of at most maxLength bytes, its length taken from one byte.
    std::string Text(std::size_t maxLength) {
        std::size_t n = Byte();
        if (n > maxLength) n = maxLength;
        if (n > Remaining()) n = Remaining();
        std::string s(reinterpret_cast<const char*>(Data + Pos), n);
        Pos += n;
        return s;
    }
    // Everything that is left.
    std::string Rest() {
        std::string s(reinterpret_cast<const char*>(Data + Pos), Remaining());
        Pos = Size;
        return s;
    }

private:
    const uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    ::remove(path);
    return 0;
}

// Removes the scratch folders of processes that no longer run: libFuzzer
// ends with _Exit, so a folder is never removed by the process that made it.
inline void RemoveStaleScratchFolders(const std::string& base) {
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return;
    const std::string prefix = "lintrove-fuzz-";
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '\0' || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            ::nftw((base + "/" + name).c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ::closedir(dir);
}

// The folder this process writes into: <base>/lintrove-fuzz-<pid>.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string base;
        if (const char* t = std::getenv("TMPDIR"); t && *t)
            base = t;
        else if (::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else
            base = "/tmp";
        RemoveStaleScratchFolders(base);
        const std::string path = base + "/lintrove-fuzz-" + std::to_string(::getpid());
        ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        if (::mkdir(path.c_str(), 0700) != 0) std::abort();
        return path;
    }();
    return folder;
}

// Writes bytes to name inside the scratch folder (replacing what was there)
// and gives the full path.
inline std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchFolder() + "/" + name;
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

// Empties (and keeps) a folder inside the scratch folder; gives its path.
inline std::string FreshScratchFolder(const std::string& name) {
    const std::string path = ScratchFolder() + "/" + name;
    ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    if (::mkdir(path.c_str(), 0700) != 0) std::abort();
    return path;
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz invariant failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

} // namespace lintrove::fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::lintrove::fuzz::Fail(#cond, __FILE__, __LINE__);                            \
    } while (0)
