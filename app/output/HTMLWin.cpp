// HTMLWin.cpp - the results document: head, title block and toggle row, file
// sections, messages and end; the line choice of RenderFileLines.
#include "output/HTMLWin.h"

#include "platform/persistence/AtomicFile.h"

#include "output/DocumentLinks.h"
#include "output/MatchWindow.h"
#include "platform/files/FileIO.h"
#include "platform/files/Paths.h"
#include "platform/files/TempFolder.h"
#include "text/OpenFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LINTROVE_PRODUCT_VERSION
#define LINTROVE_PRODUCT_VERSION "2.3"
#endif

namespace lintrove {
namespace {

constexpr std::string_view DocumentPrefix = "~lt";
constexpr std::string_view DocumentSuffix = ".htm";
constexpr std::string_view BodySuffix = ".body";
constexpr std::string_view StyleSheetName = "style.css";
constexpr std::string_view DocumentTitle = "Lintrove " LINTROVE_PRODUCT_VERSION " Output";

constexpr std::string_view MatchStart = "<FONT class=match>";
constexpr std::string_view MatchEnd = "</FONT>";
constexpr std::string_view NumberStart = "<FONT class=number>";
constexpr std::string_view NumberEnd = "</FONT>";
// A file's lines stand in a preformatted block in both fonts, so leading
// blanks and runs of blanks show as they are in the file: "<pre>" alone is
// the fixed font without wrapping; class text gives the body's font, class
// wrap lets long lines wrap at the pane's width (style.css).
constexpr std::string_view FixedFontStart = "<pre>";
constexpr std::string_view FixedFontWrapStart = "<pre class=wrap>";
constexpr std::string_view TextStart = "<pre class=text>";
constexpr std::string_view TextWrapStart = "<pre class=\"text wrap\">";
constexpr std::string_view LinesEnd = "</pre>";
constexpr std::string_view LineEnd = "<br>";
// A check mark that every font fallback of the viewer and of browsers has.
constexpr std::string_view TickMark = "&#10003;";
// The line writer takes NUL-terminated texts; a NUL would cut the line.
constexpr std::string_view NulReplacement = "&#65533;";

constexpr std::string_view ZipErrorText1 =
    "  An error occured when extracting this file from the ZIP archive. ";
constexpr std::string_view ZipErrorText2 =
    "  It could be because it is in a folder within the ZIP. Lintrove cannot currently "
    "extract from ZIPs with folders.";
constexpr std::string_view ChangedText =
    "  This file has been changed or deleted since it was searched, so it cannot be displayed.";
constexpr std::string_view AbortedText = "** File loading aborted by user ** ";

// Tab stops are every 8 columns, counted from the first character of the
// line's text (the line number before it does not shift them).
constexpr int TabWidth = 8;

constexpr int ProgressEveryLines = 100;
constexpr int64_t ProgressUnit = 1000;
constexpr int MaxMatchWindowLink = 5;

std::string Tick(bool on) {
    return on ? std::string(TickMark) : std::string();
}

// The characters of text from 1-based position start, at most count of them;
// positions outside the text give what lies inside it.
std::string_view Copy(std::string_view text, int64_t start, int64_t count) {
    if (start < 1) {
        count += start - 1;
        start = 1;
    }
    if (count <= 0 || start > static_cast<int64_t>(text.size())) return {};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

// A line is shown as UTF-8 when it is valid UTF-8, and byte by byte
// otherwise (the viewer decodes each document line so).
bool IsUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else
            return false;
        if (i + length > n) return false;
        for (std::size_t j = 1; j < length; ++j) {
            const unsigned char d = p[i + j];
            if (d < (j == 1 ? low : 0x80) || d > (j == 1 ? high : 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

// Writes pieces of one line escaped, with every tab replaced by the blanks
// up to the next tab stop, and a carriage return inside the line by one
// blank (in a preformatted block browsers would break the line there and
// the viewer would drop it). Columns count characters of the line as shown:
// code points of a UTF-8 line, bytes of any other line. The pieces may come
// in any order; each one's first column is that of its place in the line.
class TLineText {
public:
    explicit TLineText(std::string_view line)
        : Line(line), HasBlanks(line.find_first_of(Replaced) != std::string_view::npos),
          Utf8(HasBlanks && IsUtf8(line)) {}

    // The characters of the line from 1-based position start, at most count.
    std::string Piece(int64_t start, int64_t count) {
        const std::string_view piece = Copy(Line, start, count);
        if (!HasBlanks || piece.find_first_of(Replaced) == std::string_view::npos)
            return THTMLWin::EscapeHtml(piece);
        const auto offset = static_cast<std::size_t>(piece.data() - Line.data());
        int64_t column = ColumnAt(offset);
        std::string out;
        out.reserve(piece.size() + 4 * TabWidth);
        std::size_t run = 0; // start of the text since the last replaced character
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char ch = piece[i];
            if (ch != '\t' && ch != '\r') {
                if (Counts(ch)) ++column;
                continue;
            }
            out += THTMLWin::EscapeHtml(piece.substr(run, i - run));
            const int64_t blanks = ch == '\t' ? TabWidth - column % TabWidth : 1;
            out.append(static_cast<std::size_t>(blanks), ' ');
            column += blanks;
            run = i + 1;
        }
        out += THTMLWin::EscapeHtml(piece.substr(run));
        return out;
    }

private:
    bool Counts(char ch) const { return !Utf8 || (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }
    // The column of the byte at offset; pieces mostly come in line order, so
    // the scan goes on from the last place asked for.
    int64_t ColumnAt(std::size_t offset) {
        if (offset < ScannedTo) {
            ScannedTo = 0;
            ScannedColumn = 0;
        }
        for (; ScannedTo < offset; ++ScannedTo) {
            const char ch = Line[ScannedTo];
            if (ch == '\t')
                ScannedColumn += TabWidth - ScannedColumn % TabWidth;
            else if (Counts(ch))
                ++ScannedColumn;
        }
        return ScannedColumn;
    }

    static constexpr std::string_view Replaced = "\t\r";

    std::string_view Line;
    bool HasBlanks;
    bool Utf8;
    std::size_t ScannedTo = 0;
    int64_t ScannedColumn = 0;
};

// The link that opens the file at a match, around the match's shown text.
std::string MatchLink(const std::string& path, int64_t lineNumber, const TMatch& match,
                      const std::string& shown) {
    std::string link = "<a href=\"";
    link += OpenFileLink(path, lineNumber, match.StartPos);
    link += "\">";
    link += MatchStart;
    link += shown;
    link += MatchEnd;
    link += "</a>";
    return link;
}

// Turns the busy cursor on for as long as it lives.
class TBusyCursor {
public:
    explicit TBusyCursor(TViewHost* host) : Host(host) {
        if (Host) Host->SetBusyCursor(true);
    }
    ~TBusyCursor() {
        if (Host) Host->SetBusyCursor(false);
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TViewHost* Host;
};

} // namespace

// The lines of a document written to a descriptor exactly as the document
// file writes them: every LF inside a line as CR LF, and CR LF after the
// line. Buffered; the first failed write is remembered and the rest is
// dropped.
class TDocumentLines {
public:
    // owned: the descriptor is closed with this object.
    TDocumentLines(int fd, bool owned) : Fd(fd), Owned(owned) { Buffer.reserve(BufferSize); }
    ~TDocumentLines() { Close(); }
    TDocumentLines(const TDocumentLines&) = delete;
    TDocumentLines& operator=(const TDocumentLines&) = delete;

    bool WriteLine(std::string_view text) {
        for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
            Append(text.substr(0, lf));
            Append("\r\n");
            text.remove_prefix(lf + 1);
        }
        Append(text);
        Append("\r\n");
        return !Failed;
    }
    // Bytes written so far, the buffered ones included.
    int64_t Position() const { return Flushed + static_cast<int64_t>(Buffer.size()); }
    // Drops every byte after position (at most Position()).
    bool RollBack(int64_t position) {
        if (Failed) return false;
        if (position >= Flushed) {
            Buffer.resize(static_cast<std::size_t>(position - Flushed));
            return true;
        }
        Buffer.clear();
        if (::ftruncate(Fd, position) != 0 || ::lseek(Fd, position, SEEK_SET) != position)
            Failed = true;
        else
            Flushed = position;
        return !Failed;
    }
    // Appends everything that can be read from in.
    bool CopyFrom(int in) {
        if (!Flush()) return false;
        std::vector<char> block(CopyBlock);
        for (;;) {
            const ssize_t n = ::read(in, block.data(), block.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            if (!WriteAll(Fd, block.data(), static_cast<std::size_t>(n))) {
                Failed = true;
                return false;
            }
            Flushed += n;
        }
    }
    bool Flush() {
        if (Failed) return false;
        if (!Buffer.empty()) {
            if (!WriteAll(Fd, Buffer.data(), Buffer.size())) Failed = true;
            Flushed += static_cast<int64_t>(Buffer.size());
            Buffer.clear();
        }
        return !Failed;
    }
    // Flushes, and closes an owned descriptor; false when anything was lost.
    bool Close() {
        if (Fd < 0) return !Failed;
        bool ok = Flush();
        if (Owned && ::close(Fd) != 0) ok = false;
        Fd = -1;
        return ok;
    }

private:
    static constexpr std::size_t BufferSize = 1 << 16;
    static constexpr std::size_t CopyBlock = 1 << 20;

    void Append(std::string_view piece) {
        if (Failed) return;
        Buffer.append(piece);
        if (Buffer.size() >= BufferSize) Flush();
    }

    int Fd;
    bool Owned;
    bool Failed = false;
    int64_t Flushed = 0; // bytes written to the descriptor
    std::string Buffer;
};

THTMLWin::THTMLWin(THTMLViewer* viewer, TViewHost* host) : Viewer(viewer), Host(host) {
    LoadSettings();
}

THTMLWin::~THTMLWin() {
    CloseOutFile();
    Body.reset();
    if (!DocFileName.empty()) ::unlink(DocFileName.c_str());
    if (!BodyName.empty()) ::unlink(BodyName.c_str());
    SaveSettings();
}

void THTMLWin::CloseOutFile() {
    if (!OutFile) return;
    if (!OutFile->Close()) Complete = false;
    OutFile.reset();
}

void THTMLWin::ClearView() {
    BeginDocument();
    EndDocument();
}

void THTMLWin::BeginDocument() {
    CloseOutFile();
    Body.reset();
    // One name per window, kept for the window's life: it is reserved in the
    // private folder (so no other window or process takes it), and every new
    // document of the window overwrites the last one.
    if (!DocFileName.empty())
        ::unlink(DocFileName.c_str());
    else
        DocFileName = UniqueTempFile(std::string(DocumentPrefix), std::string(DocumentSuffix));
    CharsWritten = 0;
    LinesOpen = false;
    OutFile = std::make_unique<TOpenFile>(DocFileName);
    Complete = !DocFileName.empty() && OutFile->IsOpen();
    WriteHead();
}

void THTMLWin::WriteHead() {
    const std::string folder = Host ? Host->ProgramFolder() : ExecutableFolder();
    std::string head = "<HTML><HEAD><TITLE>";
    head += DocumentTitle;
    head += "</TITLE><link rel=\"stylesheet\" type=\"text/css\" href=\"";
    head += EncodeLinkPath(JoinPath(folder, std::string(StyleSheetName)));
    head += "\"></HEAD><BODY>";
    WriteText(head);
}

bool THTMLWin::BeginBody() {
    CloseOutFile();
    Body.reset();
    if (!BodyName.empty()) ::unlink(BodyName.c_str());
    BodyName = UniqueTempFile(std::string(DocumentPrefix), std::string(BodySuffix));
    CharsWritten = 0;
    LinesOpen = false;
    AnchorLines = false;
    Complete = false;
    if (BodyName.empty()) return false;
    const int fd = ::open(BodyName.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    Body = std::make_unique<TDocumentLines>(fd, true);
    Complete = true;
    return true;
}

THTMLWin::TBodyMark THTMLWin::BodyMark() const {
    return {Body ? Body->Position() : 0, CharsWritten};
}

void THTMLWin::RollBackBody(const TBodyMark& mark) {
    if (!Body) return;
    if (!Body->RollBack(mark.Bytes)) Complete = false;
    CharsWritten = mark.Chars;
    LinesOpen = false;
}

void THTMLWin::EndBody() {
    if (!Body) return;
    if (!Body->Close()) Complete = false;
    Body.reset();
}

bool THTMLWin::SaveBodyDocument(const std::string& destination, const std::string& title,
                                const std::string& subtitle) {
    if (Body || OutFile || BodyName.empty() || !Complete) return false;
    const int in = ::open(BodyName.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool ok = ReplaceFileAtomically(destination, [&](int out) {
        // The writers write to the destination while it is formed.
        Body = std::make_unique<TDocumentLines>(out, false);
        WriteHead();
        WriteTitle(title, subtitle);
        const bool copied = Body->CopyFrom(in);
        WriteText("</BODY></HTML>");
        const bool written = Body->Close() && copied;
        Body.reset();
        return written;
    });
    Body.reset();
    ::close(in);
    return ok;
}

void THTMLWin::WriteText(std::string_view text) {
    std::string replaced;
    if (text.find('\0') != std::string_view::npos) {
        replaced.reserve(text.size() + 16);
        for (const char ch : text) {
            if (ch == '\0')
                replaced += NulReplacement;
            else
                replaced += ch;
        }
        text = replaced;
    }
    CharsWritten += static_cast<int64_t>(text.size());
    if (Body) {
        if (!Body->WriteLine(text)) Complete = false;
    } else if (OutFile && !OutFile->WriteLine(text)) {
        Complete = false;
    }
}

std::string THTMLWin::EscapeHtml(std::string_view text) {
    if (text.find_first_of("<>&\"") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4 + 8);
    for (const char ch : text) {
        switch (ch) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
            break;
        }
    }
    return out;
}

void THTMLWin::WriteTitle(const std::string& title, const std::string& subtitle) {
    AnchorLines = subtitle.empty();
    if (!Title) return;
    if (Fancy) {
        WriteText("<TABLE BORDER=0 cellspacing=0 cellpadding=3 WIDTH=100%>");
        WriteText("<TR><TD class=header>" + EscapeHtml(title) + "</td></tr>");
        WriteText("<TR><TD class=subheader>" + EscapeHtml(subtitle) + "</td></tr>");
        WriteText("</table><br>");
        WriteToggleMenu();
        WriteText("<br>&nbsp;<br>");
    } else {
        WriteText("<b>" + EscapeHtml(title) + "<br>" + EscapeHtml(subtitle) + "</b><br><br>");
        WriteToggleMenu();
        WriteText("<br><hr><br>");
    }
}

void THTMLWin::WriteToggleMenu() {
    const std::string a = "<a href=";
    WriteText(a + std::string(LinkTogglePlain) + ">" + (Fancy ? "Plain" : "Fancy") + "</a> | ");
    WriteText(a + std::string(LinkToggleFileContents) + ">File contents</a> " +
              Tick(ShowFileContents));
    if (!ShowFileContents) return;
    WriteText(" | " + a + std::string(LinkToggleFilenames) + ">File names</a> " + Tick(Filenames) +
              " | ");
    WriteText(a + std::string(LinkToggleLineNumbers) + ">Line numbers</a> " + Tick(LineNumbers) +
              " | ");
    WriteText(a + std::string(LinkToggleMatchesOnly) + ">Whole line</a> " + Tick(!ShowMatchesOnly) +
              " | ");
    if (Fancy)
        WriteText(a + std::string(LinkToggleWordWrap) + ">Word wrap</a> " + Tick(WordWrap) + " | ");
    WriteText(a + std::string(LinkToggleFixedFont) + ">Fixed Font</a> " + Tick(FixedFont) + " | ");
    WriteText("Match window: +/- ");
    // A match window above 5 (the preferences allow up to 10) ticks no choice.
    const int window = Host ? Host->MatchWindow() : 0;
    for (int n = 0; n < MaxMatchWindowLink; ++n) {
        const std::string digit = std::to_string(n);
        WriteText(a + std::string(LinkSetMatchWindow) + digit + ">" + digit + "</a>" +
                  Tick(window == n) + " | ");
    }
    const std::string last = std::to_string(MaxMatchWindowLink);
    WriteText(a + std::string(LinkSetMatchWindow) + last + ">" + last + "</a>" +
              Tick(window == MaxMatchWindowLink) + " lines");
}

void THTMLWin::WriteFileHeader(const TFileData& file) {
    if (Filenames) {
        const std::string name = file.InZip ? file.ZipName + "/" + file.FileName : file.FullPath;
        if (Fancy) {
            WriteText("<TABLE BORDER=0 cellspacing=0 cellpadding=3 width=100%><TR><TD "
                      "class=fileheader>");
            WriteText(EscapeHtml(name));
            WriteText("</td>");
            WriteText("</table>");
            // A 5000-pixel content table keeps long lines from wrapping.
            WriteText(std::string("<table border=0 cellpadding=3 cellspacing=0 WIDTH=") +
                      (WordWrap ? "100%" : "5000") + "><tr><td>");
        } else {
            WriteText("<b>");
            WriteText(EscapeHtml(name));
            WriteText("</b><br>");
        }
    }
    // Word wrap is a choice of the fancy layout; the plain layout, which has
    // no wide table to hold long lines, wraps them at the pane's width.
    const bool wrap = WordWrap || !Fancy;
    if (FixedFont)
        WriteText(wrap ? FixedFontWrapStart : FixedFontStart);
    else if (ShowFileContents)
        WriteText(wrap ? TextWrapStart : TextStart);
    else
        return;
    LinesOpen = true;
}

void THTMLWin::WriteFileFooter(const std::string& message) {
    // The block the header opened is closed, whatever a toggle changed since.
    if (LinesOpen) WriteText(LinesEnd);
    LinesOpen = false;
    if (!Filenames) return;
    WriteText(EscapeHtml(message));
    if (Fancy)
        WriteText("</TD></TR></TABLE>&nbsp;");
    else if (ShowFileContents)
        WriteText(LineEnd);
}

void THTMLWin::WriteFileLine(std::string_view line, int64_t lineNumber, const std::string& path,
                             int64_t matchIndex, const TMatchList& matches) {
    const int64_t first = matchIndex < 0 ? 0 : matchIndex;
    int64_t last = first;
    while (last < matches.Count() && matches[last].LineNumber == lineNumber)
        ++last;
    WriteFileLine(line, lineNumber, path,
                  first < last ? std::span<const TMatch>(&matches[first],
                                                         static_cast<std::size_t>(last - first))
                               : std::span<const TMatch>());
}

void THTMLWin::WriteFileLine(std::string_view line, int64_t lineNumber, const std::string& path,
                             std::span<const TMatch> lineMatches) {
    if (!ShowFileContents) return;
    const std::string number = FormatLineNumber(lineNumber);
    TLineText shown(line);
    std::string text;
    int64_t pos = 1;
    bool matched = false;
    for (const TMatch& match : lineMatches) {
        if (!ShowMatchesOnly) {
            text += shown.Piece(pos, match.StartPos - pos);
            text +=
                MatchLink(path, lineNumber, match, shown.Piece(match.StartPos, match.MatchLength));
        } else {
            std::string out(NumberStart);
            if (LineNumbers) out += number;
            out += NumberEnd;
            out += ' ';
            out +=
                MatchLink(path, lineNumber, match, shown.Piece(match.StartPos, match.MatchLength));
            out += LineEnd;
            WriteText(out);
        }
        pos = match.EndPos;
        matched = true;
    }
    // Lines without matches produce nothing when only the matches are shown.
    if (ShowMatchesOnly) return;

    text += shown.Piece(pos, static_cast<int64_t>(MaxUnmatchedChars));
    std::string out;
    if (LineNumbers) {
        if (matched) {
            out += NumberStart;
            out += number;
            out += NumberEnd;
        } else {
            out += number;
        }
    }
    out += ' ';
    out += text;
    if (matched && AnchorLines)
        out = "<a class=matchingline name=" + LineAnchorName(lineNumber) + ">" + out + "</a>";
    out += LineEnd;
    WriteText(out);
}

void THTMLWin::WriteSeparator() {
    if (!ShowMatchesOnly && ShowFileContents) WriteText("&nbsp;<br>");
}

void THTMLWin::WriteMessage(const std::string& text) {
    WriteText(EscapeHtml(text));
}

void THTMLWin::WriteMessageLine(const std::string& text) {
    WriteText(EscapeHtml(text) + std::string(LineEnd));
}

void THTMLWin::EndDocument() {
    WriteText("</BODY></HTML>");
    CloseOutFile();
    if (IsTooLarge() || !Viewer) return;
    Viewer->LoadDocument(DocFileName);
    Viewer->ScrollToTop();
}

bool THTMLWin::SaveCopy(const std::string& destination) const {
    if (DocFileName.empty() || OutFile) return false;
    const int in = ::open(DocFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat source {};
    if (::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        ::close(in);
        return false;
    }
    // The copy is written beside the destination and renamed over it only
    // when complete: a full disk never leaves an earlier file cut short, and
    // no half copy is left under a new name. A new destination gets the
    // user's usual permissions, not those of the private document; an
    // existing one keeps its own.
    const bool ok = ReplaceFileAtomically(destination, [in](int out) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0;
            if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) return false;
        }
    });
    ::close(in);
    return ok;
}

bool THTMLWin::RenderFileLines(const TFileData& file, int kind, bool quiet) {
    TBusyCursor busy(Host);
    bool whole = kind == ViewWholeFile;
    if (kind == ViewAsLast)
        whole = Host && Host->WholeFileView();
    else if (Host)
        Host->SetWholeFileView(whole);

    WriteFileHeader(file);

    std::string path = file.FullPath;
    if (file.InZip) {
        if (!Host || !Host->ExtractZipMember(file, path)) {
            WriteMessage(std::string(ZipErrorText1));
            WriteMessage(std::string(ZipErrorText2));
            WriteFileFooter(std::string());
            return true;
        }
    } else if (file.HasChanged()) {
        WriteMessage(std::string(ChangedText));
        WriteFileFooter(std::string());
        return true;
    }

    const int window = Host ? Host->MatchWindow() : 0;
    const TMatchList& matches = file.Matches;
    bool stopped = false;
    {
        TOpenFile in(path, file.EndsWithLineFeed, file.FileClass);
        std::string_view line;
        int64_t n = 0;
        int64_t k = 0;
        int64_t total = 0;
        for (;;) {
            if (Host && Host->AbortLoad()) {
                stopped = true;
                break;
            }
            const int length = in.ReadLine(line);
            if (length == TOpenFile::EndOfFile) break;
            if (Host) Host->PumpMessage();
            ++n;
            total += length;
            if (!quiet && Host && n % ProgressEveryLines == 0)
                Host->SetProgressPosition(static_cast<int>(total / ProgressUnit));

            if (whole) {
                k = SkipMatchesBefore(matches, k, n);
                WriteFileLine(line, n, file.FullPath, k, matches);
                continue;
            }
            const TLineChoice choice = ChooseMatchLine(n, matches, k, window);
            if (choice.Write) WriteFileLine(line, n, file.FullPath, choice.MatchIndex, matches);
            if (choice.Separator) WriteSeparator();
            if (choice.Stop) break;
        }
        in.Close();
    }
    if (stopped) WriteMessage(std::string(AbortedText));
    WriteFileFooter(std::string());
    if (file.InZip) ::unlink(path.c_str());
    return !stopped;
}

} // namespace lintrove
