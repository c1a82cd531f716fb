// Export.cpp - the Save As writers and the lines of the printed list.
#include "output/Export.h"

#include "platform/Ascii.h"
#include "platform/persistence/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintrove {

namespace {

// Turns result rows and viewer text into the bytes of saved files and the lines of a printed list.
// SaveKindOf and WithDefaultExtension deal with the file name; CsvText and PlainTextExport build
// their whole output in memory, and SaveCsv and SavePlainText pass it to WriteWholeFile. For
// printing, PrintedListLines formats each row through PrintedListRow, which cuts and pads the
// cells. The functions keep no state between calls, and rows stay in the order given.
constexpr char LineEnd[] = "\r\n";

// The extension of the last part of a path, its dot included; empty when
// that part has no dot.
std::string ExtensionOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/c" has its dot at 2 and its last part
    // at 5, so there is no extension.
    if (dot == std::string::npos || dot < start) return {};
    return fileName.substr(dot);
}

// "%-<width>s" and "%<width>s" of printf, for texts of any length.
std::string PadRight(std::string_view text, std::size_t width) {
    std::string out(text);
    // Longer text is kept whole, so an oversized cell pushes the later columns to the right.
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}
std::string PadLeft(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

bool IsContinuationByte(char c) {
    // UTF-8 continuation bytes have the bit form 10xxxxxx, so only the top two bits are compared.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

TSaveKind SaveKindOf(const std::string& fileName) {
    // Upper case makes ".csv" and ".CSV" equal. The comparison covers the whole extension, so
    // ".html" gives Nothing.
    const std::string ext = UpperAscii(ExtensionOf(fileName));
    if (ext == ".PAR") return TSaveKind::Parameters;
    if (ext == ".CSV") return TSaveKind::FileList;
    if (ext == ".HTM") return TSaveKind::Html;
    if (ext == ".TXT") return TSaveKind::PlainText;
    return TSaveKind::Nothing;
}

std::string WithDefaultExtension(const std::string& name, int typeIndex) {
    constexpr int typeCount = static_cast<int>(std::size(SaveFileTypes));
    if (typeIndex < 0 || typeIndex >= typeCount || name.empty()) return name;
    const std::size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name ending in a slash has no last part to extend. A lone trailing dot, as in "report.",
    // also counts as an extension.
    if (last.empty() || last.find('.') != std::string::npos) return name;
    return name + SaveFileTypes[typeIndex].Extension;
}

std::string CsvQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvSafeCell(std::string text) {
    // Only the first byte decides: "-x.txt" becomes "'-x.txt", while "a-x.txt" stays as it is.
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        text.insert(text.begin(), '\'');
    return text;
}

std::string CsvLine(const TRowTexts& row) {
    std::string line;
    // CsvSafeCell has to run before CsvQuoted, because afterwards the first character would be the
    // double quote.
    line += CsvQuoted(CsvSafeCell(row.Name));
    line += ',';
    line += CsvQuoted(row.TextOrBinary);
    line += ',';
    line += CsvQuoted(CsvSafeCell(row.Type));
    line += ',';
    line += CsvQuoted(CsvSafeCell(row.Folder));
    line += ',';
    // Matches and Size are written without quotes, so neither may hold a comma, a quote or a line
    // break.
    line += row.Matches;
    line += ',';
    line += row.Size;
    line += ',';
    line += CsvQuoted(row.DateTime);
    return line;
}

std::string CsvText(const std::vector<TRowTexts>& rows) {
    std::string text = CsvHeader;
    text += LineEnd;
    for (const TRowTexts& row : rows) {
        text += CsvLine(row);
        text += LineEnd;
    }
    return text;
}

bool WriteCsv(std::ostream& out, const std::vector<TRowTexts>& rows) {
    const std::string text = CsvText(rows);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing first lets the returned stream state include a failure that shows only when
    // buffered bytes go out.
    out.flush();
    return static_cast<bool>(out);
}

bool SaveCsv(const std::string& path, const std::vector<TRowTexts>& rows) {
    return WriteWholeFile(path, CsvText(rows));
}

std::string PlainTextExport(std::string_view viewerText) {
    // U+2028 and U+2029 in UTF-8.
    constexpr std::string_view lineSeparator = "\xE2\x80\xA8";
    constexpr std::string_view paragraphSeparator = "\xE2\x80\xA9";
    std::string out;
    out.reserve(viewerText.size() + viewerText.size() / 32 + 2);
    for (std::size_t i = 0; i < viewerText.size(); ++i) {
        const char c = viewerText[i];
        if (c == '\n') {
            // Looks at the output already written, so an existing CR LF does not gain a second CR.
            if (out.empty() || out.back() != '\r') out += '\r';
            out += '\n';
        } else if (c == '\xE2' && (viewerText.substr(i, 3) == lineSeparator ||
                                   viewerText.substr(i, 3) == paragraphSeparator)) {
            out += LineEnd;
            // The separators take three bytes; the loop's own step passes the third. A sequence
            // cut off at the end of the text matches neither and is copied byte by byte.
            i += 2;
        } else {
            out += c;
        }
    }
    // Added even when the text already ends in a line break; empty text gives just one CR LF.
    out += LineEnd;
    return out;
}

bool SavePlainText(const std::string& path, std::string_view viewerText) {
    return WriteWholeFile(path, PlainTextExport(viewerText));
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    // A new file is written beside the old one and renamed over it only when
    // complete, so a full disk never leaves an earlier export cut short; a
    // FIFO, a folder or a device is refused, never opened.
    return ReplaceFileAtomically(path, std::string(bytes));
}

std::string TruncateWithEllipsis(std::string_view text, std::size_t n) {
    if (text.size() <= n) return std::string(text);
    if (n < 3) return std::string(n, '.');
    std::size_t keep = n - 3;
    // Drop a UTF-8 sequence that the cut would split: back off over its
    // continuation bytes and its lead byte.
    if (keep < text.size() && IsContinuationByte(text[keep])) {
        // With n = 8, "abcdéfgh" has 9 bytes and keep starts at 5, the second byte of "é". Backing
        // off to 4 drops the whole letter and gives "abcd...", 7 bytes.
        while (keep > 0 && IsContinuationByte(text[keep]))
            --keep;
    }
    std::string out(text.substr(0, keep));
    out += "...";
    return out;
}

std::string PrintedListRow(const TRowTexts& row) {
    std::string line;
    // Padding follows cutting, since a cut inside a UTF-8 sequence can leave fewer bytes than the
    // column needs. When no uncut cell exceeds its width, the row has 130 bytes.
    line += PadRight(TruncateWithEllipsis(row.Name, PrintedNameWidth), PrintedNameWidth);
    line += ' ';
    line += PadRight(row.TextOrBinary, 1);
    line += ' ';
    line += PadRight(TruncateWithEllipsis(row.Type, PrintedTypeWidth), PrintedTypeWidth);
    line += ' ';
    line += PadRight(TruncateWithEllipsis(row.Folder, PrintedFolderWidth), PrintedFolderWidth);
    line += ' ';
    line += PadLeft(row.Matches, 10);
    line += ' ';
    line += PadLeft(row.Size, 9);
    line += "   ";
    line += PadRight(row.DateTime, 17);
    return line;
}

std::vector<std::string> PrintedListLines(const std::string& details,
                                          const std::vector<TRowTexts>& rows) {
    std::vector<std::string> lines;
    // Four heading lines, the rows and one blank per full group: 12 rows need 4 + 12 + 2 = 18
    // lines.
    lines.reserve(4 + rows.size() + rows.size() / PrintedRowsPerGroup);
    lines.emplace_back(PrintedListTitle);
    lines.emplace_back(" ");
    lines.push_back(details);
    lines.emplace_back(" ");
    int rowNumber = 0;
    for (const TRowTexts& row : rows) {
        lines.push_back(PrintedListRow(row));
        // A full last group gets its blank too, so a list of 10 rows ends with a blank line.
        if (++rowNumber % PrintedRowsPerGroup == 0) lines.emplace_back(" ");
    }
    return lines;
}

} // namespace lintrove
