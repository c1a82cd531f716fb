// ReplaceEngine.cpp - the replace run, ReplaceInFile and the byte-exact
// line reader it copies the original with.
#include "ReplaceEngine.h"

#include "Paths.h"
#include "TempFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lintrove {
namespace {

constexpr int CtrlZ = 26;
constexpr std::size_t BlockSize = 64 * 1024;
// Temporary names keep at most this much of the file's name.
constexpr std::size_t TempStemMax = 100;

std::string ErrorText(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

// --- Report lines for the faults the run mends --------------------------

std::string ReadFailedText(int error) {
    return "Replace not performed - the file could not be read: " + ErrorText(error) +
           ". The original file is unchanged.";
}
std::string CopyFailedText(int error) {
    return "Replace not performed - the changed copy could not be written: " + ErrorText(error) +
           ". The original file is unchanged.";
}
std::string SaveFailedText(const std::string& name, int error) {
    return "Replace not performed - the changed copy could not be saved in " + name + ": " +
           ErrorText(error) + ".";
}
std::string BackupFailedText(const std::string& name, int error) {
    return "Replace not performed - the backup " + name +
           " could not be made: " + ErrorText(error) + ". The original file is unchanged.";
}
std::string SafetyCopyFailedText(int error) {
    return "Replace not performed - a temporary copy of the original file could not be made: " +
           ErrorText(error) + ". The original file is unchanged.";
}
std::string SameFileText(const std::string& name) {
    return "Replace not performed - " + name + " is the file itself.";
}
std::string RenameFailedText(int error) {
    return "Replace not performed - the original file could not be replaced: " + ErrorText(error) +
           ". The original file is unchanged.";
}
std::string InPlaceUnchangedText(int error) {
    return "Replace not performed - the original file could not be written: " + ErrorText(error) +
           ". The original file is unchanged.";
}
std::string RestoredText(int error) {
    return "Replace not performed - the original file could not be written: " + ErrorText(error) +
           ". The original file has been restored.";
}
std::string NotRestoredText(int error, const std::string& safety) {
    return "The original file could not be written: " + ErrorText(error) +
           ", and restoring it failed. Its original contents are kept in " + safety + ".";
}

// --- Small checked file helpers -------------------------------------------

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PWriteAll(int fd, const char* data, std::size_t size, off_t offset, int& error,
               off_t& reached) {
    reached = offset;
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, reached);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        reached += n;
    }
    return true;
}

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

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // a rename is durable once its folder is
    ::close(fd);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file is still the one that was read: same inode, size and time.
bool Unchanged(const struct stat& read, const std::string& path) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && SameFile(read, now) && now.st_size == read.st_size &&
           now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec;
}

// A file with a unique name that is removed when the object goes, unless
// it was given its final name.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() { Discard(); }

    // Creates "." + name + a unique part in folder, mode 0600; false with
    // Error set when that is not possible.
    bool Create(const std::string& folder, const std::string& name) {
        std::string pattern =
            JoinPath(folder, "." + name.substr(0, TempStemMax) + ".lintrove-XXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        Fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (Fd < 0) {
            Error = errno;
            return false;
        }
        Path = buffer.data();
        return true;
    }

    // Gives the file the original's permission bits and, where permitted,
    // its owner; flushes it to the disk and closes it. OwnerKept tells
    // whether the owner is the original's.
    bool Finish(const struct stat& original) {
        OwnerKept = original.st_uid == ::geteuid() && original.st_gid == ::getegid();
        if (!OwnerKept) OwnerKept = ::fchown(Fd, original.st_uid, original.st_gid) == 0;
        if (::fchmod(Fd, original.st_mode & 07777) != 0 || ::fsync(Fd) != 0) {
            Error = errno;
            return false;
        }
        const int fd = Fd;
        Fd = -1;
        if (::close(fd) != 0) {
            Error = errno;
            return false;
        }
        return true;
    }

    // Renames the finished file to target; it is then no longer removed.
    bool RenameTo(const std::string& target) {
        if (::rename(Path.c_str(), target.c_str()) != 0) {
            Error = errno;
            return false;
        }
        SyncFolder(DirName(target));
        Path.clear();
        return true;
    }

    // Keeps the file whatever happens (it holds the only good copy).
    void Keep() { Path.clear(); }

    void Discard() {
        if (Fd >= 0) ::close(Fd);
        Fd = -1;
        if (!Path.empty()) ::unlink(Path.c_str());
        Path.clear();
    }

    int Fd = -1;
    std::string Path;
    int Error = 0;
    bool OwnerKept = false;
};

