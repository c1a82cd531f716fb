// Launcher.h - starting the user's editor on a file, and the result codes of
// opening a file with the desktop's associated program.
//
// The editor command is a template such as "vi +$L $F". It is split into
// words first - blanks separate words, double quotes group blanks into a
// word and are removed - and only then are the placeholders expanded inside
// each word. The words are started as a program and its arguments directly,
// never through a shell, so whatever a file name or search string holds
// (blanks, quotes, ";", "$(...)") stays inside the one argument it was put
// in and can never add, split or run anything.
//
// Placeholders are "$" and one letter, in either case, expanded left to
// right in one pass (a replacement is never scanned again):
//   $F, $E  the file's path (the word is already one argument, so no quotes)
//   $L      the line number          $C  the column
//   $G      the search string        $$  one "$"
// "$" followed by any other character drops both; a "$" ending a word is
// dropped. A word that expands to nothing is left out unless it was written
// with quotes ("" is an empty argument on purpose). When no program word is
// left, nothing is started.
//
// The header is plain C++; the process start stays inside the implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lintrove {

// What the placeholders stand for.
struct TEditorRequest {
    std::string Path;
    // 64-bit: a file can have more lines, and a line more characters, than
    // 32 bits count.
    int64_t Line = 0;
    int64_t Column = 0;
    std::string SearchString;
    // Line and Column are the text reader's, which counts each piece of a
    // line longer than 4094 characters as a line: the editor is given the
    // file's own line and column instead (FileLinePosition).
    bool TextReaderLines = false;
};

// The line and column of an edit: the ones given with the request when a
// line was given (not 0); otherwise those of the first match of the selected
// file (0 and 0 when there is none).
struct TEditorPosition {
    int64_t Line = 0;
    int64_t Column = 0;
};
TEditorPosition EditorPosition(int64_t line, int64_t column, int64_t firstMatchLine,
                               int64_t firstMatchStart);

// The text reader delivers at most this many characters per piece.
inline constexpr int32_t TextReaderPieceChars = 4095;

// The file's own line and column (lines counted by their line ends, the
// column 1-based within the line) of a position the text reader gave as
// line pieceLine, character piecePos: the reader's pieces of at most
// TextReaderPieceChars characters (a CR LF read as one LF) are counted
// through the file up to that line. The position as given when the file
// cannot be read or ends (or meets a Ctrl-Z) before it.
TEditorPosition FileLinePosition(const std::string& path, int64_t pieceLine, int64_t piecePos);

// One word of the template, as split: its text with the quotes removed, and
// whether any part of it was quoted.
struct TCommandWord {
    std::string Text;
    bool Quoted = false;
};

// Blanks (space, tab) separate words; a double quote opens or closes a
// quoted part, whose blanks belong to the word. An unclosed quote runs to
// the end of the template.
std::vector<TCommandWord> SplitCommandWords(const std::string& command);

// One word with its placeholders expanded.
std::string ExpandPlaceholders(const std::string& word, const TEditorRequest& request);

// The program and its arguments for a template and a request; empty when no
// program is left.
std::vector<std::string> ExpandEditorCommand(const std::string& command,
                                             const TEditorRequest& request);

// The copy of a ZIP member that the search or a view extracted into the ZIP
// work folder: its path, upper-cased, contains "~LINTROVE.T". Such a file is
// never given to the editor (it vanishes with the next search).
inline constexpr char ZipWorkCopyMarker[] = "~LINTROVE.T";
bool IsZipWorkCopy(const std::string& path);

// What RunEditor tells the user about a refused temporary ZIP copy.
inline constexpr char ZipCopyInfoCaption[] = "Information";
inline constexpr char ZipCopyInfoTitle[] = "The file being viewed is in a ZIP archive...";
inline constexpr char ZipCopyInfoText[] =
    "...so it is not possible to edit it by double-clicking this window. Double-click on it in "
    "the file list instead.";

// Starts argv[0] with the other words as its arguments, detached: the
// program runs on its own and is never waited for. A program name without
// "/" is looked up in PATH. False when argv is empty or the start failed.
bool StartDetached(const std::vector<std::string>& argv);

enum class TEditorStart {
    Nothing,        // empty path, or the template left no program
    RefusedZipCopy, // the path is a temporary ZIP copy: show the ZipCopyInfo texts
    Started,
    StartFailed, // the program could not be started
};

// RunEditor without its message: refuses a temporary ZIP copy, expands the
// template and starts it. start is the process starter (StartDetached when
// empty); tests replace it.
using TProcessStarter = std::function<bool(const std::vector<std::string>& argv)>;
TEditorStart RunEditorCommand(const std::string& editorCommand, const TEditorRequest& request,
                              const TProcessStarter& start = {});

// --- Opening with the associated program ---------------------------------

// The result codes of an open, as the window reports them: 0..32 are
// failures, anything above succeeded.
inline constexpr int OpenSucceeded = 42;
inline constexpr int OpenFileNotFound = 2;
inline constexpr int OpenPathNotFound = 3;
inline constexpr int OpenAccessDenied = 5;
inline constexpr int OpenNoAssociation = 31;

// The report of a failed open: caption the product name, this title, and
// ShellErrorText of the code.
inline constexpr char ExecutionErrorTitle[] = "Execution Error";

// The text for a failure code; codes without a text of their own get a
// general one that names the code.
std::string ShellErrorText(int code);

// The code of opening path: OpenPathNotFound when its folder does not
// exist, OpenFileNotFound when the file does not, OpenAccessDenied when it
// cannot be read, then the desktop's opener is asked (open returns whether
// a program took the file): OpenNoAssociation when none did, else
// OpenSucceeded.
int OpenResultCode(const std::string& path, const std::function<bool(const std::string&)>& open);

} // namespace lintrove
