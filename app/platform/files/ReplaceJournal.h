// ReplaceJournal.h - the journal of in-place rewrites, the recovery of the
// ones a killed process left unfinished, and the removal of a replace's
// leftover temporary files.
//
// A file that is replaced in place (several hard links, a folder that takes
// no new file) is torn while it is written. Before its first byte changes,
// a complete, flushed safety copy of the original exists and an entry in
// the journal (a folder beside the settings) names the file and the copy,
// each with its device and inode. The entry says "prepared" until the first
// byte is about to change, "writing" until the new contents are wholly
// written and flushed, then "written"; the copy and the entry go once the
// rewrite is done. The writing process holds a lock on its entry, so an
// entry nobody holds belongs to a process that died: at the next start its
// file is left as it is ("prepared"), undone from the safety copy
// ("writing") or finished ("written"), and the user is told which file and
// what was done.
//
// Temporary files of a replace are named "." + name + ".lintrove-" and a
// unique part, and are locked by the process writing them. One that nobody
// holds is left over from a killed run: it is removed, unless the journal
// names it as the only good copy of a file, which is kept and reported.
#pragma once

#include "platform/files/FileIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct stat;

namespace lintrove {

// The folder of the journal's entries (below the config folder), and its
// making; false when it cannot be made.
std::string ReplaceJournalFolder();
bool EnsureReplaceJournalFolder();
// Keeps the journal where the config folder is now, for the rest of the
// process, whatever the config folder becomes (a process that moves its
// settings elsewhere still journals where every start looks).
void PinReplaceJournalFolder();

class TReplaceJournalEntry {
public:
    TReplaceJournalEntry() = default;
    // Removes the entry unless Keep was called (a process that dies leaves
    // it, and the next start deals with the file).
    ~TReplaceJournalEntry();
    TReplaceJournalEntry(const TReplaceJournalEntry&) = delete;
    TReplaceJournalEntry& operator=(const TReplaceJournalEntry&) = delete;

    // Records that file (at filePath, as stat gave it) is about to be
    // written in place, its original contents in safety (at safetyPath).
    // The safety copy must be complete and flushed. The entry ("prepared")
    // is complete on the disk when this returns true; false with Error set
    // when it could not be recorded.
    bool Begin(const std::string& filePath, const struct stat& file, const std::string& safetyPath,
               const struct stat& safety);
    // The first byte of the file is about to change.
    bool MarkWriting();
    // The new contents are wholly written and flushed.
    bool MarkWritten();
    // The rewrite is over (done, or undone by the process itself): the
    // entry goes.
    void Remove();
    // Leaves the entry for the next start (the file could not be restored).
    void Keep();

    int Error = 0;

private:
    bool Mark(char state);

    TFd Fd; // the entry, locked while the rewrite goes on
    std::string Path;
};

// Finishes or undoes every interrupted in-place rewrite of the journal;
// one report line per file dealt with (empty when there was none).
std::vector<std::string> RecoverInterruptedReplaces();

// The unique part of a temporary file's name: this many letters and
// digits after ".lintrove-". Earlier versions made 6, and did not journal
// their in-place rewrites.
inline constexpr std::size_t ReplaceTempUniqueChars = 8;
inline constexpr std::size_t EarlierReplaceTempUniqueChars = 6;

// Whether name is that of a replace's temporary file (of this version or an
// earlier one).
bool IsReplaceTempName(std::string_view name);

// Removes the leftover temporary files of killed replaces from folder; one
// report line per file removed or kept. A leftover of an earlier version
// may be the only complete copy of a file torn by a kill: it is kept and
// reported, never removed.
std::vector<std::string> SweepReplaceLeftovers(const std::string& folder);

// Writes the bytes [begin, end) of from over the same bytes of to (pread
// and pwrite, so neither offset moves); reached is how far to was written.
bool WriteOver(int from, int to, off_t begin, off_t end, int& error, off_t& reached);

} // namespace lintrove
