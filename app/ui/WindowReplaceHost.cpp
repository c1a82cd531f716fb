// WindowReplaceHost.cpp - a replace run's calls on the window.
#include "ui/WindowReplaceHost.h"

#include "output/HTMLWin.h"
#include "output/ViewController.h"
#include "ui/MainForm.h"

namespace lintrove {

// Writes the report of a replace run into the window's results document and passes its questions
// to the window's services. For each file the header comes first, then messages or preview lines,
// then the footer. The header call also stores the path that the preview lines need, so
// PreviewPiece depends on it having run for the same file.
void TWindowReplaceHost::BeginDocument() {
    Form.FHTMLWin->BeginDocument();
}
void TWindowReplaceHost::WriteFileHeader(const TFileData& file) {
    // Kept because a preview piece is written with this path. The footer does not clear it, so it
    // holds until the next header.
    CurrentPath = file.FullPath;
    Form.FHTMLWin->WriteFileHeader(file);
}
void TWindowReplaceHost::WriteMessageLine(const std::string& text) {
    Form.FHTMLWin->WriteMessageLine(text);
}
void TWindowReplaceHost::WriteFileFooter(const std::string& message) {
    Form.FHTMLWin->WriteFileFooter(message);
}
void TWindowReplaceHost::EndDocument() {
    Form.FHTMLWin->EndDocument();
}
void TWindowReplaceHost::SetStatusText(const std::string& text) {
    Form.SetStatusText(QString::fromStdString(text));
}
void TWindowReplaceHost::SetDetailsText(int panel, const std::string& text) {
    Form.SetDetailsText(panel, QString::fromStdString(text));
}
void TWindowReplaceHost::SetViewContent(int viewContent) {
    Form.FView->SetViewContent(static_cast<TViewContent>(viewContent));
}
void TWindowReplaceHost::UpdateCommandStates() {
    Form.UpdateCommandStates();
}
TConfirmAnswer TWindowReplaceHost::ConfirmReplace(const std::string& fullPath, int64_t lineNumber,
                                                  const std::string& line,
                                                  const std::string& candidate) {
    return Form.Services().ConfirmReplace(fullPath, lineNumber, line, candidate);
}

void TWindowReplaceHost::PreviewPiece(const TPreviewPiece& piece) {
    // A piece without changes would give two equal lines, so nothing is written for it.
    if (!piece.Changed) return;
    const auto write = [&](const char* lead, std::string_view text,
                           const std::vector<std::pair<std::size_t, std::size_t>>& marks) {
        const std::string line = lead + std::string(text);
        TMatchList spans;
        const auto length = static_cast<int32_t>(line.size());
        for (const auto& [start, size] : marks) {
            // start counts from 0 in the text; the two characters of the lead and the 1-based
            // column add 3. A mark at 4 of size 3 runs from 7 to 10, where 10 is the column just
            // past its last character.
            const auto from = static_cast<int32_t>(start + 3); // 1-based, after the lead
            spans.Add(TMatch(piece.LineNumber, length, from, from + static_cast<int32_t>(size)));
        }
        Form.FHTMLWin->WriteFileLine(line, piece.LineNumber, CurrentPath, 0, spans);
    };
    // A preview shows its lines whole, whatever the view shows of files.
    THTMLWin& doc = *Form.FHTMLWin;
    // These flags belong to the window's own document writer, so they are saved here and put back
    // after the two lines. A return added in between would leave the view with the preview's
    // settings.
    const bool contents = doc.ShowFileContents, matchesOnly = doc.ShowMatchesOnly;
    doc.ShowFileContents = true;
    doc.ShowMatchesOnly = false;
    // Cutting at the end keeps the marks right, as they count from the start of the text.
    write("- ", piece.Before.substr(0, piece.BeforeText), piece.BeforeMarks);
    write("+ ", piece.After.substr(0, piece.AfterText), piece.AfterMarks);
    doc.ShowFileContents = contents;
    doc.ShowMatchesOnly = matchesOnly;
}

bool TWindowReplaceHost::ReplaceWithoutUndo(int64_t needed, int64_t limit) {
    // Rounds up to whole MiB: 1 byte gives 1, 1048576 gives 1 and 1048577 gives 2, so a small need
    // is not shown as 0.
    const auto mib = [](int64_t bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
    return Form.Services().AskYesNo(
        "Replace without undo", "The original files this replace changes (up to " + mib(needed) +
                                    " MiB) do not fit in the undo journal, which keeps at most " +
                                    mib(limit) +
                                    " MiB.\n\nReplace anyway, without the possibility to undo it?");
}

} // namespace lintrove
