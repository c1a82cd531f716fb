// ReplaceJournal.cpp - journal entries of in-place rewrites, their recovery
// and the sweep of leftover temporary files.
#include "platform/files/ReplaceJournal.h"

#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceLock.h"
#include "platform/persistence/ConfigFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lintrove {
namespace {

constexpr std::size_t BlockSize = 64 * 1024;
constexpr const char* JournalHeader = "lintrove replace journal 1\n";
constexpr const char* StatePrefix = "state ";
constexpr char StatePrepared = 'P'; // the safety copy is complete; the file is untouched
constexpr char StateWriting = 'W';
constexpr char StateWritten = 'D';
constexpr const char* EntryPrefix = "entry-";
constexpr const char* TempMarker = ".lintrove-";

// The byte of an entry that holds its state.
off_t StateOffset() {
    return static_cast<off_t>(std::strlen(JournalHeader) + std::strlen(StatePrefix));
}

std::string ErrorText(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// Paths may hold any byte but NUL: "%", CR and LF are written as %XX.
std::string Encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\n' || c == '\r') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The folder pinned by PinReplaceJournalFolder; empty: follow ConfigFolder.
std::string& PinnedFolder() {
    static std::string folder;
    return folder;
}

// One entry as read back.
struct TEntry {
    char State = 0;
    std::string File;
    uint64_t FileDevice = 0, FileInode = 0;
    std::string Safety;
    uint64_t SafetyDevice = 0, SafetyInode = 0;
    int64_t Size = 0;
    int64_t MtimeSec = 0, MtimeNsec = 0;
};

bool ReadEntry(int fd, TEntry& entry) {
    std::string text;
    char block[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(block, static_cast<std::size_t>(n));
        at += n;
        if (text.size() > 1 << 20) return false;
    }
    if (!text.starts_with(JournalHeader)) return false;
    std::size_t pos = std::strlen(JournalHeader);
    bool complete = false;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        unsigned long long a = 0, b = 0;
        long long s = 0, ns = 0;
        if (key == "state" && value.size() == 1)
            entry.State = value[0];
        else if (key == "file")
            entry.File = Decode(value);
        else if (key == "safety")
            entry.Safety = Decode(value);
        else if (key == "file-id" && std::sscanf(value.c_str(), "%llu %llu", &a, &b) == 2)
            entry.FileDevice = a, entry.FileInode = b;
        else if (key == "safety-id" && std::sscanf(value.c_str(), "%llu %llu", &a, &b) == 2)
            entry.SafetyDevice = a, entry.SafetyInode = b;
        else if (key == "size" && std::sscanf(value.c_str(), "%lld", &s) == 1)
            entry.Size = s;
        else if (key == "mtime" && std::sscanf(value.c_str(), "%lld %lld", &s, &ns) == 2)
            entry.MtimeSec = s, entry.MtimeNsec = ns;
        else if (key == "end")
            complete = true;
    }
    return complete &&
           (entry.State == StatePrepared || entry.State == StateWriting ||
            entry.State == StateWritten) &&
           !entry.File.empty() && !entry.Safety.empty();
}

bool Identified(const struct stat& st, uint64_t device, uint64_t inode) {
    return static_cast<uint64_t>(st.st_dev) == device && static_cast<uint64_t>(st.st_ino) == inode;
}

// Opens path without following a link at its end, only when it is the
// regular file of that device and inode; -1 otherwise.
int OpenIdentified(const std::string& path, int flags, uint64_t device, uint64_t inode) {
    TFd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) return -1;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !Identified(st, device, inode)) {
        fd.Reset();
        errno = ESTALE;
        return -1;
    }
    return fd.Release();
}

void RemoveIdentified(const std::string& path, uint64_t device, uint64_t inode) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && Identified(st, device, inode)) {
        ::unlink(path.c_str());
        SyncFolder(FolderOf(path));
    }
}

