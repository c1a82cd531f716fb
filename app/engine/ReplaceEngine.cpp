// ReplaceEngine.cpp - the replace run, ReplaceInFile as the steps of
// TFileReplace, the undo of the last run and the byte-exact line reader the
// original is copied with.
#include "engine/ReplaceEngine.h"

#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/ReplaceLock.h"
#include "platform/files/TempFolder.h"
#include "platform/files/UndoJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lintrove {
namespace {

constexpr int CtrlZ = 26;
constexpr std::size_t BlockSize = 64 * 1024;

std::string ErrorText(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// --- Report lines for the faults the run mends --------------------------

// What became of the original when a replace was not performed.
constexpr const char* UnchangedTail = " The original file is unchanged.";
constexpr const char* RestoredTail = " The original file has been restored.";
constexpr const char* StopsHereTail =
    " The original file is unchanged, and the replace stops here.";

// What could not be done, for NotPerformedText.
constexpr const char* NotReadText = "the file could not be read";
constexpr const char* CopyNotWrittenText = "the changed copy could not be written";
constexpr const char* SafetyCopyNotMadeText =
    "a temporary copy of the original file could not be made";
constexpr const char* OriginalNotReplacedText = "the original file could not be replaced";
constexpr const char* OriginalNotWrittenText = "the original file could not be written";

// The report line of a fault that ended a file's replace: "Replace not
// performed - " what ": " the error's text "." and the tail.
std::string NotPerformedText(const std::string& what, int error, const char* tail = UnchangedTail) {
    return "Replace not performed - " + what + ": " + ErrorText(error) + "." + tail;
}
std::string JournalFailedText(int error) {
    return NotPerformedText("the replace journal could not be written in " + ReplaceJournalFolder(),
                            error);
}
std::string SameFileText(const std::string& name) {
    return "Replace not performed - " + name + " is the file itself.";
}
std::string NotRestoredText(int error, const std::string& safety) {
    return "The original file could not be written: " + ErrorText(error) +
           ", and restoring it failed. Its original contents are kept in " + safety + ".";
}

// --- Small checked file helpers -------------------------------------------

// Reads up to size bytes at offset; the count read, or -1 with error set.
ssize_t PReadSome(int fd, char* into, std::size_t size, off_t offset, int& error) {
    for (;;) {
        const ssize_t n = ::pread(fd, into, size, offset);
        if (n >= 0) return n;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

// Opens folder for use as the base of *at calls (and for fsync when it may
// be read); -1 when it cannot be opened.
int OpenFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

void SyncFolder(int folderFd) {
    ::fsync(folderFd); // a rename is durable once its folder is (fails harmlessly on O_PATH)
}

// The same file with the same size and time of last write.
bool SameState(const struct stat& a, const struct stat& b) {
    return SameFile(a, b) && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The entry name of folderFd is the file st describes.
bool NamesFile(int folderFd, const std::string& name, const struct stat& st) {
    struct stat entry {};
    return ::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(entry.st_mode) && SameFile(entry, st);
}

// After the exchange of names: the original, open as fd, has not been
// written since it was read (its name is no longer checked: it now has the
// copy's).
bool UnwrittenSinceRead(int fd, const struct stat& read) {
    struct stat now {};
    return ::fstat(fd, &now) == 0 && SameState(now, read);
}

// A file with a unique name ("." + name + ".lintrove-" + letters) that is
// removed when the object goes, unless it was given its final name. It is
// made and renamed through a descriptor of its folder, so a folder swapped
// on the way cannot send it elsewhere, and it stays locked while it lives:
// a sweep for leftovers of killed runs passes over it.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() { Discard(); }

    // Creates the file in folder (opened here) mode 0600; false with Error
    // set when that is not possible.
    bool Create(const std::string& folder, const std::string& name) {
        const int folderFd = OpenFolder(folder);
        if (folderFd < 0) {
            Error = errno;
            return false;
        }
        return CreateIn(folderFd, folder, name);
    }

    // The same in the folder of folderFd (kept open by the caller; this
    // object works through a duplicate of it).
    bool Create(int folderFd, const std::string& folder, const std::string& name) {
        const int own = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            Error = errno;
            return false;
        }
        return CreateIn(own, folder, name);
    }

    // Gives the file the original's permission bits and, where permitted,
    // its owner, and flushes it to the disk. OwnerKept tells whether the
    // owner is the original's.
    bool Finish(const struct stat& original) {
        OwnerKept = original.st_uid == ::geteuid() && original.st_gid == ::getegid();
        if (!OwnerKept) OwnerKept = ::fchown(Fd.Get(), original.st_uid, original.st_gid) == 0;
        if (::fchmod(Fd.Get(), original.st_mode & 07777) != 0 || ::fsync(Fd.Get()) != 0) {
            Error = errno;
            return false;
        }
        return true;
    }

    // Renames the finished file to target (a name in this file's folder,
    // or a path); it is then no longer removed.
    bool RenameTo(const std::string& target) {
        return RenameAt(target.find('/') == std::string::npos ? FolderFd.Get() : AT_FDCWD, target);
    }
    bool RenameAt(int folderFd, const std::string& name) {
        if (::renameat(FolderFd.Get(), Name.c_str(), folderFd, name.c_str()) != 0) {
            Error = errno;
            return false;
        }
        SyncFolder(folderFd == AT_FDCWD ? FolderFd.Get() : folderFd);
        Release();
        return true;
    }

    // Keeps the file whatever happens (it holds the only good copy).
    void Keep() { Release(); }

    void Discard() {
        if (!Name.empty()) ::unlinkat(FolderFd.Get(), Name.c_str(), 0);
        Release();
    }

    TFd Fd;
    TFd FolderFd;
    std::string Name; // in FolderFd; empty once given its final name or kept
    std::string Path; // folder + "/" + Name, for reports
    int Error = 0;
    bool OwnerKept = false;

private:
    bool CreateIn(int folderFd, const std::string& folder, const std::string& name) {
        Release();
        FolderFd.Reset(folderFd);
        static constexpr char Letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        static thread_local std::mt19937 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = TempNameStem(name) + ".lintrove-";
            for (std::size_t i = 0; i < ReplaceTempUniqueChars; ++i)
                candidate += Letters[random() % (sizeof Letters - 1)];
            TFd fd(::openat(FolderFd.Get(), candidate.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (!fd.Valid()) {
                if (errno == EEXIST) continue;
                Error = errno;
                return false;
            }
            // Locked at once; should a sweep have taken the name between the
            // creation and the lock, the file is made again. (Where the file
            // system keeps no locks, a sweep never removes anything.)
            struct stat st {};
            if (LockForReplace(fd.Get(), 0) == TLockResult::Busy || ::fstat(fd.Get(), &st) != 0 ||
                !NamesFile(FolderFd.Get(), candidate, st))
                continue;
            Fd = std::move(fd);
            Name = candidate;
            Path = JoinPath(folder, candidate);
            return true;
        }
        Error = EEXIST;
        return false;
    }

    void Release() {
        Fd.Reset();
        Name.clear();
    }
};

// Buffers the side copy and writes it with every write checked; with no
// file (fd < 0) it only counts. Hashing: the hash of what was written.
class TCopyWriter {
public:
    explicit TCopyWriter(int fd, bool hashing) : Hashing(hashing), Fd(fd) {
        if (Fd >= 0) Buffer.reserve(BlockSize * 2);
    }
    void Write(const char* data, std::size_t size) {
        if (Failed) return;
        if (Hashing) Hash.Add(data, size);
        Written += static_cast<off_t>(size);
        if (Fd < 0) return;
        Buffer.append(data, size);
        if (Buffer.size() >= BlockSize) Flush();
    }
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    bool Flush() {
        if (!Failed && !Buffer.empty() && !WriteAll(Fd, Buffer.data(), Buffer.size(), Error))
            Failed = true;
        Buffer.clear();
        return !Failed;
    }

    bool Failed = false;
    int Error = 0;
    off_t Written = 0;
    bool Hashing;
    TContentHash Hash;

private:
    int Fd;
    std::string Buffer;
};

// Copies the whole of from (read with pread from offset 0) into the file to.
bool CopyContents(int from, int to, int& error) {
    std::vector<char> block(BlockSize);
    off_t offset = 0;
    for (;;) {
        const ssize_t n = PReadSome(from, block.data(), block.size(), offset, error);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, block.data(), static_cast<std::size_t>(n), error)) return false;
        offset += n;
    }
}

// Writes the first size bytes of from over to, from offset 0, and sets the
// length of to to size. reached is how far to was written. afterFirstBlock
// runs once the first block is written (tests stop the process there).
bool OverwriteInPlace(int from, int to, off_t size, int& error, off_t& reached,
                      const std::function<void()>& afterFirstBlock) {
    reached = 0;
    // Reserving the blocks first makes a full disk fail before any byte of
    // the original is changed; file systems without the call are written
    // directly.
    if (::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size > 0 ? size : 1) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL) {
        error = errno;
        return false;
    }
    const off_t first = std::min<off_t>(size, static_cast<off_t>(BlockSize));
    if (!WriteOver(from, to, 0, first, error, reached)) return false;
    if (afterFirstBlock) afterFirstBlock();
    if (!WriteOver(from, to, first, size, error, reached)) return false;
    if (::ftruncate(to, size) != 0 || ::fsync(to) != 0) {
        error = errno;
        // The length may have changed: the whole of it needs restoring.
        reached = std::max(reached, size);
        return false;
    }
    return true;
}

// Undoes a failed OverwriteInPlace: the first reached bytes and the length
// back from the safety copy.
bool RestoreInPlace(int safety, int to, off_t originalSize, off_t reached) {
    int error = 0;
    off_t done = 0;
    return WriteOver(safety, to, 0, std::min(reached, originalSize), error, done) &&
           ::ftruncate(to, originalSize) == 0 && ::fsync(to) == 0;
}

} // namespace

