// ConsoleOutput.cpp - the rows of --list, --files, --count and --lines.
#include "cli/ConsoleOutput.h"

#include "output/Export.h"
#include "output/RowTexts.h"

#include <utility>

namespace lintrove {

std::string ShownPath(const TFileData& record) {
    // A member's extracted copy is gone once its archive is done; the
    // archive's path names it for the user.
    return record.InZip ? record.ZipName + "/" + record.FileName : record.FullPath;
}

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at text[i], or 0 when none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
    return length;
}

void PutOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

} // namespace

std::string EscapedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceAt(name, i);
            // U+0080..U+009F are C1 controls in their UTF-8 form as well.
            const bool c1 = length == 2
                                ? c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0
                                : length == 0 && c < 0xA0;
            const std::size_t take = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < take; ++k) {
                if (c1)
                    PutOctal(out, static_cast<unsigned char>(name[i + k]));
                else
                    out += name[i + k];
            }
            i += take;
            continue;
        }
        ++i;
        if (c >= 0x20 && c != 0x7F && c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        static constexpr char Letters[] = "abtnvfr"; // bytes 7..13
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 7 && c <= 13) {
            out += '\\';
            out += Letters[c - 7];
        } else {
            PutOctal(out, c);
        }
    }
    return out;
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
        // The name and the folder are the row's paths: with NUL ends each
        // ends with a NUL instead of the tab after it.
        const TRowTexts row = RowTexts(record);
        const char afterPath = NulAfterPaths ? '\0' : '\t';
        Line = Shown(row.Name);
        Line += afterPath;
        Line += row.TextOrBinary;
        Line += '\t';
        Line += row.Type;
        Line += '\t';
        Line += Shown(row.Folder);
        Line += afterPath;
        Line += row.Matches;
        Line += '\t';
        Line += row.Size;
        Line += '\t';
        Line += row.DateTime;
        Line += '\n';
        break;
    }
    case TOutputMode::Csv: {
        Line = CsvLine(RowTexts(record));
        Line += "\r\n";
        break;
    }
    case TOutputMode::Files:
        Line = Shown(ShownPath(record));
        Line += NulAfterPaths ? '\0' : '\n';
        break;
    case TOutputMode::Count:
        Line = Shown(ShownPath(record));
        Line += NulAfterPaths ? '\0' : ':';
        Line += std::to_string(record.Matches.Count());
        Line += '\n';
        break;
    case TOutputMode::Lines:
        // Its lines were written as the search handed them over.
        return;
    default:
        return;
    }
    Put(Line);
}

void TConsoleOutput::SetOutputFile(const struct stat& out) {
    OutputIsFile = true;
    OutputDevice = out.st_dev;
    OutputInode = out.st_ino;
}

bool TConsoleOutput::Refuses(const TFileData& file) const {
    struct stat st {};
    return OutputIsFile && !file.InZip && ::stat(file.FullPath.c_str(), &st) == 0 &&
           st.st_dev == OutputDevice && st.st_ino == OutputInode;
}

void TConsoleOutput::BeginFile(const TFileData& file) {
    Path = Shown(ShownPath(file));
    LastWritten = 0;
    AfterLeft = 0;
    Before.Reset(static_cast<std::size_t>(Context));
}

bool TConsoleOutput::FileLine(const TFileData&, std::string_view line, int64_t lineNumber,
                              std::span<const TMatch> records) {
    if (!records.empty()) {
        // The lines before it that were not written: they follow each
        // other up to this one.
        Before.Take(
            [this](int64_t number, std::string_view text) { WriteLine(number, text, '-'); });
        WriteLine(lineNumber, line, ':');
        AfterLeft = Context;
        return AfterLeft > 0;
    }
    if (AfterLeft > 0) {
        WriteLine(lineNumber, line, '-');
        return --AfterLeft > 0;
    }
    Before.Push(line, lineNumber);
    return false;
}

void TConsoleOutput::WriteLine(int64_t lineNumber, std::string_view text, char mark) {
    // Groups of lines that do not touch are parted by "--", as context
    // output usually is.
    if (Context > 0 && RowsWritten && (LastWritten == 0 || LastWritten + 1 != lineNumber))
        Put("--\n");
    Line = Path;
    Line += NulAfterPaths ? '\0' : mark;
    Line += std::to_string(lineNumber);
    Line += mark;
    Line += text;
    Line += '\n';
    Put(Line);
    LastWritten = lineNumber;
    RowsWritten = true;
}

bool TConsoleOutput::Finish() {
    return std::fflush(Out) == 0 && !std::ferror(Out);
}

} // namespace lintrove
