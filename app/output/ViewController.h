// ViewController.h - TViewController, what the view pane shows and the moves
// between views, files and matches.
//
// Widget-free: the window is reached through TViewControllerHost, so every
// move can be tested with a recording host. The controller owns the view
// state (ViewMode, ViewContent, WholeFileView, CurrentMatch, AbortLoad) and
// reads and sets RunState, SelectedItem and ViewedFile of the window's
// TProgramData.
//
// Rules it keeps:
// - A view is only built while nothing runs (RunState idle); while it is
//   built RunState is "loading a view", idle again however the load ends.
// - A whole-file view of a file over WholeFileLimit bytes is refused with a
//   message; nothing else changes but the row's selection.
// - A document too large for the viewer is offered to the browser; the view
//   then shows nothing and DetailsBar panel 1 is empty, rather than the
//   earlier view under the new view's name.
// - CurrentMatch is a match of ViewedFile or -1; only the whole-file view
//   positions on matches (it opens at match 0).
#pragma once

#include "model/ProgramData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lintrove {

class TFileData;

// A whole-file view of a file of more bytes than this is refused.
inline constexpr int64_t WholeFileLimit = 1'000'000;
// The question when a document is too large for the viewer: its title and
// the two wordings, of a single file's document and of all matches.
inline constexpr const char* TooLargeTitle = "Results file is over 1Gb in size.";
inline constexpr const char* TooLargeLoadQuestion =
    "There are too many results to display efficiently in Lintrove. "
    "Would you like to load it into your browser?";
inline constexpr const char* TooLargeViewQuestion =
    "There are too many results to display efficiently in Lintrove. "
    "Would you like to view them into your browser?";

// What the controller needs of the window: the results list, the texts of
// the status line and the details bar, the document and the viewer.
class TViewControllerHost {
public:
    virtual ~TViewControllerHost() = default;

    // The results list in its displayed order.
    virtual int RowCount() const = 0;
    virtual TFileData* RowRecord(int row) const = 0;
    // -1 for none or a record not listed.
    virtual int RowOf(const TFileData* file) const = 0;
    // Gives the row the selected and focused states.
    virtual void SelectRow(int row) = 0;
    virtual void ClearRowSelection() = 0;
    // SelectedItem := the record of the list's selected row (none when no
    // row is selected); the commands' states follow.
    virtual void FindSelectedFile() = 0;
    virtual void FocusList() = 0;

    virtual void SetDetailsText(int panel, const std::string& text) = 0;
    virtual std::string DetailsText(int panel) const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // The shared message dialog.
    virtual void ShowInfo(const std::string& caption, const std::string& title,
                          const std::string& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;

    // Begins the document and writes the title and the file's section of
    // kind (TViewKind); EndDocument closes it.
    virtual void RenderFile(TFileData& file, int kind) = 0;
    // The whole all-matches document, begun and ended, of files under the
    // subtitle, the progress bar following the files.
    virtual void RenderAllMatches(const std::vector<const TFileData*>& files,
                                  const std::string& subtitle) = 0;
    virtual void EndDocument() = 0;
    // The last document ended was too large for the viewer.
    virtual bool IsTooLarge() const = 0;
    virtual void OpenDocumentInBrowser() = 0;
    // The viewer shows nothing; the document file stays.
    virtual void UnloadView() = 0;
    // Positions the viewer on the named anchor ("#" and the name).
    virtual void PositionTo(const std::string& anchor) = 0;
    // The next documents show whole lines, not only the matched text.
    virtual void ShowWholeLines() = 0;

    virtual void UpdateCommandStates() = 0;
    virtual void UpdateViewButtons() = 0;
};

class TViewController {
public:
    TViewController(TProgramData& programData, TViewControllerHost& host)
        : Program(programData), Host(host) {}

    TViewMode ViewMode() const { return Mode; }
    TViewContent ViewContent() const { return Content; }
    int64_t CurrentMatch() const { return Match; }
    // Whether the last single-file view showed the whole file.
    bool WholeFileView() const { return Whole; }
    // Set by Stop while a view loads; the renderer stops at the next line.
    bool AbortLoad() const { return Abort; }

    // A search sets the mode and content it leaves; the renderer records the
    // kind of each single-file view.
    void SetViewMode(TViewMode mode) { Mode = mode; }
    void SetViewContent(TViewContent content) { Content = content; }
    void SetWholeFileView(bool whole) { Whole = whole; }
    void StopLoad() { Abort = true; }
    // The listed records are about to go (a search, a clear): no match of
    // them is current.
    void ForgetMatch() { Match = -1; }

    // The single-file view of SelectedItem; kind is a TViewKind.
    void ShowFile(int kind);
    void ShowAllMatches();
    // Positions the viewer on CurrentMatch of ViewedFile, when there is one.
    void GotoMatch();

    // The view commands.
    void ViewAll() { ShowAllMatches(); }
    void MatchesOnly();
    void WholeFile();
    // The list pop-up's: unlike WholeFile, ViewFile keeps ShowMatchesOnly.
    void ViewMatches();
    void ViewFile();
    void NextFile();
    void PreviousFile();
    void NextMatch();
    void PreviousMatch();

    // A click on the list: a newly selected file is shown in the
    // single-file view (the matches view unless the whole file was shown).
    void RowClicked();
    // A navigation key in the list: a newly selected file is shown as the
    // last single-file view was.
    void RowMoved();
    // The view again after a setting changed; nothing when none is shown.
    void RenderAgain();

    // After a document ended: when it was too large for the viewer, asks
    // (question: TooLargeLoadQuestion or TooLargeViewQuestion) whether the
    // browser shall show it, and leaves the view empty. True when it was
    // too large.
    bool OfferBrowserIfTooLarge(const char* question);

private:
    void SelectFirstRowIfNone();
    // SelectedItem := the list's selected row; true when that is another
    // file than before.
    bool TakeListSelection();
    void ViewNotShown();

    TProgramData& Program;
    TViewControllerHost& Host;
    TViewMode Mode = ViewModeNone;
    TViewContent Content = ViewContentNothing;
    bool Whole = false;
    int64_t Match = -1;
    bool Abort = false;
};

} // namespace lintrove
