// ConsoleOutput.cpp - the rows of --list, --files, --count and --lines.
#include "ConsoleOutput.h"

#include "Export.h"
#include "MatchWindow.h"
#include "OpenFile.h"
#include "RowTexts.h"

namespace lintrove {

std::string ShownPath(const TFileData& record) {
    // A member's extracted copy is gone once its archive is done; the
    // archive's path names it for the user.
    return record.InZip ? record.ZipName + "/" + record.FileName : record.FullPath;
}

TConsoleOutput::TConsoleOutput(std::FILE* out, TOutputMode mode, int context, TShell* shell)
    : Out(out), Mode(mode), Context(context < 0 ? 0 : context), Shell(shell) {}

void TConsoleOutput::Put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), Out);
}

void TConsoleOutput::Begin() {
    // An empty list still exports its header line.
    if (Mode == TOutputMode::Csv) {
        Put(CsvHeader);
        Put("\r\n");
    }
}

void TConsoleOutput::WriteRow(TFileData& record) {
    Line.clear();
    // The type text is asked for only for listed files, as the window does.
    if ((Mode == TOutputMode::List || Mode == TOutputMode::Csv) && Shell && record.TypeName.empty())
        record.SetShellInfo(*Shell);
    switch (Mode) {
    case TOutputMode::List: {
        const TRowTexts row = RowTexts(record);
        Line = row.Name;
        for (const std::string* text :
             {&row.TextOrBinary, &row.Type, &row.Folder, &row.Matches, &row.Size, &row.DateTime}) {
            Line += '\t';
            Line += *text;
        }
        Line += '\n';
        break;
    }
    case TOutputMode::Csv:
        Line = CsvLine(RowTexts(record));
        Line += "\r\n";
        break;
    case TOutputMode::Files:
        Line = ShownPath(record);
        Line += '\n';
        break;
    case TOutputMode::Count:
        Line = ShownPath(record);
        Line += ':';
        Line += std::to_string(record.Matches.Count());
        Line += '\n';
        break;
    case TOutputMode::Lines:
        WriteLines(record);
        return;
    default:
        return;
    }
    Put(Line);
}

void TConsoleOutput::WriteLines(const TFileData& record) {
    // The file is read again by the same reader the search used, so line
    // numbers and texts are the ones the records were made from.
    const TMatchList& matches = record.Matches;
    const std::string path = ShownPath(record);
    TOpenFile file(record.FullPath, record.EndsWithLineFeed, record.FileClass);
    std::string_view text;
    int32_t n = 0;
    int32_t lastWritten = 0;
    int k = 0;
    while (file.ReadLine(text) != TOpenFile::EndOfFile) {
        ++n;
        const TLineChoice choice = ChooseMatchLine(n, matches, k, Context);
        if (choice.Write) {
            // Groups of lines that do not touch are parted by "--", as
            // context output usually is.
            if (Context > 0 && RowsWritten && (lastWritten == 0 || lastWritten + 1 != n))
                Put("--\n");
            const bool isMatch =
                choice.MatchIndex < matches.Count() && matches[choice.MatchIndex].LineNumber == n;
            const char mark = isMatch ? ':' : '-';
            Line = path;
            Line += mark;
            Line += std::to_string(n);
            Line += mark;
            Line += text;
            Line += '\n';
            Put(Line);
            lastWritten = n;
            RowsWritten = true;
        }
        if (choice.Stop) break;
    }
}

bool TConsoleOutput::Finish() {
    return std::fflush(Out) == 0 && !std::ferror(Out);
}

} // namespace lintrove
