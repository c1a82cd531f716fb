// UndoJournal.h - the journal that lets the last replace runs be taken back.
//
// Every replace run that changes originals keeps, in a folder of its own
// below the replace journal's ("undo/run-..."), a manifest and the original
// contents of each file it changes. The manifest is written a line at a
// time, each line flushed to the disk before the step it records:
//
//   "file" before the file's original changes: its path, permission bits,
//          the original's size and hash, the size, hash, device and inode
//          of the file the replace leaves, and the name of the kept original;
//   "done" once the file holds the new contents: its device, inode, size
//          and time of last write as the replace left them (flushed with
//          the next line: an undo that finds no "done" goes by the "file"
//          line's device, inode, size and hash alone);
//   "skip" when the file was not changed after all (its kept copy goes);
//   "undone" once an undo has given the file its original contents back.
//
// A manifest line that a kill cut off has no line end and was never acted
// on: it is ignored. Any other line that does not read is damage, and the
// entry is then refused whole, never applied in part. The writing process
// (a replace or an undo) holds a lock on the manifest; the in-place rewrite
// journal (ReplaceJournal.h) never looks into this folder, and this journal
// never into its entries.
#pragma once

#include "platform/files/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct stat;

namespace lintrove {

// The check value of a file's contents (64-bit FNV-1a).
class TContentHash {
public:
    void Add(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            Value ^= static_cast<unsigned char>(data[i]);
            Value *= 1099511628211ull;
        }
    }
    uint64_t Value = 14695981039346656037ull;
};

// The hash of the whole of fd (read with pread); false on a read error.
bool HashContents(int fd, uint64_t& hash, int64_t& size);

// The folder of the undo entries.
std::string UndoJournalFolder();

// One changed file of a run.
struct TUndoFile {
    int Index = 0;
    std::string Path;
    std::string Kept; // the kept original, a name in the run's folder
    uint32_t Mode = 0;
    int64_t OldSize = 0;
    uint64_t OldHash = 0;
    int64_t NewSize = 0;
    uint64_t NewHash = 0;
    uint64_t Device = 0, Inode = 0; // of the file the replace leaves
    bool Done = false;              // the time the replace left is recorded below
    int64_t MtimeSec = 0, MtimeNsec = 0;
    bool Skipped = false;
    bool Undone = false;
};

// One run as read back.
struct TUndoRun {
    std::string Folder;
    std::string When; // local time, "YYYY-MM-DD HH:MM:SS"
    std::string SearchText;
    std::string Replacement;
    std::vector<TUndoFile> Files;
};

// The entry of one replace run being made. Nothing is on disk until Begin;
// an entry that ends without a file recorded is removed.
class TUndoWriter {
public:
    TUndoWriter() = default;
    ~TUndoWriter();
    TUndoWriter(const TUndoWriter&) = delete;
    TUndoWriter& operator=(const TUndoWriter&) = delete;

    // Makes the run's folder and manifest (flushed); false with Error set.
    bool Begin(const std::string& searchText, const std::string& replacement);
    bool Started() const { return Fd.Valid(); }
    // Keeps the original contents of the open file fd (size bytes) in the
    // run's folder: a hard link to it when keepByLink and possible, else a
    // flushed copy. Its name in kept.
    bool Keep(int fd, int64_t size, bool keepByLink, std::string& kept);
    // The "file" line (file.Index is set here).
    bool RecordFile(TUndoFile& file);
    bool MarkDone(int index, const struct stat& now);
    // The file was not changed: the line and the removal of its kept copy.
    void MarkSkipped(int index, const std::string& kept);
    // Ends the entry: removed when it records no changed file.
    void Finish();

    int Error = 0;
    std::string Folder;

private:
    bool AppendLine(const std::string& line, bool flush = true);

    TFd Fd;            // the manifest, locked while the run goes on
    bool Torn = false; // a line may stand in part at the end: no more lines
    int Recorded = 0;
    int Changed = 0;
};

// The run entries, oldest first.
std::vector<std::string> UndoRunFolders();
// Whether there is a run to undo.
bool HasUndoRun();
// Reads folder's entry; false with why set when it is damaged (a kept
// original missing or of the wrong size included).
bool ReadUndoRun(const std::string& folder, TUndoRun& run, std::string& why);
// Appends a line to a run's manifest open as fd, flushed; false on failure,
// with torn set when part of the line may be left (nothing may be appended
// after it then).
bool AppendUndoLine(int fd, const std::string& line, bool* torn = nullptr, bool flush = true);
std::string UndoneLine(int index);

// Bytes the undo journal holds (kept originals and manifests).
int64_t UndoJournalBytes();
// Removes the oldest entries until at most keepRuns - 1 are left and the
// journal plus incoming bytes fit in limitBytes (or none is left).
void MakeRoomInUndoJournal(int keepRuns, int64_t limitBytes, int64_t incoming);
// Removes the oldest entries beyond keepRuns.
void PruneUndoJournal(int keepRuns);
// Removes an entry with everything in it.
bool RemoveUndoRun(const std::string& folder);
// Moves an entry out of the runs to undo, keeping it (its name in kept).
bool SetUndoRunAside(const std::string& folder, const std::string& prefix, std::string& kept);

} // namespace lintrove