// --- TRawLineReader ---------------------------------------------------------

int TRawLineReader::Peek(std::size_t ahead) {
    while (BlockPos + ahead >= Block.size() && !AtEnd) {
        Block.erase(0, BlockPos);
        BlockPos = 0;
        const std::size_t had = Block.size();
        Block.resize(had + BlockSize);
        ssize_t n;
        do {
            n = ::read(Fd, Block.data() + had, BlockSize);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            ReadFailed = true;
            ReadErrno = errno;
            n = 0;
        }
        Block.resize(had + static_cast<std::size_t>(n));
        if (n == 0) AtEnd = true;
    }
    if (BlockPos + ahead >= Block.size()) return -1;
    return static_cast<unsigned char>(Block[BlockPos + ahead]);
}

bool TRawLineReader::Next(TRawLine& line) {
    line.Raw.clear();
    line.TextLength = 0;
    line.IsLine = false;
    if (ReadFailed) return false;

    if (LinesEnded) {
        // What follows the last line (a Ctrl-Z and everything after it) is
        // handed out as it is, a block at a time.
        if (Peek() < 0) return false;
        line.Raw.assign(Block, BlockPos, std::string::npos);
        BlockPos = Block.size();
        return !ReadFailed;
    }

    // Characters as the text reader counts them: a CR LF pair is one.
    std::size_t chars = 0;
    std::size_t endBytes = 0; // bytes of the line end at the end of Raw
    while (chars < PieceChars) {
        const int b = Peek();
        if (b < 0 || b == CtrlZ) {
            LinesEnded = true;
            break;
        }
        if (b == '\n' || (b == '\r' && Peek(1) == '\n')) {
            endBytes = b == '\n' ? 1 : 2;
            line.Raw.append(Block, BlockPos, endBytes);
            BlockPos += endBytes;
            ++chars;
            break;
        }
        // A run of plain bytes at once: up to the next byte that decides.
        const char* start = Block.data() + BlockPos;
        std::size_t run = 1;
        const std::size_t avail = std::min(Block.size() - BlockPos, PieceChars - chars);
        while (run < avail) {
            const unsigned char c = static_cast<unsigned char>(start[run]);
            if (c == '\n' || c == '\r' || c == CtrlZ) break;
            ++run;
        }
        line.Raw.append(start, run);
        BlockPos += run;
        chars += run;
    }
    if (ReadFailed) return false;
    if (chars == 0) return Next(line); // only what follows the last line is left

    const std::size_t content = line.Raw.size() - endBytes;
    const void* nul = std::memchr(line.Raw.data(), '\0', content);
    line.TextLength =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - line.Raw.data()) : content;
    // The read that meets the end of the lines delivered characters, so it
    // yields a line even when the search sees none of its text (it begins
    // with a NUL).
    line.IsLine = true;
    return true;
}

// --- TReplaceEngine -------------------------------------------------------

TReplaceEngine::TReplaceEngine(const TReplaceData& replaceData, const TProgramData& programData,
                               TReplaceHost& host)
    : Options(replaceData), Program(programData), Host(host) {}

TReplaceEngine::~TReplaceEngine() = default;

std::string TReplaceEngine::BackupName(const TFileData& file, bool shortFilenames) {
    return (shortFilenames ? file.StemPath : file.FullPath) + ".bak";
}

std::string TReplaceEngine::NewName(const TFileData& file, bool shortFilenames) {
    return (shortFilenames ? file.StemPath : file.FullPath) + ".new";
}