void RemoveEntryFile(const std::string& path) {
    ::unlink(path.c_str());
    SyncFolder(FolderOf(path));
}

// Deals with one entry nobody holds; its report line.
std::string Recover(const TEntry& entry, bool& keepEntry) {
    keepEntry = false;
    const std::string lead = "An interrupted replace in " + entry.File;
    if (entry.State == StatePrepared) {
        RemoveIdentified(entry.Safety, entry.SafetyDevice, entry.SafetyInode);
        return lead + " ended before it changed the file: the file is unchanged.";
    }
    if (entry.State == StateWritten) {
        RemoveIdentified(entry.Safety, entry.SafetyDevice, entry.SafetyInode);
        return lead + " had written all its changes before it ended: the file keeps them.";
    }
    // The safety copy first: without it nothing can be done, and the entry
    // goes.
    TFd safety(OpenIdentified(entry.Safety, O_RDONLY, entry.SafetyDevice, entry.SafetyInode));
    struct stat safetyStat {};
    if (!safety.Valid() || ::fstat(safety.Get(), &safetyStat) != 0 ||
        safetyStat.st_size != entry.Size) {
        return lead + " could not be undone: its safety copy " + entry.Safety +
               " is missing or incomplete. The file may hold a mixture of old and new text.";
    }
    // From here on the entry stays until the file is restored: the safety
    // copy is the only complete copy of the original.
    TFd file(OpenIdentified(entry.File, O_RDWR, entry.FileDevice, entry.FileInode));
    if (!file.Valid()) {
        const int error = errno;
        keepEntry = true;
        return lead + " could not be undone (" +
               (error == ESTALE ? std::string("another file now has its name") : ErrorText(error)) +
               "). Its original contents are kept in " + entry.Safety + ".";
    }
    // Nobody else may write the file while it is restored.
    if (LockForReplace(file.Get(), ReplaceLockWaitMs) == TLockResult::Busy) {
        keepEntry = true;
        return lead +
               " could not be undone yet: another replace is working on the file. Its "
               "original contents are kept in " +
               entry.Safety + ".";
    }
    int error = 0;
    off_t reached = 0;
    bool ok = WriteOver(safety.Get(), file.Get(), 0, entry.Size, error, reached);
    if (ok && (::ftruncate(file.Get(), entry.Size) != 0 || ::fsync(file.Get()) != 0)) {
        error = errno;
        ok = false;
    }
    if (ok) {
        // The contents are the original's again, and so is their time.
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {static_cast<time_t>(entry.MtimeSec), entry.MtimeNsec}};
        ::futimens(file.Get(), times);
    }
    safety.Reset();
    file.Reset();
    if (!ok) {
        keepEntry = true;
        return lead + " could not be undone (" + ErrorText(error) +
               "). Its original contents are kept in " + entry.Safety + ".";
    }
    RemoveIdentified(entry.Safety, entry.SafetyDevice, entry.SafetyInode);
    return lead + " was undone: the file holds its original contents again.";
}

// The entries of the journal, by path.
std::vector<std::string> EntryPaths() {
    std::vector<std::string> paths;
    const std::string folder = ReplaceJournalFolder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return paths;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        // Entries being made start with a dot; a leftover one was never
        // complete, so nothing was written under it.
        if (name.starts_with(EntryPrefix) || name.starts_with(".entry-"))
            paths.push_back(folder + "/" + std::string(name));
    }
    ::closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Safety copies named by entries nobody holds (the only good copies of
// files that could not be restored).
bool JournalKeeps(const std::string& safety, const struct stat& st, std::string& file) {
    for (const std::string& path : EntryPaths()) {
        const TFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Valid()) continue;
        TEntry entry;
        if (ReadEntry(fd.Get(), entry) && entry.Safety == safety &&
            Identified(st, entry.SafetyDevice, entry.SafetyInode)) {
            file = entry.File;
            return true;
        }
    }
    return false;
}

} // namespace

