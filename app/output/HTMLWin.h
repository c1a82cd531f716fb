// HTMLWin.h - THTMLWin, the writer of the results document and owner of the
// view settings.
//
// One per window. Everything the view pane shows is a document written here,
// line by line, to a temporary file and loaded into the viewer once complete:
// BeginDocument, then the writers (the title block first when wanted), then
// EndDocument. Nothing of the document is kept in memory. Every text that
// comes from outside (file names, lines, messages, titles) is escaped before
// it is written, and paths inside links are percent-encoded (DocumentLinks.h),
// so no name or content can break the markup.
//
// A file's lines stand in one preformatted block (in either font), so their
// blanks show as in the file, and their tabs are written as blanks up to
// 8-column stops counted from the line's first character: the viewer,
// browsers and print all show the same columns, whatever precedes the text.
//
// The document's file name is unique to the window and lies in the process's
// private temporary folder; it stays on disk between documents (the browser
// command and the HTML export read it) and is deleted with the window.
//
// A body alone (BeginBody ... EndBody) is the file sections of a document
// written ahead of its head and title block, to a file of its own in the
// private folder; SaveBodyDocument then writes the whole document to the
// user's file. Its lines are the same bytes the document file gets.
//
// The eight display settings are read from "RTF Data" at creation and written
// back at destruction.
#pragma once

#include "model/FileData.h"
#include "output/HTMLViewer.h"
#include "output/ViewHost.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace lintrove {

class TOpenFile;
class TDocumentLines;

// RenderFileLines view modes.
enum TViewKind : int {
    ViewMatches = 0,   // the matching lines with their match window
    ViewWholeFile = 1, // every line, the matches marked
    ViewAsLast = 2,    // the kind the host recorded last (WholeFileView)
};

class THTMLWin {
public:
    // A document of more characters than this is not loaded into the viewer.
    static constexpr int64_t MaxDocumentChars = 10'000'000;
    // Text after the last match of a line, or a line without matches, is cut here.
    static constexpr std::size_t MaxUnmatchedChars = 1000;

    // The settings, stored in "RTF Data"; the toggle links flip them.
    bool LineNumbers = true;
    bool Title = true;
    bool WordWrap = false; // fancy layout only
    bool ShowFileContents = true;
    bool ShowMatchesOnly = false;
    bool Fancy = true;
    bool Filenames = true;
    bool FixedFont = false;

    // viewer and host may be null: without a viewer nothing is shown; without
    // a host the match window is 0, the style sheet is looked for beside the
    // executable, nothing is pumped and ZIP members cannot be extracted.
    THTMLWin(THTMLViewer* viewer, TViewHost* host);
    // Deletes the document file and stores the settings.
    ~THTMLWin();
    THTMLWin(const THTMLWin&) = delete;
    THTMLWin& operator=(const THTMLWin&) = delete;

    // An empty page in the viewer.
    void ClearView();
    void BeginDocument();
    // One line of the document (CR LF after it); its length counts towards
    // the document's size.
    void WriteText(std::string_view text);
    // "<", ">", "&" and '"' as character references; every other byte kept.
    static std::string EscapeHtml(std::string_view text);
    // The title block and toggle row (when Title is set); lines of the
    // document get anchors from now on exactly when the subtitle is empty.
    void WriteTitle(const std::string& title, const std::string& subtitle);
    void WriteToggleMenu();
    void WriteFileHeader(const TFileData& file);
    void WriteFileFooter(const std::string& message);
    // One line of a file; matchIndex is the index in matches of the first
    // match that can lie on this line.
    void WriteFileLine(std::string_view line, int64_t lineNumber, const std::string& path,
                       int64_t matchIndex, const TMatchList& matches);
    // The same with the line's own matches, left to right.
    void WriteFileLine(std::string_view line, int64_t lineNumber, const std::string& path,
                       std::span<const TMatch> lineMatches);
    // The gap after a window of context lines.
    void WriteSeparator();
    void WriteMessage(const std::string& text);
    void WriteMessageLine(const std::string& text);
    // Ends the document and shows it unless IsTooLarge.
    void EndDocument();

    // The document has more than MaxDocumentChars characters. EndDocument
    // loads a document exactly when this is false, so a document of exactly
    // MaxDocumentChars characters is loaded and not offered to the browser.
    bool IsTooLarge() const { return CharsWritten > MaxDocumentChars; }
    std::string DocumentFileName() const { return DocFileName; }
    // True when the last document could be created and every line of it was
    // written (false after a full disk or a vanished temporary folder).
    bool DocumentComplete() const { return Complete; }
    // Copies the document to destination, replacing a file there.
    bool SaveCopy(const std::string& destination) const;

    // A place in a body: its bytes and its characters (line ends not counted).
    struct TBodyMark {
        int64_t Bytes = 0;
        int64_t Chars = 0;
    };
    // Starts a body in place of a document: the writers from now on write
    // file sections, and nothing else, to a new body file. Lines get no
    // anchors: the document the body goes into has a subtitle. False when
    // the file cannot be made.
    bool BeginBody();
    // Where the body stands between two sections, and the return to such a
    // place: everything written after it is dropped (a section begun for a
    // file that turns out not to be listed).
    TBodyMark BodyMark() const;
    void RollBackBody(const TBodyMark& mark);
    // Closes the body; DocumentComplete tells whether all of it was written.
    void EndBody();
    std::string BodyFileName() const { return BodyName; }
    // Writes destination as the head, the title block (WriteTitle), the
    // closed body and the end, replacing a file there only once all of it is
    // written (SaveCopy's rule). False when the body is not complete or the
    // file could not be written.
    bool SaveBodyDocument(const std::string& destination, const std::string& title,
                          const std::string& subtitle);

    // Writes one file's section: kind is a TViewKind; quiet: no progress
    // updates. False when the user stopped it (AbortLoad).
    bool RenderFileLines(const TFileData& file, int kind, bool quiet);

    // Whether matching lines get named anchors (set by WriteTitle).
    bool AnchorsLines() const { return AnchorLines; }
    // Characters written to the current document, line ends not counted.
    int64_t DocumentChars() const { return CharsWritten; }

    // "RTF Data": read stops silently at the first value that is missing or
    // not a number; the settings not read keep their values.
    void LoadSettings();
    void SaveSettings() const;

private:
    void CloseOutFile();
    // The document's head, up to and with the body's start tag.
    void WriteHead();

    THTMLViewer* Viewer;
    TViewHost* Host;
    std::unique_ptr<TOpenFile> OutFile;   // open between BeginDocument and EndDocument
    std::string DocFileName;              // formed once, reused by every document of the window
    std::unique_ptr<TDocumentLines> Body; // open between BeginBody and EndBody
    std::string BodyName;                 // the last body's file, deleted with the window
    bool AnchorLines = false;
    bool LinesOpen = false; // a file header opened the block of its lines
    int64_t CharsWritten = 0;
    bool Complete = false;
};

} // namespace lintrove
