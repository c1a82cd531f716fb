// ConsoleOutput.h - TConsoleOutput, the rows of the console twin on
// standard output.
//
// A row is written the moment the search lists its file. The lines of
// --lines are written as the search hands them over (TRecordSink), each
// matching line with the lines of context around it, so nothing of a file
// is kept but the context lines before the next match. --list and --csv
// take their texts from the results list's row texts, the CSV line from the
// export's own writer. Output is fully buffered unless it goes to a
// terminal; a write error is remembered and reported once at the end.
//
// Paths and names keep their bytes, except that on a terminal their control
// bytes are written escaped (EscapedName), so a name cannot drive the
// terminal. With NUL ends, every path of --list, --files, --count and
// --lines ends with a NUL byte instead of the separator after it, so any
// name (a newline, a tab or a colon in it) can be taken apart again. The CSV
// rows are the export's own, which keeps spreadsheets from running a cell.
#pragma once

#include "cli/ConsoleOptions.h"
#include "engine/RecordSink.h"
#include "model/FileData.h"
#include "model/Shell.h"
#include "output/MatchWindow.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace lintrove {

// The path the console shows for a file: its full path, or for an archive
// member the archive's path, a "/" and the member's name.
std::string ShownPath(const TFileData& record);

// name for a terminal: a backslash as "\\", the control bytes 1..31 and 127
// as "\a", "\b", "\t", "\n", "\v", "\f", "\r" or a backslash and three
// octal digits, and likewise each byte of a C1 control (128..159, alone or
// as the two bytes of its UTF-8 form). Every other byte is kept.
std::string EscapedName(std::string_view name);

// A CSV cell that begins with "=", "+", "-" or "@" gets a leading "'", so a
// spreadsheet shows it as text instead of running it as a formula.

class TConsoleOutput : public TRecordSink {
public:
    // out is usually stdout; shell gives the Type column (may be null).
    TConsoleOutput(std::FILE* out, TOutputMode mode, int context, TShell* shell);

    // What comes before the first row (the CSV header).
    void Begin();
    // One listed file, in the order the search lists them.
    void WriteRow(TFileData& record);
    // Standard output is the regular file out: a file of the search that is
    // that file is refused for --lines (its lines would grow as they are
    // read).
    void SetOutputFile(const struct stat& out);
    // Every path ends with a NUL instead of its separator (--null).
    void SetNulAfterPaths(bool on) { NulAfterPaths = on; }
    // Names and paths are written through EscapedName (a terminal).
    void SetEscapeNames(bool on) { EscapeNames = on; }
    // Whether a row shows the file's matches (--lines), not only their number.
    bool NeedsRecords() const { return Mode == TOutputMode::Lines; }
    // The taker of the files' lines for --lines; null in the other modes.
    TRecordSink* LineSink() { return Mode == TOutputMode::Lines ? this : nullptr; }

    // --lines: each matching line and the lines of context around it.
    bool Refuses(const TFileData& file) const override;
    // Only with context: the lines before a match.
    bool WantsLinesWithoutRecords() const override { return Context > 0; }
    void BeginFile(const TFileData& file) override;
    bool FileLine(const TFileData& file, std::string_view line, int64_t lineNumber,
                  std::span<const TMatch> records) override;
    void EndFile(const TFileData&) override {}
    // Flushes; false when anything could not be written.
    bool Finish();

private:
    void Put(std::string_view text);
    // One line of --lines: ':' after the path and number of a matching
    // line, '-' for a line of context.
    void WriteLine(int64_t lineNumber, std::string_view text, char mark);
    // A path or name as written: escaped for a terminal or as it is.
    std::string Shown(const std::string& text) const {
        return EscapeNames ? EscapedName(text) : text;
    }

    std::FILE* Out;
    TOutputMode Mode;
    int Context; // lines around each match for --lines, 0 or more
    TShell* Shell;
    bool NulAfterPaths = false;
    bool EscapeNames = false;
    bool RowsWritten = false; // --lines with context: a "--" goes between files
    std::string Line;         // the row being formed, reused
    // --lines, for the file whose lines come: its path as shown, the last
    // line written (0: none yet), the context lines still to write after
    // the last match, and the last lines read that were not written (at
    // most Context), to go before the next match.
    std::string Path;
    int64_t LastWritten = 0;
    int64_t AfterLeft = 0;
    TLinesBefore Before;
    bool OutputIsFile = false;
    dev_t OutputDevice = 0;
    ino_t OutputInode = 0;
};

} // namespace lintrove