std::string ReplaceJournalFolder() {
    if (!PinnedFolder().empty()) return PinnedFolder();
    return ConfigFolder() + "/replace-journal";
}

void PinReplaceJournalFolder() {
    PinnedFolder() = ConfigFolder() + "/replace-journal";
}

bool EnsureReplaceJournalFolder() {
    return MakeFolders(ReplaceJournalFolder());
}

TReplaceJournalEntry::~TReplaceJournalEntry() {
    Remove();
}

bool TReplaceJournalEntry::Begin(const std::string& filePath, const struct stat& file,
                                 const std::string& safetyPath, const struct stat& safety) {
    if (!EnsureReplaceJournalFolder()) {
        Error = errno != 0 ? errno : EACCES;
        return false;
    }
    const std::string folder = ReplaceJournalFolder();
    std::string pattern = folder + "/.entry-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    TFd fd(::mkostemp(buffer.data(), O_CLOEXEC));
    if (!fd.Valid()) {
        Error = errno;
        return false;
    }
    const std::string made = buffer.data();
    // Locked from the start: a recovery running now leaves it alone. Where
    // no lock can be had, another start could not tell this entry from one
    // a dead process left, and would undo a rewrite under way: no entry.
    if (LockForReplace(fd.Get(), 0) != TLockResult::Locked) {
        Error = ENOLCK;
        fd.Reset();
        ::unlink(made.c_str());
        return false;
    }
    char ids[160];
    std::string text = JournalHeader;
    text += StatePrefix;
    text += StatePrepared;
    text += "\nfile " + Encode(filePath) + "\n";
    std::snprintf(ids, sizeof ids, "file-id %llu %llu\n",
                  static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    text += ids;
    text += "safety " + Encode(safetyPath) + "\n";
    std::snprintf(ids, sizeof ids, "safety-id %llu %llu\nsize %lld\nmtime %lld %lld\nend\n",
                  static_cast<unsigned long long>(safety.st_dev),
                  static_cast<unsigned long long>(safety.st_ino),
                  static_cast<long long>(file.st_size), static_cast<long long>(file.st_mtim.tv_sec),
                  static_cast<long long>(file.st_mtim.tv_nsec));
    text += ids;
    const std::string final = folder + "/" + EntryPrefix + made.substr(made.size() - 6);
    if (!WriteAll(fd.Get(), text.data(), text.size(), Error) || ::fsync(fd.Get()) != 0 ||
        ::rename(made.c_str(), final.c_str()) != 0) {
        if (Error == 0) Error = errno;
        fd.Reset();
        ::unlink(made.c_str());
        return false;
    }
    SyncFolder(folder);
    Fd = std::move(fd);
    Path = final;
    return true;
}

bool TReplaceJournalEntry::Mark(char state) {
    if (!Fd.Valid()) return false;
    // One byte in place: the entry never grows, and a torn write of it
    // cannot happen.
    if (::pwrite(Fd.Get(), &state, 1, StateOffset()) != 1 || ::fdatasync(Fd.Get()) != 0) {
        Error = errno;
        return false;
    }
    return true;
}

bool TReplaceJournalEntry::MarkWriting() {
    return Mark(StateWriting);
}

bool TReplaceJournalEntry::MarkWritten() {
    return Mark(StateWritten);
}

void TReplaceJournalEntry::Remove() {
    if (!Fd.Valid()) return;
    RemoveEntryFile(Path);
    Fd.Reset();
    Path.clear();
}

void TReplaceJournalEntry::Keep() {
    if (!Fd.Valid()) return;
    Fd.Reset(); // the lock goes with it: the next start takes the entry
    Path.clear();
}

std::vector<std::string> RecoverInterruptedReplaces() {
    std::vector<std::string> lines;
    for (const std::string& path : EntryPaths()) {
        const TFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.Valid()) continue;
        struct stat st {};
        // Held: the rewrite is still under way in a live process. Gone
        // (no link): another start has dealt with it meanwhile.
        if (!TryLockForReplace(fd.Get()) || ::fstat(fd.Get(), &st) != 0 || st.st_nlink == 0)
            continue;
        TEntry entry;
        if (path.substr(path.rfind('/') + 1).starts_with(".") || !ReadEntry(fd.Get(), entry)) {
            // Never put in place: the rewrite it was made for never began.
            RemoveEntryFile(path);
            continue;
        }
        bool keepEntry = false;
        const std::string line = Recover(entry, keepEntry);
        if (!line.empty()) lines.push_back(line);
        if (!keepEntry) RemoveEntryFile(path);
    }
    return lines;
}

