// ReplaceEngine.h - TReplaceEngine, replacing the recorded matches of the
// listed files, and the host interface a replace run talks to.
//
// A replace never searches again: it changes exactly the TMatch records the
// search made for a file, at the positions recorded (a shift keeps later
// matches of a line in place after earlier replacements on it changed its
// length). Everything else of the file reaches the side copy byte for byte:
// each line keeps its own line end (CR LF, LF or none), lone CRs, text after
// a NUL inside a line, lines the search read in pieces and everything from a
// Ctrl-Z on. Lines are numbered exactly as the search's reader numbered them.
//
// Identity: the file changed is the file the search read. The path is opened
// once; the descriptor must be the device and inode the search recorded,
// with the size and time it recorded, and the original is read through that
// descriptor only. A symbolic link is followed only when its target is that
// file. Before a line is changed, every match recorded on it must still hold
// the text the search matched there. The commit renames within the target's
// folder through a descriptor of that folder.
//
// One replace per file: the whole replace of a file holds the file's
// replace lock (ReplaceLock.h); a replace that finds it held waits a moment,
// then refuses the file.
//
// Safety: the original is touched only after the side copy is complete and
// flushed to the disk, and only if it is still the file that was read. It is
// then replaced in one step by renaming the copy over it (keeping its
// permission bits and owner), or - when it has several hard links, or its
// folder takes no new file - by writing the complete copy over it in place.
// An in-place rewrite first makes a flushed safety copy and records both in
// the replace journal (ReplaceJournal.h), so a run killed half-way is undone
// at the next start. Every write is checked; when a copy or the backup
// cannot be made the original stays as it was and the file's report says
// why. Copies that are not kept get unique temporary names, so no file of
// the user is overwritten or deleted by them; those a killed run left are
// removed by the next run over their folder.
//
// Undo: a run that changes originals with KeepUndo set keeps each original
// in the undo journal (UndoJournal.h) before the file changes - a hard link
// to the original where it is replaced by the rename, else a copy - and the
// journal names the file, by path, device and inode, with the hash of what
// the replace leaves; a journal that cannot be written ends the run before
// that file changes. UndoLastReplace puts the originals back.
//
// Preview: the same run over the same records writing nothing, every
// question answered Yes; the host gets each line as it is and as it would be.
//
// The run reports into the results document through the host and asks the
// confirmation question through it, so it runs headless with scripted
// answers. It processes no window messages of its own: the only events
// during a run are those of the modal confirmation.
#pragma once

#include "model/FileData.h"
#include "model/FileList.h"
#include "model/ProgramData.h"
#include "model/ReplaceData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

// The answers of the confirmation question.
enum class TConfirmAnswer {
    Yes,        // make this change
    No,         // skip this change
    CancelFile, // discard the changes of this file
    CancelAll,  // discard the changes of this file and end the run
};

// One entry of a file as a preview shows it: the bytes as they are and as
// the replace would leave them (line ends included), the part of each that
// is the line's text, and the spans (offset, length) of the text replaced in
// Before and of the replacements in After. Changed is false for a line or
// the bytes after the last line that the replace leaves as they are.
struct TPreviewPiece {
    int64_t LineNumber = 0; // as the search numbered it; 0: not a line
    std::string_view Before;
    std::string_view After;
    std::size_t BeforeText = 0;
    std::size_t AfterText = 0;
    std::vector<std::pair<std::size_t, std::size_t>> BeforeMarks;
    std::vector<std::pair<std::size_t, std::size_t>> AfterMarks;
    bool Changed = false;
};

class TUndoWriter;

// What a replace run asks of the window it runs in (the console twin and the
// tests implement it as well). All calls come from the thread of the run.
class TReplaceHost {
public:
    virtual ~TReplaceHost() = default;

    // The results document (the window forwards these to THTMLWin): a new
    // document, one file's header, one report line (the document escapes
    // it), the file's footer with a message (empty here), the document
    // closed and shown.
    virtual void BeginDocument() = 0;
    virtual void WriteFileHeader(const TFileData& file) = 0;
    virtual void WriteMessageLine(const std::string& text) = 0;
    virtual void WriteFileFooter(const std::string& message) = 0;
    virtual void EndDocument() = 0;

    // The bottom status line (repainted at once) and a panel of the details
    // bar (0 the search description, 1 what the view shows).
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetDetailsText(int panel, const std::string& text) = 0;
    // ViewContent of the window (0: nothing the view can render again).
    virtual void SetViewContent(int viewContent) = 0;
    virtual void UpdateCommandStates() = 0;

    // The confirmation of one replacement, asked modally: the file, the line
    // number, the line as it is now (replacements accepted on it so far
    // included) and the line with this replacement.
    virtual TConfirmAnswer ConfirmReplace(const std::string& fullPath, int64_t lineNumber,
                                          const std::string& line,
                                          const std::string& candidate) = 0;