// Buffers the side copy and writes it with every write checked.
class TCopyWriter {
public:
    explicit TCopyWriter(int fd) : Fd(fd) { Buffer.reserve(BlockSize * 2); }
    void Write(const char* data, std::size_t size) {
        if (Failed) return;
        Buffer.append(data, size);
        Written += static_cast<off_t>(size);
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
// length of to to size. reached is how far to was written.
bool OverwriteInPlace(int from, int to, off_t size, int& error, off_t& reached) {
    reached = 0;
    // Reserving the blocks first makes a full disk fail before any byte of
    // the original is changed; file systems without the call are written
    // directly.
    if (::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size > 0 ? size : 1) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS && errno != EINVAL) {
        error = errno;
        return false;
    }
    std::vector<char> block(BlockSize);
    while (reached < size) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<off_t>(size - reached, static_cast<off_t>(BlockSize)));
        const ssize_t n = PReadSome(from, block.data(), want, reached, error);
        if (n < 0) return false;
        if (n == 0) {
            error = EIO; // the copy is shorter than it was written
            return false;
        }
        off_t end = reached;
        const bool ok =
            PWriteAll(to, block.data(), static_cast<std::size_t>(n), reached, error, end);
        reached = end;
        if (!ok) return false;
    }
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
    std::vector<char> block(BlockSize);
    const off_t limit = std::min(reached, originalSize);
    while (done < limit) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(limit - done, static_cast<off_t>(BlockSize)));
        const ssize_t n = PReadSome(safety, block.data(), want, done, error);
        if (n <= 0) return false;
        off_t end = done;
        if (!PWriteAll(to, block.data(), static_cast<std::size_t>(n), done, error, end))
            return false;
        done = end;
    }
    return ::ftruncate(to, originalSize) == 0 && ::fsync(to) == 0;
}

class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    ~TFd() {
        if (Fd >= 0) ::close(Fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Fd;
};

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
    // The read that meets the end of the lines yields a line only when the
    // search could see some of its text.
    line.IsLine = !(LinesEnded && line.TextLength == 0);
    return true;
}

// --- TReplaceEngine -------------------------------------------------------

TReplaceEngine::TReplaceEngine(const TReplaceData& replaceData, const TProgramData& programData,
                               TReplaceHost& host)
    : Options(replaceData), Program(programData), Host(host) {}

std::string TReplaceEngine::BackupName(const TFileData& file, bool shortFilenames) {
    return (shortFilenames ? file.StemPath : file.FullPath) + ".bak";
}

std::string TReplaceEngine::NewName(const TFileData& file, bool shortFilenames) {
    return (shortFilenames ? file.StemPath : file.FullPath) + ".new";
}

