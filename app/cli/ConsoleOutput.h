// ConsoleOutput.h - TConsoleOutput, the rows of the console twin on
// standard output.
//
// A row is written the moment the search lists its file, while the file (or
// an archive member's extracted copy) is still there to be read again for
// --lines. --list and --csv take their texts from the results list's row
// texts, the CSV line from the export's own writer. Output is fully buffered unless it goes to a
// terminal; a write error is remembered and reported once at the end.
#pragma once

#include "ConsoleOptions.h"
#include "FileData.h"
#include "Shell.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace lintrove {

// The path the console shows for a file: its full path, or for an archive
// member the archive's path, a "/" and the member's name.
std::string ShownPath(const TFileData& record);

class TConsoleOutput {
public:
    // out is usually stdout; shell gives the Type column (may be null).
    TConsoleOutput(std::FILE* out, TOutputMode mode, int context, TShell* shell);

    // What comes before the first row (the CSV header).
    void Begin();
    // One listed file, in the order the search lists them.
    void WriteRow(TFileData& record);
    // Whether a row shows the file's matches (--lines), not only their number.
    bool NeedsRecords() const { return Mode == TOutputMode::Lines; }
    // Flushes; false when anything could not be written.
    bool Finish();

private:
    void Put(std::string_view text);
    void WriteLines(const TFileData& record);

    std::FILE* Out;
    TOutputMode Mode;
    int Context; // lines around each match for --lines, 0 or more
    TShell* Shell;
    bool RowsWritten = false; // --lines with context: a "--" goes between files
    std::string Line;         // the row being formed, reused
};

} // namespace lintrove