int64_t TReplaceEngine::UndoBytesNeeded(const TFileList& list, const TFileData* selected,
                                        bool onlySelected) {
    const auto bytes = [](const TFileData& file) -> int64_t {
        return file.FileClass == FileClassText && !file.InZip && !file.Matches.Empty() ? file.Size
                                                                                       : 0;
    };
    if (onlySelected) return selected ? bytes(*selected) : 0;
    int64_t total = 0;
    for (const auto& record : list)
        total += bytes(*record);
    return total;
}

void TReplaceEngine::Run(const TFileList& list, const TFileData* selected) {
    if (IsRunning) return;
    IsRunning = true;
    Previewing = false;
    UndoLimitStop = false;
    // Each run looks again for what killed runs left meanwhile.
    SweptFolders.clear();
    Host.SetDetailsText(1, ReplaceResultsText);
    Host.SetStatusText(ReplaceInProgressText);
    Host.BeginDocument();
    std::exception_ptr failure;
    try {
        bool go = true;
        // No runs to keep: what older runs kept goes.
        if (KeepUndo && Options.Overwrite && Options.UndoRuns <= 0) PruneUndoJournal(0);
        if (KeepUndo && Options.Overwrite && Options.UndoRuns > 0) {
            // Older runs make room first; a run that does not fit even then
            // goes on without undo only when the host says so.
            const int64_t needed =
                UndoBytesNeeded(list, selected, Options.Mode == ReplaceModeSelectedFile);
            const int64_t limit = Options.UndoLimitBytes();
            MakeRoomInUndoJournal(Options.UndoRuns, limit, needed);
            if (UndoJournalBytes() + needed > limit) {
                go = Host.ReplaceWithoutUndo(needed, limit);
                if (!go) {
                    UndoLimitStop = true;
                    Host.WriteMessageLine(UndoLimitText);
                }
            } else {
                Undo = std::make_unique<TUndoWriter>();
            }
        }
        if (go) RunFiles(list, selected);
    } catch (...) {
        failure = std::current_exception();
    }
    if (Undo) {
        Undo->Finish();
        Undo.reset();
        PruneUndoJournal(Options.UndoRuns);
    }
    Host.EndDocument();
    // The view shows a report now: nothing the toggle links can render again.
    Host.SetViewContent(ViewContentNothing);
    Host.UpdateCommandStates();
    Host.SetStatusText(ReplaceCompleteText);
    IsRunning = false;
    if (failure) std::rethrow_exception(failure);
}

void TReplaceEngine::RunFiles(const TFileList& list, const TFileData* selected) {
    if (Options.Mode == ReplaceModeSelectedFile) {
        if (selected) ReplaceInFile(*selected);
        return;
    }
    for (const auto& record : list) {
        Host.SetStatusText(ReplacingInText + record->FullPath);
        if (ReplaceInFile(*record)) break;
    }
}

void TReplaceEngine::Preview(const TFileList& list, const TFileData* selected) {
    if (IsRunning) return;
    IsRunning = true;
    Previewing = true;
    Host.SetDetailsText(1, PreviewResultsText);
    Host.SetStatusText(PreviewInProgressText);
    Host.BeginDocument();
    std::exception_ptr failure;
    try {
        RunFiles(list, selected);
    } catch (...) {
        failure = std::current_exception();
    }
    Previewing = false;
    Host.EndDocument();
    Host.SetViewContent(ViewContentNothing);
    Host.UpdateCommandStates();
    Host.SetStatusText(PreviewCompleteText);
    IsRunning = false;
    if (failure) std::rethrow_exception(failure);
}

void TReplaceEngine::SweepFolder(const std::string& folder) {
    // A preview leaves every folder as it is.
    if (Previewing || !SweptFolders.insert(folder).second) return;
    for (const std::string& line : SweepReplaceLeftovers(folder))
        Host.WriteMessageLine(line);
}

// --- One file's replace ------------------------------------------------------

namespace {

// The text each match of line n (its records from k on) recorded is still
// where the search found it in text; false means the file is not the one
// searched.
bool RecordedTextsHold(const TMatchList& matches, int64_t k, int64_t n, std::string_view text) {
    for (int64_t j = k; j < matches.Count() && matches[j].LineNumber == n; ++j) {
        const TMatch& match = matches[j];
        if (match.TextHash == 0) continue; // recorded without its text
        const auto start = static_cast<std::size_t>(std::max(match.StartPos, 1) - 1);
        const auto length = static_cast<std::size_t>(std::max(match.MatchLength, 0));
        if (start + length > text.size() ||
            MatchTextHash(text.substr(start, length)) != match.TextHash)
            return false;
    }
    return true;
}

} // namespace

// One file's replace, as its steps: the refusals (ending with the original
// open, checked and locked), writing the changed copy, and then either
// saving the copy under its own name or the commit (the backup, then the
// rename or the in-place write). A step that ends the file's work has
// written its report lines and returns false.
class TReplaceEngine::TFileReplace {
public:
    TFileReplace(TReplaceEngine& engine, const TFileData& file)
        : Engine(engine), Host(engine.Host), Options(engine.Options), File(file),
          Overwrite(engine.Options.Overwrite), Preview(engine.Previewing),
          KeepBackup(Overwrite && engine.Options.MakeBackup),
          BackupName(TReplaceEngine::BackupName(file, engine.Program.ShortFilenames)),
          NewName(TReplaceEngine::NewName(file, engine.Program.ShortFilenames)) {}
    TFileReplace(const TFileReplace&) = delete;
    TFileReplace& operator=(const TFileReplace&) = delete;
    // A file the undo journal names whose replace did not end as the
    // journal says is marked skipped there.
    ~TFileReplace() {
        if (Engine.Undo && UndoFile.Index > 0 && !UndoDone)
            Engine.Undo->MarkSkipped(UndoFile.Index, UndoFile.Kept);
    }

    void Run() {
        if (!OpenOriginal() || !WriteChangedCopy() || Preview) return;
        if (Overwrite)
            CommitToOriginal();
        else
            SaveCopy();
    }

    bool StopAll = false; // the user chose Cancel All, or the undo journal failed

private:
    TReplaceEngine& Engine;
    TReplaceHost& Host;
    const TReplaceData& Options;
    const TFileData& File;
    const bool Overwrite;
    const bool Preview;
    const bool KeepBackup;
    const std::string BackupName;
    const std::string NewName;
    // Where the file's name lives (a symbolic link's target, or the path),
    // the folder and the name there.
    std::string Target;
    std::string TargetFolder;
    std::string TargetName;
    TFd Folder;          // the target's folder, the base of every *at call
    TFd In;              // the one open of the original
    struct stat Read {}; // the original as read (and as checked since)
    TTempFile Copy;      // the side copy (none in a preview)
    bool CopyBesideTarget = false;
    int Count = 0;             // replacements made
    off_t CopySize = 0;        // the bytes of the side copy
    uint64_t CopyHash = 0;     // with undo: the hash of the side copy
    uint64_t OriginalHash = 0; // with undo: the hash of the original as read
    TTempFile Backup;
    bool ByRename = false; // the copy replaces the original by a rename
    TTempFile Safety;      // in place: the flushed copy of the original
    TReplaceJournalEntry Entry;
    TUndoFile UndoFile; // with undo: the journal's line of this file
    bool UndoDone = false;