void TReplaceEngine::Run(const TFileList& list, const TFileData* selected) {
    if (IsRunning) return;
    IsRunning = true;
    Host.SetDetailsText(1, ReplaceResultsText);
    Host.SetStatusText(ReplaceInProgressText);
    Host.BeginDocument();
    std::exception_ptr failure;
    try {
        if (Options.Mode == ReplaceModeSelectedFile) {
            if (selected) ReplaceInFile(*selected);
        } else {
            for (const auto& record : list) {
                Host.SetStatusText(ReplacingInText + record->FullPath);
                if (ReplaceInFile(*record)) break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Host.EndDocument();
    // The view shows a report now: nothing the toggle links can render again.
    Host.SetViewContent(0);
    Host.UpdateCommandStates();
    Host.SetStatusText(ReplaceCompleteText);
    IsRunning = false;
    if (failure) std::rethrow_exception(failure);
}

bool TReplaceEngine::ReplaceInFile(const TFileData& file) {
    Host.WriteFileHeader(file);
    // Every section ends with the footer, whatever ended the file's work.
    const auto finish = [this](bool stopAll) {
        Host.WriteFileFooter(std::string());
        return stopAll;
    };
    const auto refuse = [this, &finish](const std::string& text) {
        Host.WriteMessageLine(text);
        return finish(false);
    };

    if (file.FileClass == FileClassBinary) return refuse(RefusedBinaryText);
    if (file.InZip) return refuse(RefusedZipText);
    // A file the search could not read as text has no line positions to
    // replace at; HasChanged covers a vanished or rewritten file.
    if (file.FileClass != FileClassText || file.HasChanged()) return refuse(RefusedChangedText);

    // A symbolic link is followed: its target is read and replaced.
    std::string target = file.FullPath;
    if (char* real = ::realpath(file.FullPath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    struct stat original {};
    if (::stat(target.c_str(), &original) != 0 || !S_ISREG(original.st_mode))
        return refuse(RefusedChangedText);

    const bool overwrite = Options.Overwrite;
    const bool keepBackup = overwrite && Options.MakeBackup;
    if (overwrite && ((original.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        return refuse(RefusedReadOnlyText);

    const std::string backupName = BackupName(file, Program.ShortFilenames);
    const std::string newName = NewName(file, Program.ShortFilenames);
    // A copy under the file's own name would destroy the original (with
    // short names "notes.bak" has the backup name "notes.bak").
    std::vector<const std::string*> written;
    if (!overwrite) written.push_back(&newName);
    if (keepBackup) written.push_back(&backupName);
    for (const std::string* name : written) {
        struct stat st {};
        if (*name == file.FullPath || *name == target ||
            (::stat(name->c_str(), &st) == 0 && SameFile(st, original)))
            return refuse(SameFileText(*name));
    }

    TFd in(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat read {};
    if (in.Fd < 0) return refuse(ReadFailedText(errno));
    if (::fstat(in.Fd, &read) != 0 || !SameFile(read, original)) return refuse(RefusedChangedText);
    // A non-blocking descriptor was only needed for the open.
    ::fcntl(in.Fd, F_SETFL, ::fcntl(in.Fd, F_GETFL) & ~O_NONBLOCK);

    // The side copy: beside the kept name, or beside the original it will
    // replace; an original whose folder takes no new file is written in
    // place from a copy in the private temporary folder.
    const std::string targetFolder = DirName(target);
    TTempFile copy;
    bool copyBesideTarget = false;
    if (!overwrite) {
        if (!copy.Create(DirName(newName), BaseName(newName)))
            return refuse(SaveFailedText(newName, copy.Error));
    } else {
        copyBesideTarget = copy.Create(targetFolder, BaseName(target));
        if (!copyBesideTarget && !copy.Create(PrivateTempFolder(), BaseName(target)))
            return refuse(CopyFailedText(copy.Error));
    }

    TRawLineReader reader(in.Fd);
    TCopyWriter writer(copy.Fd);
    const TMatchList& matches = file.Matches;
    const std::string& replacement = Options.ReplaceString;
    int count = 0;
    bool cancelled = false;
    bool stopAll = false;
    int k = 0;
    int32_t n = 0;
    TRawLine piece;
    std::string current;
    while (!cancelled && !writer.Failed && reader.Next(piece)) {
        if (!piece.IsLine) {
            writer.Write(piece.Raw);
            continue;
        }
        ++n;
        // Records of earlier lines cannot be placed any more (they only come
        // from a list not in file order).
        while (k < matches.Count() && matches[k].LineNumber < n)
            ++k;
        if (k >= matches.Count() || matches[k].LineNumber != n) {
            writer.Write(piece.Raw);
            continue;
        }
        current.assign(piece.Raw, 0, piece.TextLength);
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
            if (Options.Confirmation) {
                switch (Host.ConfirmReplace(file.FullPath, n, current, candidate)) {
                case TConfirmAnswer::Yes:
                    break;
                case TConfirmAnswer::No:
                    accepted = false;
                    break;
                case TConfirmAnswer::CancelAll:
                    stopAll = true;
                    [[fallthrough]];
                case TConfirmAnswer::CancelFile:
                    accepted = false;
                    cancelled = true;
                    break;
                }
            }
            if (accepted) {
                current = std::move(candidate);
                ++count;
                shift += static_cast<int64_t>(replacement.size()) - (end - start);
            }
            ++k;
        }
        writer.Write(current);
        writer.Write(piece.Raw.data() + piece.TextLength, piece.Raw.size() - piece.TextLength);
    }

    if (cancelled) {
        // The original was never touched; the copy goes.
        copy.Discard();
        Host.WriteMessageLine(overwrite ? CancelledRestoredText : CancelledText);
        return finish(stopAll);
    }
    if (reader.Failed()) return refuse(ReadFailedText(reader.ReadErrno));
    if (!writer.Flush()) {
        return refuse(overwrite ? CopyFailedText(writer.Error)
                                : SaveFailedText(newName, writer.Error));
    }
    if (!copy.Finish(read)) {
        return refuse(overwrite ? CopyFailedText(copy.Error) : SaveFailedText(newName, copy.Error));
    }
    if (BeforeCommit) BeforeCommit();

    if (!overwrite) {
        if (!copy.RenameTo(newName)) return refuse(SaveFailedText(newName, copy.Error));
        Host.WriteMessageLine(std::to_string(count) + ChangesMadeText);
        Host.WriteMessageLine(SavedInText + newName);
        return finish(false);
    }

    // Nothing reaches the original unless it is still the file that was read
    // (the confirmation may have been open while another program saved it).
    if (!Unchanged(read, target)) return refuse(RefusedChangedText);

    // The backup, complete and flushed before the original changes.
    TTempFile backup;
    if (keepBackup) {
        int error = 0;
        if (!backup.Create(DirName(backupName), BaseName(backupName)))
            return refuse(BackupFailedText(backupName, backup.Error));
        if (!CopyContents(in.Fd, backup.Fd, error))
            return refuse(BackupFailedText(backupName, error));
        if (!backup.Finish(read)) return refuse(BackupFailedText(backupName, backup.Error));
        if (!backup.RenameTo(backupName)) return refuse(BackupFailedText(backupName, backup.Error));
    }
    const auto backupLine = [&] {
        if (keepBackup) Host.WriteMessageLine(BackupCreatedText + backupName);
    };

    const bool byRename = copyBesideTarget && read.st_nlink == 1 && copy.OwnerKept;
    if (byRename) {
        if (!copy.RenameTo(target)) {
            Host.WriteMessageLine(RenameFailedText(copy.Error));
            backupLine();
            return finish(false);
        }
    } else {
        // In place: other names of the file (hard links) keep seeing it. A
        // safety copy of the original undoes a write that fails half-way.
        TTempFile safety;
        std::string safetyPath = backupName;
        int safetyFd = -1;
        TFd safetyRead;
        if (keepBackup) {
            safetyRead.Fd = ::open(backupName.c_str(), O_RDONLY | O_CLOEXEC);
            safetyFd = safetyRead.Fd;
        }
        if (safetyFd < 0) {
            int error = 0;
            if (!safety.Create(copyBesideTarget ? targetFolder : PrivateTempFolder(),
                               BaseName(target)) &&
                !safety.Create(PrivateTempFolder(), BaseName(target)))
                return refuse(SafetyCopyFailedText(safety.Error));
            if (!CopyContents(in.Fd, safety.Fd, error) || ::fsync(safety.Fd) != 0)
                return refuse(SafetyCopyFailedText(error != 0 ? error : errno));
            safetyFd = safety.Fd;
            safetyPath = safety.Path;
        }
        TFd copyRead(::open(copy.Path.c_str(), O_RDONLY | O_CLOEXEC));
        TFd out(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (copyRead.Fd < 0 || out.Fd < 0) {
            const int error = errno;
            Host.WriteMessageLine(RenameFailedText(error));
            backupLine();
            return finish(false);
        }
        int error = 0;
        off_t reached = 0;
        if (!OverwriteInPlace(copyRead.Fd, out.Fd, writer.Written, error, reached)) {
            if (reached == 0) {
                Host.WriteMessageLine(InPlaceUnchangedText(error));
            } else if (RestoreInPlace(safetyFd, out.Fd, read.st_size, reached)) {
                Host.WriteMessageLine(RestoredText(error));
            } else {
                safety.Keep();
                Host.WriteMessageLine(NotRestoredText(error, safetyPath));
            }
            backupLine();
            return finish(false);
        }
    }

    Host.WriteMessageLine(std::to_string(count) + ChangesMadeText);
    Host.WriteMessageLine(ChangedOriginalText);
    backupLine();
    return finish(false);
}

} // namespace lintrove