    // A preview: every entry of a file that is not refused, in file order,
    // between its header and its count line (PreviewCountText).
    virtual void PreviewPiece(const TPreviewPiece&) {}

    // The run would keep more than the undo journal may hold (limit bytes,
    // needed of them for this run): true goes on without undo, false ends
    // the run before any file is touched.
    virtual bool ReplaceWithoutUndo(int64_t /*needed*/, int64_t /*limit*/) { return false; }
};

// A host that shows nothing and answers Yes to every confirmation: the
// hosts without a window (the console's, the tests') derive from it and
// override what they act on.
class TQuietReplaceHost : public TReplaceHost {
public:
    void BeginDocument() override {}
    void WriteFileHeader(const TFileData&) override {}
    void WriteMessageLine(const std::string&) override {}
    void WriteFileFooter(const std::string&) override {}
    void EndDocument() override {}
    void SetStatusText(const std::string&) override {}
    void SetDetailsText(int, const std::string&) override {}
    void SetViewContent(int) override {}
    void UpdateCommandStates() override {}
    TConfirmAnswer ConfirmReplace(const std::string&, int64_t, const std::string&,
                                  const std::string&) override {
        return TConfirmAnswer::Yes;
    }
};

// Texts of the run and of the report.
inline constexpr const char* ReplaceResultsText = "Replace results";
inline constexpr const char* ReplaceInProgressText = "Replace in progress. Please wait...";
inline constexpr const char* ReplacingInText = "Replacing in ";
inline constexpr const char* ReplaceCompleteText = "Replace complete.";
inline constexpr const char* RefusedBinaryText = "Replace not performed - file is binary.";
inline constexpr const char* RefusedZipText = "Replace not performed - file is in a ZIP archive.";
inline constexpr const char* RefusedChangedText =
    "Replace not performed - file has been changed or deleted since it was searched.";
inline constexpr const char* RefusedReadOnlyText = "Replace not performed - file is read-only.";
// The reasons given after RefusedChangedText when the file at the path is
// not simply newer.
inline constexpr const char* OtherFileText =
    "The path now leads to another file than the one searched.";
inline constexpr const char* WrittenMeanwhileText =
    "Another program wrote to the file while it was being replaced.";
inline constexpr const char* RefusedLockedText =
    "Replace not performed - another replace (another window or console run) is changing this "
    "file. The original file is unchanged.";
inline constexpr const char* ChangesMadeText = " changes made";
inline constexpr const char* ChangedOriginalText = "Changes have been made to the original file";
inline constexpr const char* BackupCreatedText = "A backup was created first: ";
inline constexpr const char* SavedInText = "Changes have been saved in ";
inline constexpr const char* CancelledRestoredText =
    "Replace cancelled by user - original file restored";
inline constexpr const char* CancelledText = "Replace cancelled by user";
inline constexpr const char* PreviewResultsText = "Replace preview";
inline constexpr const char* PreviewInProgressText = "Replace preview in progress. Please wait...";
inline constexpr const char* PreviewCompleteText = "Replace preview complete.";
inline constexpr const char* PreviewCountText = " changes would be made";
inline constexpr const char* UndoResultsText = "Undo results";
inline constexpr const char* UndoCompleteText = "Undo complete.";
inline constexpr const char* UndoLimitText =
    "Replace not performed - the run would keep more than the undo journal may hold. Nothing "
    "was changed.";

class TReplaceEngine {
public:
    // The engine reads the options when a file is replaced, so the dialogs
    // may change them between runs.
    TReplaceEngine(const TReplaceData& replaceData, const TProgramData& programData,
                   TReplaceHost& host);
    ~TReplaceEngine();
    TReplaceEngine(const TReplaceEngine&) = delete;
    TReplaceEngine& operator=(const TReplaceEngine&) = delete;

    // The run of the Replace command once its dialog ended with OK: the
    // status texts, a new document, ReplaceInFile for the selected record
    // (Mode 1; nothing when there is none) or for every record of list in
    // order until one returns true, the document closed, the view marked
    // as not renderable again, the command states updated. A call while a
    // run is in progress does nothing.
    void Run(const TFileList& list, const TFileData* selected);
    bool Running() const { return IsRunning; }

    // The same run writing nothing to any file: every file that would be
    // refused says why, every other shows each of its lines (PreviewPiece)
    // as a run answering Yes to every question would leave it.
    void Preview(const TFileList& list, const TFileData* selected);

    // Runs that change originals keep what they changed in the undo
    // journal when this is set (UndoRuns and UndoLimitBytes of the options
    // apply); SearchText is recorded with it.
    bool KeepUndo = false;
    std::string SearchText;
    // The last run ended before any file because the undo journal would
    // have grown past its limit and the host said no.
    bool StoppedForUndoLimit() const { return UndoLimitStop; }

