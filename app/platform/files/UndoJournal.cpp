// UndoJournal.cpp - the undo entries of replace runs: making, reading and
// pruning them.
#include "platform/files/UndoJournal.h"

#include "platform/files/FileIO.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/ReplaceLock.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lintrove {
namespace {

// Keeps one folder per replace run, holding a line-based manifest and the original contents of the
// files the run changed. TUndoWriter builds the folder under a hidden name and renames it once its
// opening lines are flushed; for each file Keep comes first, then RecordFile, then MarkDone or
// MarkSkipped, and Finish ends the run. ReadUndoRun replays those lines in order into a TUndoRun
// and refuses the whole run at the first line it cannot accept. The lock on the manifest, held
// from Begin to Finish, makes the pruning functions pass over a run still being written.
constexpr const char* ManifestHeader = "lintrove undo journal 1\n";
constexpr const char* ManifestName = "manifest";
constexpr const char* RunPrefix = "run-";
constexpr const char* MakingPrefix = ".making-run-";
constexpr std::size_t BlockSize = 64 * 1024;

// Texts may hold any byte: "%", blanks and control bytes are written as %XX.
std::string Encode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // A blank separates fields and a line feed ends a line, so neither may stand in a text as
        // itself. "a b%" becomes "a%20b%25"; bytes from 0x80 up pass unchanged.
        if (c == '%' || u <= ' ' || u == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Encode. A "%" without two hex digits after it, as in "%2" or "%zz", fails the whole text,
// and out then holds only the part decoded so far.
bool Decode(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
    }
    return true;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    // With "<=" a line that ends in a blank still yields its empty last field: "search " gives
    // "search" and "", the two fields ReadUndoRun expects for an empty search text. An empty line
    // gives one empty field, so f[0] exists there.
    while (pos <= line.size()) {
        const std::size_t space = line.find(' ', pos);
        fields.push_back(line.substr(pos, space - pos));
        if (space == std::string::npos) break;
        pos = space + 1;
    }
    return fields;
}

// The number must fill the whole text and fit 64 bits; "12x" and an overflowing value fail. A
// minus sign is accepted, so callers check for negative sizes themselves.
bool ToInt(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ToUnsigned(const std::string& text, uint64_t& value, int base) {
    // strtoull accepts "-1" and wraps it to the largest value, so a minus sign is refused
    // beforehand.
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

// The listing is complete before it is returned, so callers can delete the files they loop over. A
// folder that cannot be opened counts as empty.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry folder, in the order they were made (by the part from "run-").
std::vector<std::string> AllEntries() {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& name : Names(UndoJournalFolder())) {
        // Looked for anywhere in the name, so folders still in the making and runs set aside under
        // a prefix are listed too, and sort by their time stamp instead of by what precedes it.
        const std::size_t run = name.find(RunPrefix);
        if (run == std::string::npos) continue;
        keyed.emplace_back(name.substr(run), UndoJournalFolder() + "/" + name);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> paths;
    for (auto& [key, path] : keyed)
        paths.push_back(std::move(path));
    return paths;
}

int64_t FolderBytes(const std::string& folder) {
    int64_t bytes = 0;
    for (const std::string& name : Names(folder)) {
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            bytes += st.st_size;
    }
    return bytes;
}

// An entry whose manifest a live process holds is in use.
bool InUse(const std::string& folder) {
    // The probe's own lock goes when fd closes on return. An entry without a manifest counts as
    // free; any failure to get the lock counts as in use, so a doubtful entry is spared.
    const TFd fd(::open((folder + "/" + ManifestName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return fd.Valid() && !TryLockForReplace(fd.Get());
}

} // namespace

// Reads with pread, so the offset of fd does not move. size is the number of bytes actually
// hashed, and both results are set only on success.
bool HashContents(int fd, uint64_t& hash, int64_t& size) {
    TContentHash h;
    std::vector<char> block(BlockSize);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, block.data(), block.size(), at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        h.Add(block.data(), static_cast<std::size_t>(n));
        at += n;
    }
    hash = h.Value;
    size = at;
    return true;
}

std::string UndoJournalFolder() {
    return ReplaceJournalFolder() + "/undo";
}

// --- TUndoWriter --------------------------------------------------------------

TUndoWriter::~TUndoWriter() {
    Finish();
}

bool TUndoWriter::Begin(const std::string& searchText, const std::string& replacement) {
    // A run already begun goes on, and the texts of a second call are ignored.
    if (Fd.Valid()) return true;
    const std::string journal = UndoJournalFolder();
    if (!MakeFolders(journal)) {
        Error = errno != 0 ? errno : EACCES;
        return false;
    }
    const auto now = std::chrono::system_clock::now();
    const long long ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    char stamp[32];
    // Padded to 20 digits so that sorting by name is sorting by time; without the zeros, 10 would
    // come before 9.
    std::snprintf(stamp, sizeof stamp, "%020lld", ns);
    std::string pattern = journal + "/" + MakingPrefix + stamp + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        Error = errno;
        return false;
    }
    const std::string making = buffer.data();
    // The last 7 characters are the "-" and the six that mkdtemp chose, so
    // ".making-run-<stamp>-a1B2c3" becomes "run-<stamp>-a1B2c3" and stays unique.
    const std::string final = journal + "/" + RunPrefix + stamp + making.substr(making.size() - 7);
    TFd fd(::open((making + "/" + ManifestName).c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        Error = errno;
        ::rmdir(making.c_str());
        return false;
    }
    // Taken before the rename, so the lock is already held when the folder first appears under its
    // final name. The result is not needed to go on.
    LockForReplace(fd.Get(), 0);
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&t, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const std::string text = std::string(ManifestHeader) + "when " + Encode(when) + "\nsearch " +
                             Encode(searchText) + "\nreplacement " + Encode(replacement) + "\n";
    // The opening lines are flushed before the rename: a folder named "run-" then has the three
    // texts without which ReadUndoRun calls a manifest incomplete.
    if (!WriteAll(fd.Get(), text.data(), text.size(), Error) || ::fsync(fd.Get()) != 0 ||
        ::rename(making.c_str(), final.c_str()) != 0) {
        if (Error == 0) Error = errno;
        fd.Reset();
        ::unlink((making + "/" + ManifestName).c_str());
        ::rmdir(making.c_str());
        return false;
    }
    SyncFolder(journal);
    // Set only on success. A valid Fd is what the other methods take for a run in progress, so
    // after a failure Begin can be called again.
    Fd = std::move(fd);
    Folder = final;
    return true;
}

bool TUndoWriter::Keep(int fd, int64_t size, bool keepByLink, std::string& kept) {
    char name[32];
    // The number RecordFile will give the file next, so Keep must come before RecordFile: the
    // first original is "000001". If recording fails, Recorded stays as it was and the next Keep
    // uses the same name again.
    std::snprintf(name, sizeof name, "%06d", Recorded + 1);
    kept = name;
    const std::string path = Folder + "/" + kept;
    ::unlink(path.c_str()); // what a run killed before its "file" line left
    // A link costs no copying but shares the inode, so it preserves the original only if the file
    // is then replaced by a new one, not written over. Going through the descriptor links the very
    // file that is open, whatever its path names by now. Where linking fails, for instance across
    // file systems, the contents are copied.
    if (keepByLink) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
    }
    TFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.Valid()) {
        Error = errno;
        return false;
    }
    std::vector<char> block(BlockSize);
    off_t at = 0;
    bool ok = true;
    while (ok && at < size) {
        const ssize_t n = ::pread(fd, block.data(), block.size(), at);
        if (n < 0 && errno == EINTR) continue;
        // A file that ends before size bytes were read is an error (EIO), so a short copy is not
        // reported as kept.
        if (n <= 0) {
            Error = n < 0 ? errno : EIO;
            ok = false;
            break;
        }
        ok = WriteAll(out.Get(), block.data(), static_cast<std::size_t>(n), Error);
        at += n;
    }
    // The copy must be on the disk before a "file" line names it, or a crash could leave a line
    // whose original is not whole.
    if (ok && ::fsync(out.Get()) != 0) {
        Error = errno;
        ok = false;
    }
    out.Reset();
    if (!ok) ::unlink(path.c_str());
    return ok;
}

bool TUndoWriter::AppendLine(const std::string& line, bool flush) {
    // After a partial line that could not be cut off, the next line would run on from it and make
    // the manifest unreadable, so nothing more is appended.
    if (!Fd.Valid() || Torn) {
        Error = EIO;
        return false;
    }
    if (!AppendUndoLine(Fd.Get(), line, &Torn, flush)) {
        Error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool TUndoWriter::RecordFile(TUndoFile& file) {
    file.Index = Recorded + 1;
    char numbers[200];
    // ReadUndoRun expects these 11 fields in this order: sizes in decimal, hashes in hex, and the
    // mode in octal without the file type, so 0100644 is written as 644. The texts come last,
    // encoded so that a blank in a path does not split it.
    std::snprintf(numbers, sizeof numbers,
                  "file %d %o %" PRId64 " %016" PRIx64 " %" PRId64 " %016" PRIx64 " %" PRIu64
                  " %" PRIu64 " ",
                  file.Index, file.Mode & 07777, file.OldSize, file.OldHash, file.NewSize,
                  file.NewHash, file.Device, file.Inode);
    if (!AppendLine(numbers + Encode(file.Kept) + " " + Encode(file.Path))) return false;
    // Counted only once the line is in the manifest. Recorded never goes down, so numbers are not
    // reused after a skip; Changed does go down, and tells Finish whether the run changed
    // anything.
    ++Recorded;
    ++Changed;
    return true;
}

// now must be the state of the file after its change: ReadUndoRun rejects a "done" line whose
// size, device or inode differs from those in the file's "file" line.
bool TUndoWriter::MarkDone(int index, const struct stat& now) {
    char line[200];
    std::snprintf(line, sizeof line, "done %d %llu %llu %lld %lld %ld", index,
                  static_cast<unsigned long long>(now.st_dev),
                  static_cast<unsigned long long>(now.st_ino), static_cast<long long>(now.st_size),
                  static_cast<long long>(now.st_mtim.tv_sec), now.st_mtim.tv_nsec);
    // Not flushed on its own: the next file's line, or the end of the run,
    // flushes it. Lost, it leaves the "file" line, which an undo can go by.
    return AppendLine(line, false);
}

void TUndoWriter::MarkSkipped(int index, const std::string& kept) {
    // The line goes first. A stop between the two steps leaves only a spare copy, whereas deleting
    // first could leave a "file" line without its original, for which ReadUndoRun refuses the
    // whole run.
    if (AppendLine("skip " + std::to_string(index))) {
        ::unlink((Folder + "/" + kept).c_str());
        --Changed;
    }
}

void TUndoWriter::Finish() {
    // Makes a second call harmless, such as the destructor's after an explicit Finish.
    if (!Fd.Valid()) return;
    ::fdatasync(Fd.Get());
    const std::string folder = Folder;
    // With two files recorded and both skipped, Changed is back to 0 and there is nothing to undo,
    // so the entry goes.
    const bool empty = Changed <= 0;
    if (empty) {
        // Removed under the lock, so no undo takes it meanwhile.
        for (const std::string& name : Names(folder))
            ::unlink((folder + "/" + name).c_str());
        ::rmdir(folder.c_str());
        SyncFolder(UndoJournalFolder());
    }
    // Closing the manifest releases its lock; from here on the run may be pruned.
    Fd.Reset();
}

// --- Reading and pruning -------------------------------------------------------

bool AppendUndoLine(int fd, const std::string& line, bool* torn, bool flush) {
    if (torn) *torn = false;
    int error = 0;
    const std::string text = line + "\n";
    // The length before the write, to which a failed line is cut back.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) return false;
    // A line that was written but could not be flushed counts as failed too, and is cut off again.
    if (WriteAll(fd, text.data(), text.size(), error) && (!flush || ::fdatasync(fd) == 0))
        return true;
    if (error == 0) error = errno;
    // A line written in part goes, so that the next one starts a line of its
    // own; where that fails too, the caller appends nothing more.
    if ((::ftruncate(fd, end) != 0 || ::fdatasync(fd) != 0) && torn) *torn = true;
    // Cutting the line back may have changed errno; the caller is to see the first failure.
    errno = error;
    return false;
}

std::string UndoneLine(int index) {
    return "undone " + std::to_string(index);
}

// Oldest first, so the newest run is the last. Runs still in the making are left out, as their
// names begin with another prefix.
std::vector<std::string> UndoRunFolders() {
    std::vector<std::string> runs;
    for (const std::string& path : AllEntries())
        if (path.substr(path.rfind('/') + 1).starts_with(RunPrefix)) runs.push_back(path);
    return runs;
}

bool HasUndoRun() {
    return !UndoRunFolders().empty();
}

// On failure why holds the reason and run may be partly filled, so it is to be used only when this
// returns true.
bool ReadUndoRun(const std::string& folder, TUndoRun& run, std::string& why) {
    run = TUndoRun();
    run.Folder = folder;
    TFd fd(::open((folder + "/" + ManifestName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) {
        why = std::string("its manifest cannot be opened: ") + std::strerror(errno);
        return false;
    }
    std::string text;
    char block[4096];
    bool readFailed = false;
    for (;;) {
        const ssize_t n = ::read(fd.Get(), block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readFailed = true;
        if (n <= 0) break;
        text.append(block, static_cast<std::size_t>(n));
        // A manifest over 64 MiB is treated as unreadable, which bounds the memory used.
        if (text.size() > (64u << 20)) {
            readFailed = true;
            break;
        }
    }
    fd.Reset();
    if (readFailed) {
        why = "its manifest cannot be read";
        return false;
    }
    if (!text.starts_with(ManifestHeader)) {
        why = "its manifest is not an undo journal";
        return false;
    }
    // A last line without its line end was cut off by a kill before it was
    // acted on.
    text.erase(text.rfind('\n') + 1);
    // Maps a file's number to its position in run.Files. Positions stay right while the vector
    // grows; pointers would not.
    std::map<int, std::size_t> byIndex;
    std::size_t pos = std::strlen(ManifestHeader);
    int lineNumber = 1;
    bool haveWhen = false, haveSearch = false, haveReplacement = false;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::vector<std::string> f = Fields(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        const auto bad = [&] {
            why = "line " + std::to_string(lineNumber) + " of its manifest is damaged";
            return false;
        };
        // Finds only files already read, so a "done", "skip" or "undone" line ahead of its "file"
        // line counts as damage. The pointer holds until the next file is added.
        const auto file = [&](const std::string& index) -> TUndoFile* {
            int64_t i = 0;
            if (!ToInt(index, i)) return nullptr;
            const auto it = byIndex.find(static_cast<int>(i));
            return it == byIndex.end() ? nullptr : &run.Files[it->second];
        };
        const std::string& key = f[0];
        // A text that does not decode fails this condition, falls through the remaining branches
        // and ends as a damaged line.
        if (key == "when" && f.size() == 2 && Decode(f[1], run.When)) {
            haveWhen = true;
        } else if (key == "search" && f.size() == 2 && Decode(f[1], run.SearchText)) {
            haveSearch = true;
        } else if (key == "replacement" && f.size() == 2 && Decode(f[1], run.Replacement)) {
            haveReplacement = true;
        } else if (key == "file" && f.size() == 11) {
            TUndoFile u;
            int64_t index = 0, oldSize = 0, newSize = 0;
            uint64_t mode = 0;
            // Kept is joined to the entry's folder, so it may hold no "/" and may not be the
            // manifest itself. A number used twice is refused, since later lines could not tell
            // the two files apart.
            if (!ToInt(f[1], index) || !ToUnsigned(f[2], mode, 8) || !ToInt(f[3], oldSize) ||
                !ToUnsigned(f[4], u.OldHash, 16) || !ToInt(f[5], newSize) ||
                !ToUnsigned(f[6], u.NewHash, 16) || !ToUnsigned(f[7], u.Device, 10) ||
                !ToUnsigned(f[8], u.Inode, 10) || !Decode(f[9], u.Kept) || !Decode(f[10], u.Path) ||
                u.Path.empty() || u.Kept.empty() || u.Kept.find('/') != std::string::npos ||
                u.Kept == ManifestName || byIndex.count(static_cast<int>(index)) != 0 ||
                oldSize < 0 || newSize < 0)
                return bad();
            u.Index = static_cast<int>(index);
            u.Mode = static_cast<uint32_t>(mode);
            u.OldSize = oldSize;
            u.NewSize = newSize;
            byIndex[u.Index] = run.Files.size();
            run.Files.push_back(u);
        } else if (key == "done" && f.size() == 7) {
            // Size, device and inode must repeat those of the "file" line; the modification time
            // is new here and is stored with the file.
            TUndoFile* u = file(f[1]);
            int64_t size = 0;
            uint64_t device = 0, inode = 0;
            if (!u || !ToUnsigned(f[2], device, 10) || !ToUnsigned(f[3], inode, 10) ||
                !ToInt(f[4], size) || !ToInt(f[5], u->MtimeSec) || !ToInt(f[6], u->MtimeNsec) ||
                size != u->NewSize || device != u->Device || inode != u->Inode)
                return bad();
            u->Done = true;
        } else if (key == "skip" && f.size() == 2) {
            TUndoFile* u = file(f[1]);
            if (!u) return bad();
            // The flags are only ever set, so a repeated line changes nothing.
            u->Skipped = true;
        } else if (key == "undone" && f.size() == 2) {
            TUndoFile* u = file(f[1]);
            if (!u) return bad();
            u->Undone = true;
        } else {
            // An unknown key or a wrong number of fields refuses the run as a whole, so an undo
            // does not work from a half-understood manifest.
            return bad();
        }
    }
    // Flags are used because the texts themselves may be empty, as when matches are replaced with
    // nothing.
    if (!haveWhen || !haveSearch || !haveReplacement) {
        why = "its manifest is incomplete";
        return false;
    }
    // Every original still to be put back must be there, whole.
    for (const TUndoFile& u : run.Files) {
        // A skipped file's copy was deleted by MarkSkipped, and an undone file needs its copy no
        // more.
        if (u.Skipped || u.Undone) continue;
        struct stat st {};
        const std::string kept = folder + "/" + u.Kept;
        // Compares type and size only; the contents are not hashed here. With lstat, a symbolic
        // link in place of the copy is refused.
        if (::lstat(kept.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != u.OldSize) {
            why = "the kept original of " + u.Path + " (" + kept + ") is missing or incomplete";
            return false;
        }
    }
    return true;
}

int64_t UndoJournalBytes() {
    int64_t bytes = 0;
    for (const std::string& entry : AllEntries())
        bytes += FolderBytes(entry);
    return bytes;
}

// Goes on after a failure and removes what it can. It does not look at the lock; the pruning
// functions ask InUse first. The numbered originals sort before "manifest" and go first, so a
// removal cut short leaves a manifest that ReadUndoRun refuses while it still needs one of them.
bool RemoveUndoRun(const std::string& folder) {
    bool ok = true;
    for (const std::string& name : Names(folder))
        if (::unlink((folder + "/" + name).c_str()) != 0) ok = false;
    if (::rmdir(folder.c_str()) != 0) ok = false;
    SyncFolder(UndoJournalFolder());
    return ok;
}

bool SetUndoRunAside(const std::string& folder, const std::string& prefix, std::string& kept) {
    const std::string name = folder.substr(folder.rfind('/') + 1);
    // The name keeps its "run-" part, so the entry still counts for size and age in pruning, while
    // a prefix of another kind takes it out of UndoRunFolders. kept is set even when the rename
    // fails.
    kept = UndoJournalFolder() + "/" + prefix + name;
    if (::rename(folder.c_str(), kept.c_str()) != 0) return false;
    SyncFolder(UndoJournalFolder());
    return true;
}

void MakeRoomInUndoJournal(int keepRuns, int64_t limitBytes, int64_t incoming) {
    // Entries a killed run left while making them never recorded a file.
    for (const std::string& name : Names(UndoJournalFolder())) {
        const std::string path = UndoJournalFolder() + "/" + name;
        if (name.starts_with(MakingPrefix) && !InUse(path)) RemoveUndoRun(path);
    }
    // Listed after the unfinished entries went, so those do not count against the limits.
    std::vector<std::string> entries = AllEntries();
    int64_t bytes = UndoJournalBytes();
    std::size_t next = 0;
    // One place is left for the run about to be made: with keepRuns 3 and five entries, the three
    // oldest go and two stay. More go while the bytes kept plus incoming exceed the limit, until
    // the list ends.
    while (next < entries.size() &&
           (static_cast<int64_t>(entries.size() - next) > std::max(keepRuns - 1, 0) ||
            bytes + incoming > limitBytes)) {
        const std::string& oldest = entries[next++];
        // Passed over, yet its bytes stay in the total, so newer entries may have to go in its
        // place.
        if (InUse(oldest)) continue;
        // Measured before the removal, when the files are still there to count.
        bytes -= FolderBytes(oldest);
        RemoveUndoRun(oldest);
    }
}

// Unlike MakeRoomInUndoJournal it reserves no place: with keepRuns 2 and five entries, the three
// oldest go. Zero or less removes every entry that is not in use.
void PruneUndoJournal(int keepRuns) {
    std::vector<std::string> entries = AllEntries();
    for (std::size_t i = 0;
         i < entries.size() && static_cast<int64_t>(entries.size() - i) > std::max(keepRuns, 0);
         ++i)
        if (!InUse(entries[i])) RemoveUndoRun(entries[i]);
}

} // namespace lintrove