    bool Refuse(const std::string& text) {
        Host.WriteMessageLine(text);
        return false;
    }
    // Refused as changed, with the reason when it is more than a newer file.
    void ReportChanged(const char* reason) {
        Host.WriteMessageLine(RefusedChangedText);
        if (reason) Host.WriteMessageLine(reason);
    }
    bool RefuseChanged(const char* reason) {
        ReportChanged(reason);
        return false;
    }
    std::string SaveFailedText(int error) const {
        return NotPerformedText("the changed copy could not be saved in " + NewName, error, "");
    }
    std::string CopyFailedText(int error) const {
        return Overwrite ? NotPerformedText(CopyNotWrittenText, error) : SaveFailedText(error);
    }
    std::string BackupFailedText(int error) const {
        return NotPerformedText("the backup " + BackupName + " could not be made", error);
    }
    void BackupLine() {
        if (KeepBackup) Host.WriteMessageLine(BackupCreatedText + BackupName);
    }

    // Nothing when st is the file searched (the device and inode, size and
    // time of last write the search recorded) and nameOk; else why not, for
    // RefuseChanged: a file newer or of another size is simply changed
    // (nullptr), one just like the searched file that is not it is named as
    // such.
    std::optional<const char*> NotAsSearched(const struct stat& st, bool nameOk) const {
        const bool asSearched =
            static_cast<int64_t>(st.st_size) == File.Size &&
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec ==
                File.ModifiedNs;
        if (!asSearched) return nullptr;
        const bool isSearched = static_cast<uint64_t>(st.st_dev) == File.Device &&
                                static_cast<uint64_t>(st.st_ino) == File.Inode;
        if (!isSearched || !nameOk) return OtherFileText;
        return std::nullopt;
    }
    // Nothing reaches the original unless it is still the file that was read
    // (the confirmation may have been open while another program saved it,
    // or put another file in its place): nothing when it is, else why not.
    std::optional<const char*> NotAsRead() const {
        struct stat now {};
        if (::fstat(In.Get(), &now) != 0 || now.st_nlink == 0) return nullptr;
        if (!SameState(now, Read)) return nullptr;
        if (!NamesFile(Folder.Get(), TargetName, now)) return OtherFileText;
        return std::nullopt;
    }

    bool OpenOriginal();
    bool CreateSideCopy();
    bool WriteChangedCopy();
    bool ReplaceInLine(int64_t n, const TRawLine& piece, int64_t& k, std::string& current,
                       TPreviewPiece& shown, bool& cancelled);
    void SaveCopy();
    void CommitToOriginal();
    bool MakeBackup();
    bool MakeSafetyCopy();
    void ReplaceOriginal();
    bool KeepForUndo();
    bool ExchangeWithCopy();
    bool WriteOverOriginal();
    void MarkUndoDone();
};

