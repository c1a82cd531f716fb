// ViewController.cpp - the views, their limits and the moves between them.
#include "output/ViewController.h"

#include "model/FileData.h"
#include "output/DocumentLinks.h"
#include "output/HTMLWin.h"

#include <algorithm>
#include <cstdint>

namespace lintrove {
namespace {

// Sets RunState to "loading a view" for its lifetime, idle again however
// the load ends; the commands' states follow both changes.
class TLoadingView {
public:
    // RunState changes before the host is told, so command states worked out from it see the new
    // value.
    TLoadingView(TProgramData& program, TViewControllerHost& host) : Program(program), Host(host) {
        Program.RunState = RunStateLoadingView;
        Host.UpdateCommandStates();
    }
    // Runs on an exception too. Idle is set outright, not restored, which holds because callers
    // build this object only after finding RunState idle.
    ~TLoadingView() {
        Program.RunState = RunStateIdle;
        Host.UpdateCommandStates();
    }
    // A copy's destructor would report idle while the original's load was still running.
    TLoadingView(const TLoadingView&) = delete;
    TLoadingView& operator=(const TLoadingView&) = delete;

private:
    TProgramData& Program;
    TViewControllerHost& Host;
};

// True for the two modes that name no single-file view; NextFile and RowClicked then switch to the
// matches view.
bool ToFileView(TViewMode mode) {
    return mode == ViewModeNone || mode == ViewModeAllMatches;
}

} // namespace

// Works on SelectedItem, so callers set that first; with no selection, or while something runs, it
// returns without a message. ViewedFile and Match change only after rendering, so a refused file
// leaves the earlier view usable.
void TViewController::ShowFile(int kind) {
    if (Program.RunState != RunStateIdle || !Program.SelectedItem) return;
    TFileData* file = Program.SelectedItem;
    const int row = Host.RowOf(file);
    // Worked out before rendering, since the renderer may record a new Whole; the title and the
    // jump to the first match below rely on this value.
    const bool whole = kind == TViewKind::ViewWholeFile || (kind == TViewKind::ViewAsLast && Whole);
    // A file of exactly 1,000,000 bytes still loads; 1,000,001 is refused.
    if (whole && file->Size > WholeFileLimit) {
        // The view, ViewedFile and CurrentMatch stay as they were.
        Host.ShowInfo("Can't load file", "The file is too large",
                      "Lintrove cannot load " + file->FileName +
                          " because it is over 1 Mb in size.");
        Host.SelectRow(row);
        return;
    }
    Host.SelectRow(row);
    Host.SetDetailsText(1, file->FileName + (whole ? " (Whole file)" : " (Matches only)"));
    Host.SetStatusText("Loading file. Press Stop button to abort...");
    // Progress counts thousands of bytes: 45,600 bytes give a maximum of 45. The clamp keeps the
    // quotient of a huge file within int.
    Host.SetProgressRange(0, static_cast<int>(std::min<int64_t>(file->Size / 1000, INT32_MAX)));
    Host.SetProgressPosition(0);
    // Cleared before the load, or an earlier Stop would end this one too.
    Abort = false;
    {
        // The inner block returns RunState to idle before the document is ended and the browser
        // question is asked.
        TLoadingView loading(Program, Host);
        Host.RenderFile(*file, kind);
    }
    Match = -1;
    Program.ViewedFile = file;
    Host.EndDocument();
    Content = ViewContentFile;
    // Must follow EndDocument, because IsTooLarge speaks of the last document ended. It may clear
    // ViewedFile, hence the test of it further down.
    OfferBrowserIfTooLarge(TooLargeLoadQuestion);
    Host.SetStatusText(std::string());
    Host.SetProgressPosition(0);
    Host.UpdateCommandStates();
    // The whole-file view opens at its first match.
    if (whole && Program.ViewedFile) {
        Match = 0;
        GotoMatch();
        Host.UpdateCommandStates();
    }
}

// The mode and buttons change even when the list is empty or something runs; only the rendering is
// skipped.
void TViewController::ShowAllMatches() {
    Mode = ViewModeAllMatches;
    const int rows = Host.RowCount();
    if (Program.RunState == RunStateIdle && rows > 0) {
        // With SelectedItem null, a later click on any row counts as a new selection, even on the
        // file selected before.
        if (Program.SelectedItem) {
            Host.ClearRowSelection();
            Program.SelectedItem = nullptr;
        }
        Host.SetDetailsText(1, "All matches in all files");
        Host.SetStatusText("Loading files. Press Stop button to abort...");
        Abort = false;
        // Positions are row indexes, so five rows give the range 0 to 4.
        Host.SetProgressRange(0, rows - 1);
        Host.SetProgressPosition(0);
        std::vector<const TFileData*> files;
        files.reserve(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            files.push_back(Host.RowRecord(i));
        {
            TLoadingView loading(Program, Host);
            Host.RenderAllMatches(files, Host.DetailsText(0));
        }
        Content = ViewContentAllMatches;
        Host.SetStatusText(std::string());
        Host.SetProgressPosition(0);
        OfferBrowserIfTooLarge(TooLargeViewQuestion);
    }
    Host.UpdateCommandStates();
    Host.UpdateViewButtons();
}

// Either answer empties the view; Yes opens the document in the browser first.
bool TViewController::OfferBrowserIfTooLarge(const char* question) {
    if (!Host.IsTooLarge()) return false;
    if (Host.AskYesNo(TooLargeTitle, question)) Host.OpenDocumentInBrowser();
    ViewNotShown();
    return true;
}

void TViewController::ViewNotShown() {
    // The document file stays for the browser and Save As.
    Host.UnloadView();
    Host.SetDetailsText(1, std::string());
    Content = ViewContentNothing;
    Program.ViewedFile = nullptr;
    Match = -1;
}

void TViewController::GotoMatch() {
    const TFileData* file = Program.ViewedFile;
    if (!file || Match < 0 || Match >= file->Matches.Count()) return;
    Host.PositionTo("#" + LineAnchorName(file->Matches[Match].LineNumber));
}

// SelectRow changes only the list; FindSelectedFile then carries that row's record into
// SelectedItem, which ShowFile reads.
void TViewController::SelectFirstRowIfNone() {
    if (Program.RunState == RunStateIdle && !Program.SelectedItem && Host.RowCount() > 0) {
        Host.SelectRow(0);
        Host.FindSelectedFile();
    }
}

void TViewController::MatchesOnly() {
    Mode = ViewModeFileMatches;
    SelectFirstRowIfNone();
    ShowFile(TViewKind::ViewMatches);
    Host.UpdateCommandStates();
    Host.UpdateViewButtons();
    Host.FocusList();
}

void TViewController::WholeFile() {
    Mode = ViewModeWholeFile;
    SelectFirstRowIfNone();
    // Has to precede ShowFile, as it affects only documents rendered after it.
    Host.ShowWholeLines();
    ShowFile(TViewKind::ViewWholeFile);
    Host.UpdateViewButtons();
    Host.FocusList();
}

void TViewController::ViewMatches() {
    ShowFile(TViewKind::ViewMatches);
    Mode = ViewModeFileMatches;
    // ShowFile updated the commands under the old mode, so they are updated again now that Mode
    // has changed.
    Host.UpdateCommandStates();
    Host.UpdateViewButtons();
}

void TViewController::ViewFile() {
    ShowFile(TViewKind::ViewWholeFile);
    Mode = ViewModeWholeFile;
    Host.UpdateCommandStates();
    Host.UpdateViewButtons();
}

void TViewController::NextFile() {
    const int rows = Host.RowCount();
    if (rows == 0) return;
    // No selection: the first row; the last row stays the last.
    const int pos = Host.RowOf(Program.SelectedItem);
    // With three rows, no selection gives 0, row 0 gives 1, and row 2 stays 2 and is shown again.
    const int target = pos < 0 ? 0 : std::min(pos + 1, rows - 1);
    Program.SelectedItem = Host.RowRecord(target);
    if (ToFileView(Mode)) Mode = ViewModeFileMatches;
    ShowFile(TViewKind::ViewAsLast);
    Host.UpdateViewButtons();
    Host.FocusList();
}

void TViewController::PreviousFile() {
    // The mode and the view buttons stay as they are.
    const int pos = Host.RowOf(Program.SelectedItem);
    // Covers both the first row (0) and no listed selection (-1).
    if (pos <= 0) return;
    Program.SelectedItem = Host.RowRecord(pos - 1);
    ShowFile(TViewKind::ViewAsLast);
    Host.FocusList();
}

void TViewController::NextMatch() {
    const TFileData* file = Program.ViewedFile;
    // From -1 the first step gives match 0; with three matches it stops at 2. GotoMatch runs even
    // at the end, bringing a scrolled view back to the current match.
    if (file && Match < file->Matches.Count() - 1) ++Match;
    GotoMatch();
    Host.UpdateCommandStates();
    Host.FocusList();
}

void TViewController::PreviousMatch() {
    if (Match > 0) --Match;
    GotoMatch();
    Host.UpdateCommandStates();
    Host.FocusList();
}

// The old pointer is saved first because FindSelectedFile overwrites SelectedItem. Losing the
// selection also counts as a change, so RowClicked tests for null as well.
bool TViewController::TakeListSelection() {
    const TFileData* before = Program.SelectedItem;
    Host.FindSelectedFile();
    return Program.SelectedItem != before;
}

void TViewController::RowClicked() {
    if (Program.RunState != RunStateIdle) return;
    if (TakeListSelection() && Program.SelectedItem) {
        if (ToFileView(Mode)) Mode = ViewModeFileMatches;
        if (Mode == ViewModeFileMatches) {
            ShowFile(TViewKind::ViewMatches);
        } else if (Mode == ViewModeWholeFile) {
            ShowFile(TViewKind::ViewWholeFile);
            GotoMatch();
        }
    }
    Host.UpdateViewButtons();
    Host.FocusList();
}

void TViewController::RowMoved() {
    if (Program.RunState != RunStateIdle) return;
    if (TakeListSelection()) ShowFile(TViewKind::ViewAsLast);
}

void TViewController::RenderAgain() {
    // Goes by what the pane shows, not by Mode, which can change without anything being rendered.
    if (Content == ViewContentFile)
        ShowFile(TViewKind::ViewAsLast);
    else if (Content == ViewContentAllMatches)
        ShowAllMatches();
}

} // namespace lintrove