    // The bytes an undo journal of a run over these records would keep at
    // most: the sizes of the text files outside archives with matches.
    static int64_t UndoBytesNeeded(const TFileList& list, const TFileData* selected,
                                   bool onlySelected);

    // Replaces the matches of one file and writes its report section. True
    // when the user chose Cancel All, which ends the run.
    bool ReplaceInFile(const TFileData& file);

    // The names of a file's backup and side copy: FullPath (or StemPath with
    // short file names) + ".bak" / ".new".
    static std::string BackupName(const TFileData& file, bool shortFilenames);
    static std::string NewName(const TFileData& file, bool shortFilenames);

    // Called once the side copy of a file is complete and flushed (and, when
    // the original is to change, its backup and safety copy), before the
    // original is touched (tests inject faults here).
    std::function<void()> BeforeCommit;

    // The steps of a file's replace at which AtStep is called (tests stop
    // or disturb the run there; nothing is called when it is empty).
    enum class TStep {
        Opened,               // the original is open and its identity checked
        Locked,               // its replace lock is held
        CopyWritten,          // the side copy is complete and flushed
        SafetyCopyWritten,    // in place: the safety copy is complete and flushed
        JournalRecorded,      // in place: the journal names file and safety copy
        Committing,           // the last check is passed: the original changes now
        InPlaceWriting,       // in place: the first block of the original is written
        InPlaceWritten,       // in place: the new contents are written and flushed
        JournalMarkedWritten, // in place: the journal says so
        SafetyCopyRemoved,    // in place: the safety copy is gone
        Committed,            // the original holds the changes
        UndoRecorded,         // with undo: the original is kept and the journal says so
        UndoMarkedDone,       // with undo: the journal holds the state the replace left
    };
    std::function<void(TStep)> AtStep;

private:
    class TFileReplace; // the steps of ReplaceInFile

    const TReplaceData& Options;
    const TProgramData& Program;
    TReplaceHost& Host;
    bool IsRunning = false;
    bool Previewing = false;
    bool UndoLimitStop = false;
    std::unique_ptr<TUndoWriter> Undo; // during a run that keeps its undo
    // Folders already swept for leftovers of killed runs during this run
    // (each run sweeps afresh).
    std::set<std::string> SweptFolders;

    void Step(TStep step) {
        if (AtStep) AtStep(step);
    }
    void SweepFolder(const std::string& folder);
    void RunFiles(const TFileList& list, const TFileData* selected);
};

// What an undo did.
struct TUndoOutcome {
    bool Found = false;   // there was a run to undo
    bool Readable = true; // its entry could be read (nothing is applied otherwise)
    int Restored = 0;     // files that hold their original contents again
    int Refused = 0;      // files left as they are, each with its reason
};

// Gives every file of the last replace run that still holds what the run
// left its original contents and permission bits back, each in one step
// (or through the in-place rewrite journal); refuses, with the reason, each
// one changed since. The report goes into the host's document, one section
// per file. The steps at which atStep is called are those of the replace's
// own TStep (Opened, Locked, CopyWritten, Committing, Committed,
// UndoMarkedDone; in place also SafetyCopyWritten, JournalRecorded,
// InPlaceWritten).
TUndoOutcome UndoLastReplace(TReplaceHost& host,
                             const std::function<void(TReplaceEngine::TStep)>& atStep = {});

// One line of a text file as the search numbered it, with its bytes.
struct TRawLine {
    std::string Raw;        // the bytes of the line as in the file, its line end included
    std::size_t TextLength; // the line as the search saw it: Raw up to the first NUL or line end
    bool IsLine;            // counts as a line (false: bytes after the last line)
};

// Splits a text file into the lines the search's text reader gives (pieces
// of at most 4095 characters, CR LF or LF ending a line, a Ctrl-Z ending the
// lines), keeping every byte: the concatenation of every Raw is the file.
// The bytes from a Ctrl-Z on come as one last entry that is not a line.
class TRawLineReader {
public:
    // The search's reader delivers at most this many characters per line.
    static constexpr std::size_t PieceChars = 4095;

    explicit TRawLineReader(int fd) : Fd(fd) {}
    // The next entry; false at the end of the file or on a read error.
    bool Next(TRawLine& line);
    // A read failed (errno is in ReadErrno).
    bool Failed() const { return ReadFailed; }
    int ReadErrno = 0;

private:
    // The byte at the read position (-1 at the end), refilling as needed.
    int Peek(std::size_t ahead = 0);

    int Fd;
    std::string Block; // bytes read and not yet handed out start at BlockPos
    std::size_t BlockPos = 0;
    bool AtEnd = false;      // the file has no more bytes to read
    bool LinesEnded = false; // a Ctrl-Z or the end has been met: no more lines
    bool ReadFailed = false;
};

} // namespace lintrove