// The refusals: what the search could not read as text, an archive member,
// a path that no longer leads to the file searched, a read-only file, a file
// another replace holds, a copy or backup that would be the file itself.
// On success the original is open as In, checked and locked.
bool TReplaceEngine::TFileReplace::OpenOriginal() {
    if (File.FileClass == FileClassBinary) return Refuse(RefusedBinaryText);
    if (File.InZip) return Refuse(RefusedZipText);
    // A file the search could not read as text has no line positions to
    // replace at.
    if (File.FileClass != FileClassText) return RefuseChanged(nullptr);

    Target = File.FullPath;
    struct stat named {};
    if (::lstat(File.FullPath.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        char* real = ::realpath(File.FullPath.c_str(), nullptr);
        if (!real) return RefuseChanged(nullptr);
        Target = real;
        std::free(real);
    }
    TargetFolder = DirName(Target);
    TargetName = BaseName(Target);
    // Leftovers of killed runs go first, so they are not taken for files of
    // this one.
    Engine.SweepFolder(TargetFolder);
    Engine.SweepFolder(DirName(Overwrite ? BackupName : NewName));

    // The one open of the original, by its name in the folder opened here
    // and never through a link at its end: everything below reads and
    // writes the file through this descriptor. Devices and FIFOs are never
    // opened.
    Folder.Reset(OpenFolder(TargetFolder));
    if (Folder.Get() < 0 ||
        ::fstatat(Folder.Get(), TargetName.c_str(), &Read, AT_SYMLINK_NOFOLLOW) != 0)
        return RefuseChanged(nullptr);
    if (!S_ISREG(Read.st_mode)) return RefuseChanged(OtherFileText);
    if (Overwrite && ((Read.st_mode & 0222) == 0 || ::access(Target.c_str(), W_OK) != 0))
        return Refuse(RefusedReadOnlyText);
    In.Reset(::openat(Folder.Get(), TargetName.c_str(),
                      (Overwrite && !Preview ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY |
                          O_NONBLOCK | O_NOFOLLOW));
    if (In.Get() < 0) {
        if (errno == ENOENT) return RefuseChanged(nullptr);
        if (errno == ELOOP) return RefuseChanged(OtherFileText);
        if (Overwrite && (errno == EACCES || errno == EROFS || errno == EPERM))
            return Refuse(RefusedReadOnlyText);
        return Refuse(NotPerformedText(NotReadText, errno));
    }
    if (::fstat(In.Get(), &Read) != 0 || !S_ISREG(Read.st_mode))
        return RefuseChanged(OtherFileText);
    // A non-blocking descriptor was only needed for the open.
    ::fcntl(In.Get(), F_SETFL, ::fcntl(In.Get(), F_GETFL) & ~O_NONBLOCK);
    if (const auto reason = NotAsSearched(Read, true)) return RefuseChanged(*reason);
    Engine.Step(TStep::Opened);

    // One replace per file: the lock is held until this file is done (a
    // preview changes nothing and takes none).
    if (!Preview && LockForReplace(In.Get(), ReplaceLockWaitMs) == TLockResult::Busy)
        return Refuse(RefusedLockedText);
    // Whoever held the lock may have changed the file, or replaced it by
    // another under its name.
    if (::fstat(In.Get(), &Read) != 0) return RefuseChanged(nullptr);
    if (const auto reason =
            NotAsSearched(Read, Read.st_nlink > 0 && NamesFile(Folder.Get(), TargetName, Read)))
        return RefuseChanged(*reason);
    Engine.Step(TStep::Locked);

    // A copy under the file's own name would destroy the original (with
    // short names "notes.bak" has the backup name "notes.bak").
    std::vector<const std::string*> written;
    if (!Overwrite) written.push_back(&NewName);
    if (KeepBackup) written.push_back(&BackupName);
    for (const std::string* name : written) {
        struct stat st {};
        if (*name == File.FullPath || *name == Target ||
            (::stat(name->c_str(), &st) == 0 && SameFile(st, Read)))
            return Refuse(SameFileText(*name));
    }
    return true;
}

// The side copy: beside the kept name, or beside the original it will
// replace; an original whose folder takes no new file is written in place
// from a copy in the private temporary folder.
bool TReplaceEngine::TFileReplace::CreateSideCopy() {
    if (!Overwrite) {
        if (!Copy.Create(DirName(NewName), BaseName(NewName)))
            return Refuse(SaveFailedText(Copy.Error));
        return true;
    }
    CopyBesideTarget = Copy.Create(Folder.Get(), TargetFolder, TargetName);
    if (!CopyBesideTarget && !Copy.Create(PrivateTempFolder(), TargetName))
        return Refuse(NotPerformedText(CopyNotWrittenText, Copy.Error));
    return true;
}

// Writes the side copy: every byte of the original, the recorded matches
// replaced as the answers allow. A preview writes nothing and shows each
// entry instead.
bool TReplaceEngine::TFileReplace::WriteChangedCopy() {
    if (!Preview && !CreateSideCopy()) return false;
    TRawLineReader reader(In.Get());
    const bool undoing = Engine.Undo != nullptr;
    TCopyWriter writer(Preview ? -1 : Copy.Fd.Get(), undoing);
    TContentHash originalHash;
    TPreviewPiece shown;
    const TMatchList& matches = File.Matches;
    bool cancelled = false;
    int64_t moved = 0; // a line whose recorded text is no longer there
    int64_t k = 0;
    int64_t n = 0;
    TRawLine piece;
    std::string current;
    // A preview shows an entry the replace leaves as it is.
    const auto showUnchanged = [&](int64_t lineNumber) {
        if (!Preview) return;
        shown = TPreviewPiece();
        shown.LineNumber = lineNumber;
        shown.Before = shown.After = piece.Raw;
        shown.BeforeText = shown.AfterText = piece.TextLength;
        Host.PreviewPiece(shown);
    };
    while (!cancelled && moved == 0 && !writer.Failed && reader.Next(piece)) {
        if (undoing) originalHash.Add(piece.Raw.data(), piece.Raw.size());
        if (!piece.IsLine) {
            writer.Write(piece.Raw);
            showUnchanged(0);
            continue;
        }
        ++n;
        // Records of earlier lines cannot be placed any more (they only come
        // from a list not in file order).
        while (k < matches.Count() && matches[k].LineNumber < n)
            ++k;
        if (k >= matches.Count() || matches[k].LineNumber != n) {
            writer.Write(piece.Raw);
            showUnchanged(n);
            continue;
        }
        current.assign(piece.Raw, 0, piece.TextLength);
        if (!ReplaceInLine(n, piece, k, current, shown, cancelled)) {
            moved = n;
            break;
        }
        writer.Write(current);
        writer.Write(piece.Raw.data() + piece.TextLength, piece.Raw.size() - piece.TextLength);
        if (Preview) {
            const std::size_t textLength = current.size();
            current.append(piece.Raw, piece.TextLength, std::string::npos);
            shown.After = current;
            shown.AfterText = textLength;
            shown.Changed = true;
            Host.PreviewPiece(shown);
        }
    }

    if (cancelled) {
        // The original was never touched; the copy goes.
        Copy.Discard();
        Host.WriteMessageLine(Overwrite ? CancelledRestoredText : CancelledText);
        return false;
    }
    if (moved != 0) {
        Copy.Discard();
        Host.WriteMessageLine(RefusedChangedText);
        return Refuse("The text found at line " + std::to_string(moved) +
                      " is no longer where the search found it.");
    }
    if (reader.Failed()) return Refuse(NotPerformedText(NotReadText, reader.ReadErrno));
    if (Preview) {
        Host.WriteMessageLine(std::to_string(Count) + PreviewCountText);
        return true;
    }
    if (!writer.Flush()) return Refuse(CopyFailedText(writer.Error));
    if (!Copy.Finish(Read)) return Refuse(CopyFailedText(Copy.Error));
    CopySize = writer.Written;
    CopyHash = writer.Hash.Value;
    OriginalHash = originalHash.Value;
    Engine.Step(TStep::CopyWritten);
    return true;
}

// Replaces the matches recorded on line n (its text in current, the first
// of its records at k), asking each one when confirmation is on; k ends
// past the line's records. False, with nothing replaced, when the text a
// match recorded is no longer where the search found it.
bool TReplaceEngine::TFileReplace::ReplaceInLine(int64_t n, const TRawLine& piece, int64_t& k,
                                                 std::string& current, TPreviewPiece& shown,
                                                 bool& cancelled) {
    const TMatchList& matches = File.Matches;
    const std::string& replacement = Options.ReplaceString;
    if (!RecordedTextsHold(matches, k, n, current)) return false;
    if (Preview) {
        shown = TPreviewPiece();
        shown.LineNumber = n;
        shown.Before = piece.Raw;
        shown.BeforeText = piece.TextLength;
    }
    int64_t shift = 0;
    while (k < matches.Count() && matches[k].LineNumber == n && !cancelled) {
        const TMatch& match = matches[k];
        // Positions beyond the line are brought to its end.
        const int64_t length = static_cast<int64_t>(current.size());
        const int64_t start = std::clamp<int64_t>(match.StartPos + shift - 1, 0, length);
        const int64_t end = std::clamp<int64_t>(match.EndPos + shift - 1, start, length);
        std::string candidate = current.substr(0, static_cast<std::size_t>(start));
        candidate += replacement;
        candidate.append(current, static_cast<std::size_t>(end), std::string::npos);
        bool accepted = true;
        if (Preview) {
            // Shown as a run answering Yes to every question makes it.
            const auto length0 = static_cast<int64_t>(piece.TextLength);
            const int64_t from = std::clamp<int64_t>(match.StartPos - 1, 0, length0);
            const int64_t to = std::clamp<int64_t>(match.EndPos - 1, from, length0);
            shown.BeforeMarks.emplace_back(static_cast<std::size_t>(from),
                                           static_cast<std::size_t>(to - from));
            shown.AfterMarks.emplace_back(static_cast<std::size_t>(start), replacement.size());
        } else if (Options.Confirmation) {
            switch (Host.ConfirmReplace(File.FullPath, n, current, candidate)) {
            case TConfirmAnswer::Yes:
                break;
            case TConfirmAnswer::No:
                accepted = false;
                break;
            case TConfirmAnswer::CancelAll:
                StopAll = true;
                [[fallthrough]];
            case TConfirmAnswer::CancelFile:
                accepted = false;
                cancelled = true;
                break;
            }
        }
        if (accepted) {
            current = std::move(candidate);
            ++Count;
            shift += static_cast<int64_t>(replacement.size()) - (end - start);
        }
        ++k;
    }
    return true;
}

// Without Overwrite the finished copy gets the kept name; the original
// stays as it is.
void TReplaceEngine::TFileReplace::SaveCopy() {
    if (Engine.BeforeCommit) Engine.BeforeCommit();
    if (!Copy.RenameTo(BaseName(NewName))) {
        Refuse(SaveFailedText(Copy.Error));
        return;
    }
    Host.WriteMessageLine(std::to_string(Count) + ChangesMadeText);
    Host.WriteMessageLine(SavedInText + NewName);
}

// The commit: the original still as read, the backup, the safety copy of an
// in-place write, then the original replaced.
void TReplaceEngine::TFileReplace::CommitToOriginal() {
    if (const auto reason = NotAsRead()) {
        ReportChanged(*reason);
        return;
    }
    if (KeepBackup && !MakeBackup()) return;
    // In place: other names of the file (hard links) keep seeing it.
    ByRename = CopyBesideTarget && Read.st_nlink == 1 && Copy.OwnerKept;
    if (!ByRename && !MakeSafetyCopy()) return;
    ReplaceOriginal();
    BackupLine();
}

// The backup, complete and flushed before the original changes.
bool TReplaceEngine::TFileReplace::MakeBackup() {
    int error = 0;
    if (!Backup.Create(DirName(BackupName), BaseName(BackupName)))
        return Refuse(BackupFailedText(Backup.Error));
    if (!CopyContents(In.Get(), Backup.Fd.Get(), error)) return Refuse(BackupFailedText(error));
    if (!Backup.Finish(Read)) return Refuse(BackupFailedText(Backup.Error));
    if (!Backup.RenameTo(BaseName(BackupName))) return Refuse(BackupFailedText(Backup.Error));
    return true;
}

// Before an in-place write: a flushed safety copy, named in the journal
// before the first byte changes, undoes a write that fails half-way or a
// killed run.
bool TReplaceEngine::TFileReplace::MakeSafetyCopy() {
    int error = 0;
    struct stat safetyStat {};
    // Beside the original, or else in the journal's folder.
    if (!(CopyBesideTarget && Safety.Create(Folder.Get(), TargetFolder, TargetName))) {
        if (!EnsureReplaceJournalFolder())
            return Refuse(NotPerformedText(SafetyCopyNotMadeText, errno));
        if (!Safety.Create(ReplaceJournalFolder(), TargetName))
            return Refuse(NotPerformedText(SafetyCopyNotMadeText, Safety.Error));
    }
    if (!CopyContents(In.Get(), Safety.Fd.Get(), error) || ::fsync(Safety.Fd.Get()) != 0 ||
        ::fstat(Safety.Fd.Get(), &safetyStat) != 0)
        return Refuse(NotPerformedText(SafetyCopyNotMadeText, error != 0 ? error : errno));
    Engine.Step(TStep::SafetyCopyWritten);
    if (!Entry.Begin(JoinPath(TargetFolder, TargetName), Read, Safety.Path, safetyStat))
        return Refuse(JournalFailedText(Entry.Error));
    Engine.Step(TStep::JournalRecorded);
    return true;
}

// The original replaced by the copy: the undo journal first, the last
// check, then the rename or the in-place write. Every line it reports is
// followed by the backup's.
void TReplaceEngine::TFileReplace::ReplaceOriginal() {
    if (Engine.Undo && !KeepForUndo()) return;
    if (Engine.BeforeCommit) Engine.BeforeCommit();
    if (const auto reason = NotAsRead()) {
        ReportChanged(*reason);
        return;
    }
    Engine.Step(TStep::Committing);
    if (!(ByRename ? ExchangeWithCopy() : WriteOverOriginal())) return;
    Engine.Step(TStep::Committed);
    if (Engine.Undo) MarkUndoDone();
    Host.WriteMessageLine(std::to_string(Count) + ChangesMadeText);
    Host.WriteMessageLine(ChangedOriginalText);
}

// The undo journal keeps the original (a link to it where it is replaced by
// the rename, else a copy) and names the file before its first byte
// changes; a journal that cannot be written ends the run.
bool TReplaceEngine::TFileReplace::KeepForUndo() {
    TUndoWriter& undo = *Engine.Undo;
    const auto stop = [&](int error) {
        Host.WriteMessageLine(
            NotPerformedText("the undo journal could not be written in " + UndoJournalFolder(),
                             error, StopsHereTail));
        StopAll = true;
        return false;
    };
    if (!undo.Started() && !undo.Begin(Engine.SearchText, Options.ReplaceString))
        return stop(undo.Error);
    if (!undo.Keep(ByRename ? In.Get() : Safety.Fd.Get(), Read.st_size, true, UndoFile.Kept))
        return stop(undo.Error);
    UndoFile.Path = JoinPath(TargetFolder, TargetName);
    UndoFile.Mode = Read.st_mode & 07777;
    UndoFile.OldSize = Read.st_size;
    UndoFile.OldHash = OriginalHash;
    UndoFile.NewSize = CopySize;
    UndoFile.NewHash = CopyHash;
    // The file the replace leaves: the copy renamed over it, or the
    // original written in place.
    struct stat left = Read;
    if (ByRename) ::fstat(Copy.Fd.Get(), &left);
    UndoFile.Device = static_cast<uint64_t>(left.st_dev);
    UndoFile.Inode = static_cast<uint64_t>(left.st_ino);
    if (!undo.RecordFile(UndoFile)) {
        const int error = undo.Error;
        ::unlink((undo.Folder + "/" + UndoFile.Kept).c_str());
        UndoFile.Index = 0;
        return stop(error);
    }
    Engine.Step(TStep::UndoRecorded);
    return true;
}

// The copy and the original change places in one step; the original then
// stands under the copy's name, where a write that reached it meanwhile is
// still seen, and it is only removed when there was none.
bool TReplaceEngine::TFileReplace::ExchangeWithCopy() {
    if (::renameat2(Folder.Get(), Copy.Name.c_str(), Folder.Get(), TargetName.c_str(),
                    RENAME_EXCHANGE) == 0) {
        if (!UnwrittenSinceRead(In.Get(), Read)) {
            ::renameat2(Folder.Get(), Copy.Name.c_str(), Folder.Get(), TargetName.c_str(),
                        RENAME_EXCHANGE);
            SyncFolder(Folder.Get());
            Copy.Discard();
            ReportChanged(nullptr);
            return false;
        }
        Copy.Discard(); // the original, now under the copy's name
        SyncFolder(Folder.Get());
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Refuse(NotPerformedText(OriginalNotReplacedText, errno));
    // A file system that cannot exchange names: a plain rename.
    if (!Copy.RenameAt(Folder.Get(), TargetName))
        return Refuse(NotPerformedText(OriginalNotReplacedText, Copy.Error));
    return true;
}

// The copy written over the original, the journal saying how far it got; a
// write that fails is undone from the safety copy, and when even that fails
// both stay for the next start.
bool TReplaceEngine::TFileReplace::WriteOverOriginal() {
    int error = 0;
    off_t reached = 0;
    if (!Entry.MarkWriting()) return Refuse(JournalFailedText(Entry.Error));
    if (!OverwriteInPlace(
            Copy.Fd.Get(), In.Get(), CopySize, error, reached,
            Engine.AtStep ? std::function<void()>([this] { Engine.Step(TStep::InPlaceWriting); })
                          : std::function<void()>())) {
        if (reached == 0) return Refuse(NotPerformedText(OriginalNotWrittenText, error));
        if (RestoreInPlace(Safety.Fd.Get(), In.Get(), Read.st_size, reached))
            return Refuse(NotPerformedText(OriginalNotWrittenText, error, RestoredTail));
        // The next start tries again from the journal.
        Safety.Keep();
        Entry.Keep();
        return Refuse(NotRestoredText(error, Safety.Path));
    }
    Engine.Step(TStep::InPlaceWritten);
    Entry.MarkWritten();
    Engine.Step(TStep::JournalMarkedWritten);
    Safety.Discard();
    Engine.Step(TStep::SafetyCopyRemoved);
    Entry.Remove();
    return true;
}

// The state the replace left, which an undo requires to find. A failure
// here leaves the "file" line, whose size and hash serve.
void TReplaceEngine::TFileReplace::MarkUndoDone() {
    struct stat now {};
    UndoDone = true;
    // Another file under the name already is not what the replace left.
    if (::fstatat(Folder.Get(), TargetName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        static_cast<uint64_t>(now.st_dev) == UndoFile.Device &&
        static_cast<uint64_t>(now.st_ino) == UndoFile.Inode)
        Engine.Undo->MarkDone(UndoFile.Index, now);
    Engine.Step(TStep::UndoMarkedDone);
}

bool TReplaceEngine::ReplaceInFile(const TFileData& file) {
    Host.WriteFileHeader(file);
    TFileReplace replace(*this, file);
    replace.Run();
    // Every section ends with the footer, whatever ended the file's work.
    Host.WriteFileFooter(std::string());
    return replace.StopAll;
}

// --- Undo -----------------------------------------------------------------------

namespace {

constexpr const char* ChangedSinceText =
    "Not restored - the file has been changed or deleted since the replace. It is left as it is.";

// Copies the whole of from into to, hashing what was copied.
bool CopyHashed(int from, int to, uint64_t& hash, int& error) {
    TContentHash h;
    std::vector<char> block(BlockSize);
    off_t offset = 0;
    for (;;) {
        const ssize_t n = PReadSome(from, block.data(), block.size(), offset, error);
        if (n < 0) return false;
        if (n == 0) break;
        h.Add(block.data(), static_cast<std::size_t>(n));
        if (!WriteAll(to, block.data(), static_cast<std::size_t>(n), error)) return false;
        offset += n;
    }
    hash = h.Value;
    return true;
}

struct TRestore {
    bool Restored = false;
    std::string Line;
};

// Gives file (of the run in runFolder) its original contents back.
TRestore RestoreFile(const TUndoFile& file, const std::string& runFolder,
                     const std::function<void(TReplaceEngine::TStep)>& atStep) {
    using TStep = TReplaceEngine::TStep;
    const auto step = [&atStep](TStep s) {
        if (atStep) atStep(s);
    };
    const auto refused = [](const std::string& line) { return TRestore{false, line}; };
    const std::string folderPath = DirName(file.Path);
    const std::string name = BaseName(file.Path);
    TFd folder(OpenFolder(folderPath));
    if (folder.Get() < 0) return refused(ChangedSinceText);
    TFd in(::openat(folder.Get(), name.c_str(),
                    O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (in.Get() < 0) {
        if (errno == ENOENT || errno == ELOOP) return refused(ChangedSinceText);
        return refused("Not restored - the file could not be opened: " + ErrorText(errno) + ".");
    }
    ::fcntl(in.Get(), F_SETFL, ::fcntl(in.Get(), F_GETFL) & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return refused(ChangedSinceText);
    step(TStep::Opened);
    if (LockForReplace(in.Get(), ReplaceLockWaitMs) == TLockResult::Busy)
        return refused("Not restored - a replace (another window or console run) is changing "
                       "this file. It is left as it is.");
    if (::fstat(in.Get(), &st) != 0 || !NamesFile(folder.Get(), name, st))
        return refused(ChangedSinceText);
    step(TStep::Locked);
    uint64_t hash = 0;
    int64_t size = 0;
    if (!HashContents(in.Get(), hash, size))
        return refused("Not restored - the file could not be read: " + ErrorText(errno) + ".");
    // An undo killed after it put this file back finds it so.
    if (size == file.OldSize && hash == file.OldHash)
        return TRestore{true, "The file already holds its original contents."};
    // The very file the replace left, with its contents; its time too once
    // the journal holds it.
    const bool asLeft =
        size == file.NewSize && hash == file.NewHash &&
        static_cast<uint64_t>(st.st_dev) == file.Device &&
        static_cast<uint64_t>(st.st_ino) == file.Inode &&
        (!file.Done || (static_cast<int64_t>(st.st_mtim.tv_sec) == file.MtimeSec &&
                        static_cast<int64_t>(st.st_mtim.tv_nsec) == file.MtimeNsec));
    if (!asLeft) return refused(ChangedSinceText);

    const std::string keptPath = runFolder + "/" + file.Kept;
    TFd kept(::open(keptPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (kept.Get() < 0)
        return refused("Not restored - the kept original " + keptPath +
                       " could not be opened: " + ErrorText(errno) + ".");
    const auto damaged = [&] {
        return refused("Not restored - the kept original " + keptPath +
                       " does not hold what the replace kept. The file is left as it is.");
    };
    // The permission bits the original had, the owner the file has now.
    struct stat wanted = st;
    wanted.st_mode = (st.st_mode & ~static_cast<mode_t>(07777)) | (file.Mode & 07777);
    const auto notWritten = [](int error) {
        return "Not restored - the file could not be written: " + ErrorText(error) +
               ". It is left as it is.";
    };

    TTempFile copy;
    if (st.st_nlink == 1 && copy.Create(folder.Get(), folderPath, name)) {
        int error = 0;
        uint64_t copied = 0;
        if (!CopyHashed(kept.Get(), copy.Fd.Get(), copied, error))
            return refused(notWritten(error));
        if (copied != file.OldHash) return damaged();
        if (!copy.Finish(wanted)) return refused(notWritten(copy.Error));
        step(TStep::CopyWritten);
        if (copy.OwnerKept) {
            struct stat now {};
            if (::fstat(in.Get(), &now) != 0 || !SameState(now, st) ||
                !NamesFile(folder.Get(), name, now))
                return refused(ChangedSinceText);
            step(TStep::Committing);
            if (::renameat2(folder.Get(), copy.Name.c_str(), folder.Get(), name.c_str(),
                            RENAME_EXCHANGE) == 0) {
                if (!UnwrittenSinceRead(in.Get(), st)) {
                    ::renameat2(folder.Get(), copy.Name.c_str(), folder.Get(), name.c_str(),
                                RENAME_EXCHANGE);
                    SyncFolder(folder.Get());
                    return refused(ChangedSinceText);
                }
                copy.Discard();
                SyncFolder(folder.Get());
            } else if (!copy.RenameAt(folder.Get(), name)) {
                return refused(notWritten(copy.Error));
            }
            step(TStep::Committed);
            return TRestore{true, "Restored: the file holds its original contents again."};
        }
        copy.Discard();
    }

    // In place (other names of the file keep seeing it): a flushed copy of
    // what the replace left, named in the rewrite journal, undoes a write
    // that fails half-way or a killed undo.
    uint64_t keptHash = 0;
    int64_t keptSize = 0;
    if (!HashContents(kept.Get(), keptHash, keptSize) || keptHash != file.OldHash ||
        keptSize != file.OldSize)
        return damaged();
    TTempFile safety;
    int error = 0;
    struct stat safetyStat {};
    if (!safety.Create(folder.Get(), folderPath, name)) {
        if (!EnsureReplaceJournalFolder() || !safety.Create(ReplaceJournalFolder(), name))
            return refused(notWritten(safety.Error));
    }
    if (!CopyContents(in.Get(), safety.Fd.Get(), error) || ::fsync(safety.Fd.Get()) != 0 ||
        ::fstat(safety.Fd.Get(), &safetyStat) != 0)
        return refused(notWritten(error != 0 ? error : errno));
    step(TStep::SafetyCopyWritten);
    TReplaceJournalEntry entry;
    if (!entry.Begin(file.Path, st, safety.Path, safetyStat))
        return refused(notWritten(entry.Error));
    step(TStep::JournalRecorded);
    struct stat now {};
    if (::fstat(in.Get(), &now) != 0 || !SameState(now, st)) return refused(ChangedSinceText);
    step(TStep::Committing);
    if (!entry.MarkWriting()) return refused(notWritten(entry.Error));
    off_t reached = 0;
    if (!OverwriteInPlace(kept.Get(), in.Get(), static_cast<off_t>(file.OldSize), error, reached,
                          {})) {
        if (reached == 0 || RestoreInPlace(safety.Fd.Get(), in.Get(), st.st_size, reached))
            return refused(notWritten(error));
        safety.Keep();
        entry.Keep();
        return refused(NotRestoredText(error, safety.Path));
    }
    ::fchmod(in.Get(), file.Mode & 07777);
    step(TStep::InPlaceWritten);
    entry.MarkWritten();
    safety.Discard();
    entry.Remove();
    step(TStep::Committed);
    return TRestore{true, "Restored: the file holds its original contents again."};
}

} // namespace

TUndoOutcome UndoLastReplace(TReplaceHost& host,
                             const std::function<void(TReplaceEngine::TStep)>& atStep) {
    TUndoOutcome outcome;
    host.SetDetailsText(1, UndoResultsText);
    host.BeginDocument();
    const std::vector<std::string> runs = UndoRunFolders();
    const auto section = [&host](const std::string& path, const std::vector<std::string>& lines) {
        const TFileData named(DirName(path), BaseName(path));
        host.WriteFileHeader(named);
        for (const std::string& line : lines)
            host.WriteMessageLine(line);
        host.WriteFileFooter(std::string());
    };
    const auto end = [&] {
        host.EndDocument();
        host.SetViewContent(0);
        host.UpdateCommandStates();
        host.SetStatusText(UndoCompleteText);
        return outcome;
    };
    if (runs.empty()) {
        host.WriteMessageLine("There is no replace to undo.");
        return end();
    }
    outcome.Found = true;
    const std::string& folder = runs.back();
    // The manifest stays locked until the undo is over: a second undo, or
    // the replace still writing it, is not met half-way.
    TFd manifest(
        ::open((folder + "/manifest").c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
    if (manifest.Get() >= 0 && !TryLockForReplace(manifest.Get())) {
        host.WriteMessageLine("The last replace is still running or being undone elsewhere; "
                              "nothing was restored.");
        outcome.Found = false;
        return end();
    }
    TUndoRun run;
    std::string why;
    if (manifest.Get() < 0 || !ReadUndoRun(folder, run, why)) {
        if (manifest.Get() < 0) why = "its manifest cannot be opened: " + ErrorText(errno);
        outcome.Readable = false;
        std::string aside;
        const bool setAside = SetUndoRunAside(folder, "damaged-", aside);
        host.WriteMessageLine("The undo journal entry " + folder + " cannot be read (" + why +
                              "). Nothing was restored." +
                              (setAside ? " The entry is kept as " + aside + "." : ""));
        return end();
    }
    host.WriteMessageLine("Undoing the replace of " + run.When + ": \"" + run.SearchText +
                          "\" by \"" + run.Replacement + "\".");
    std::vector<std::string> refusedKept;
    // A mark written in part ends the marking: the next undo finds the
    // files restored by their contents.
    bool marksTorn = false;
    // The last file changed goes back first.
    for (auto it = run.Files.rbegin(); it != run.Files.rend(); ++it) {
        const TUndoFile& file = *it;
        if (file.Skipped || file.Undone) continue;
        host.SetStatusText("Restoring " + file.Path);
        const TRestore result = RestoreFile(file, folder, atStep);
        std::vector<std::string> lines{result.Line};
        if (result.Restored) {
            ++outcome.Restored;
            // The kept original goes once the journal says it is no longer needed.
            if (!marksTorn && AppendUndoLine(manifest.Get(), UndoneLine(file.Index), &marksTorn))
                ::unlink((folder + "/" + file.Kept).c_str());
            if (atStep) atStep(TReplaceEngine::TStep::UndoMarkedDone);
        } else {
            ++outcome.Refused;
            refusedKept.push_back(file.Kept);
        }
        section(file.Path, lines);
    }
    if (refusedKept.empty()) {
        RemoveUndoRun(folder);
    } else {
        // The originals that were not put back stay, out of the runs to undo.
        std::string aside;
        if (SetUndoRunAside(folder, "undone-", aside))
            host.WriteMessageLine("The original contents of the files not restored are kept in " +
                                  aside + ".");
    }
    return end();
}

} // namespace lintrove