namespace {

// The count of unique characters of a temporary name (0: not one).
std::size_t TempUniqueCount(std::string_view name) {
    const std::size_t marker = std::strlen(TempMarker);
    for (const std::size_t unique : {ReplaceTempUniqueChars, EarlierReplaceTempUniqueChars}) {
        if (name.size() < 2 + marker + unique || name[0] != '.') continue;
        const std::string_view tail = name.substr(name.size() - marker - unique);
        if (!tail.starts_with(TempMarker)) continue;
        if (std::all_of(tail.begin() + static_cast<std::ptrdiff_t>(marker), tail.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            }))
            return unique;
    }
    return 0;
}

} // namespace

bool IsReplaceTempName(std::string_view name) {
    return TempUniqueCount(name) != 0;
}

std::vector<std::string> SweepReplaceLeftovers(const std::string& folder) {
    std::vector<std::string> lines;
    const TFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.Valid()) return lines;
    // The listing gets a descriptor of its own, which closedir closes; it is
    // the listing's only once fdopendir has taken it.
    TFd listed(::dup(dirFd.Get()));
    DIR* dir = listed.Valid() ? ::fdopendir(listed.Get()) : nullptr;
    if (!dir) return lines;
    listed.Release();
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (IsReplaceTempName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const TFd fd(::openat(dirFd.Get(), name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd.Valid()) continue;
        struct stat st {};
        struct stat entry {};
        // A file some process holds is in use by a replace running now.
        if (::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && TryLockForReplace(fd.Get()) &&
            ::fstatat(dirFd.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(entry, st)) {
            const std::string path = folder + "/" + name;
            std::string file;
            if (JournalKeeps(path, st, file)) {
                lines.push_back("Kept " + path + ": it holds the original contents of " + file +
                                " from an interrupted replace that could not be undone.");
            } else if (TempUniqueCount(name) == EarlierReplaceTempUniqueChars) {
                const std::size_t cut =
                    name.size() - std::strlen(TempMarker) - EarlierReplaceTempUniqueChars;
                lines.push_back("Kept " + path +
                                ": an interrupted replace of an earlier version left it, and "
                                "it may be the only complete copy of " +
                                folder + "/" + name.substr(1, cut - 1) +
                                ". Compare the two, then remove the one you do not need.");
            } else if (::unlinkat(dirFd.Get(), name.c_str(), 0) == 0) {
                lines.push_back("Removed " + path +
                                ", a temporary file left over from an interrupted replace.");
            }
        }
    }
    if (!lines.empty()) ::fsync(dirFd.Get());
    return lines;
}

bool WriteOver(int from, int to, off_t begin, off_t end, int& error, off_t& reached) {
    reached = begin;
    std::vector<char> block(BlockSize);
    while (reached < end) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(end - reached, static_cast<off_t>(BlockSize)));
        const ssize_t n = ::pread(from, block.data(), want, reached);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO; // the source is shorter than it should be
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::pwrite(to, block.data() + done, static_cast<std::size_t>(n - done), reached);
            if (w < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            done += w;
            reached += w;
        }
    }
    return true;
}

} // namespace lintrove
