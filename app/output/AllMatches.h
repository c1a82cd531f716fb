// AllMatches.h - the all-matches document: every listed file's matches with
// their match windows, in the order the files are given (the displayed order
// of the results list).
//
// The document is begun, titled "Lintrove Search Results" with the search
// description as subtitle (so matching lines get no anchors), filled with one
// quiet matches-view section per file and ended (EndDocument shows it unless
// it is too large). A stop (RenderFileLines returning false) renders no
// further file; the partial document is still finished.
//
// TAllMatchesBody writes the same sections from a file's lines as a search
// finds them, keeping no records: only the lines of context that may go
// before the next match. Its body goes into the document once the subtitle
// (the search's summary) is known.
#pragma once

#include "output/HTMLWin.h"
#include "output/MatchWindow.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

// The title both views give their documents.
inline constexpr const char* ResultsDocumentTitle = "Lintrove Search Results";

// Writes the document through win. progress, when given, gets the index of
// each file after its section is written. Returns false when a stop ended it.
bool WriteAllMatches(THTMLWin& win, const std::vector<const TFileData*>& files,
                     const std::string& subtitle,
                     const std::function<void(int index)>& progress = {});

// The sections of the all-matches document, each written as its file's
// lines come, in order: the bytes WriteAllMatches writes for the file with
// the same records and match window. A file's section is begun at its first
// record and stays only when FileListed names the file before the next
// file begins (or the body ends): a file that is not listed leaves nothing.
class TAllMatchesBody {
public:
    // win writes the body (THTMLWin::BeginBody); window: lines of context
    // around each match, as the document's view host gives them.
    TAllMatchesBody(THTMLWin& win, int window);

    // Starts the body; false when its file cannot be made.
    bool Begin();
    void BeginFile(const TFileData& file);
    // Line lineNumber of file with its records; returns whether the lines
    // after it are wanted even without records.
    bool FileLine(const TFileData& file, std::string_view line, int64_t lineNumber,
                  std::span<const TMatch> records);
    void EndFile(const TFileData& file);
    // file is listed, after its lines. A listed file whose lines never came
    // (it could not be read again) gets the section its kept records give,
    // when it kept any.
    void FileListed(const TFileData& file);
    // Ends the body; THTMLWin::SaveBodyDocument then writes the document.
    void End();

private:
    void DropUnlisted();

    THTMLWin& Win;
    int64_t Window;
    // The file whose lines come (or came last, until it is listed), and
    // whether its section is begun, at Mark in the body.
    const TFileData* Current = nullptr;
    bool Started = false;
    THTMLWin::TBodyMark Mark;
    // The last line with records, and whether the line just past its
    // window was read (a separator is due there, unless the next match's
    // window reaches back to that line).
    int64_t LastMatch = 0;
    bool GapSeen = false;
    // The context that may go before the next match.
    TLinesBefore Before;
};

} // namespace lintrove
