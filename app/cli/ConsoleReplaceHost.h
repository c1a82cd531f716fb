// ConsoleReplaceHost.h - TConsoleReplaceHost, the replace host of the
// console twin.
//
// The report goes to standard output as text: for each file the path it is
// shown by, its report lines, then the footer (its message, if any, and an
// empty line). Each file's section is flushed when it ends, so what has been
// changed is on record before the next file is touched. The host keeps the
// tally the exit status is made from: a section that holds a count line
// ("N changes made") is a file the run went through; any other section is a
// file that was not changed (a refusal or a failure, whose report line says
// why).
//
// The run asks no question of the user. The host is nevertheless asked for
// every replacement (the engine runs with Confirmation on), and answers Yes
// - or Cancel All once an interrupt came or the report could no longer be
// written, which ends the run with the file in work left as it was.
#pragma once

#include "engine/ReplaceDiff.h"
#include "engine/ReplaceEngine.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lintrove {

class TConsoleReplaceHost : public TReplaceHost {
public:
    // out is usually stdout; stop is set by an interrupt.
    TConsoleReplaceHost(std::FILE* out, const std::atomic<bool>& stop);

    // Replacements made, over every file of the run.
    long long Changes() const { return ChangeCount; }
    // Files whose section had no count line: refused or failed.
    int FilesNotChanged() const { return NotChanged; }
    // The run was ended by an interrupt or a failed write of the report.
    bool Stopped() const { return StoppedRun; }
    // The report could not be written completely.
    bool WriteFailed() const { return OutputFailed; }
    const std::string& StatusText() const { return Status; }
    // The report's lines are written through EscapedName (a terminal).
    void SetEscapeNames(bool on) { EscapeNames = on; }

    void BeginDocument() override {}
    void WriteFileHeader(const TFileData& file) override;
    void WriteMessageLine(const std::string& text) override;
    void WriteFileFooter(const std::string& message) override;
    void EndDocument() override;

    void SetStatusText(const std::string& text) override { Status = text; }
    void SetDetailsText(int, const std::string&) override {}
    void SetViewContent(int) override {}
    void UpdateCommandStates() override {}

    TConfirmAnswer ConfirmReplace(const std::string& fullPath, int64_t lineNumber,
                                  const std::string& line, const std::string& candidate) override;

    // The journal would pass its limit: the run goes on without undo only
    // when --no-undo was given (then no journal is kept at all).
    bool ReplaceWithoutUndo(int64_t, int64_t) override { return false; }

private:
    void PutLine(const std::string& text);
    void CheckOutput();

    std::FILE* Out;
    const std::atomic<bool>& Stop;
    long long ChangeCount = 0;
    int NotChanged = 0;
    bool SectionCounted = false; // the open section has its count line
    bool StoppedRun = false;
    bool OutputFailed = false;
    bool EscapeNames = false;
    std::string Status;
};

// The host of --dry-run: the preview as a unified diff on out, one file
// after the other, each written once the file is done; a file that would be
// refused, and why, on err ("lintrove: PATH: reason"). A file is named by
// its path relative to the current folder when it lies below it, so that
// "patch -p1" run there applies the diff.
class TConsolePreviewHost : public TQuietReplaceHost {
public:
    TConsolePreviewHost(std::FILE* out, std::FILE* err, std::string currentFolder);

    long long Changes() const { return ChangeCount; }
    int FilesRefused() const { return Refused; }
    bool WriteFailed() const { return OutputFailed; }

    void WriteFileHeader(const TFileData& file) override;
    void WriteMessageLine(const std::string& text) override;
    void WriteFileFooter(const std::string& message) override;
    void PreviewPiece(const TPreviewPiece& piece) override;

private:
    std::FILE* Out;
    std::FILE* Err;
    std::string Current;
    std::string Shown;
    std::unique_ptr<TUnifiedDiff> Diff;
    std::vector<std::string> Messages;
    bool Counted = false;
    long long ChangeCount = 0;
    int Refused = 0;
    bool OutputFailed = false;
};

// The host of --undo: the report as the replace's, on out.
class TConsoleUndoHost : public TQuietReplaceHost {
public:
    explicit TConsoleUndoHost(std::FILE* out) : Out(out) {}
    bool WriteFailed() const { return OutputFailed; }

    void WriteFileHeader(const TFileData& file) override;
    void WriteMessageLine(const std::string& text) override;
    void WriteFileFooter(const std::string& message) override;
    void EndDocument() override;
    TConfirmAnswer ConfirmReplace(const std::string&, int64_t, const std::string&,
                                  const std::string&) override {
        return TConfirmAnswer::CancelAll;
    }

private:
    std::FILE* Out;
    bool OutputFailed = false;
};

} // namespace lintrove
