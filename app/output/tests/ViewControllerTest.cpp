// ViewControllerTest.cpp - the view moves, each checked by the calls a
// recording window receives.
#include "output/ViewController.h"

#include "model/FileData.h"
#include "output/HTMLWin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lintrove {
namespace {

// Records every call as one text; the list and the document are simulated.
class TRecordingWindow : public TViewControllerHost {
public:
    explicit TRecordingWindow(TProgramData& program) : Program(program) {}

    int RowCount() const override { return static_cast<int>(Rows.size()); }
    // The row is used as an index without a check, so callers must pass 0 to RowCount() - 1; the
    // -1 of an empty selection has to be caught first, as FindSelectedFile does.
    TFileData* RowRecord(int row) const override { return Rows[static_cast<std::size_t>(row)]; }
    // Compares record pointers, not names, and gives -1 for a record that is not listed.
    int RowOf(const TFileData* file) const override {
        for (std::size_t i = 0; i < Rows.size(); ++i)
            if (Rows[i] == file) return static_cast<int>(i);
        return -1;
    }
    // Moves only the simulated list's row. Program.SelectedItem keeps its old value until
    // FindSelectedFile runs, as in a real list where the row and the program's selection can
    // differ for a moment.
    void SelectRow(int row) override {
        ListRow = row;
        Log("select " + std::to_string(row));
    }
    void ClearRowSelection() override {
        ListRow = -1;
        Log("clear selection");
    }
    // Copies the list's row into the program's selection, null for no row. It writes no log entry,
    // so the expected texts don't show when the controller calls it.
    void FindSelectedFile() override {
        Program.SelectedItem = ListRow < 0 ? nullptr : RowRecord(ListRow);
    }
    void FocusList() override {}
    void SetDetailsText(int panel, const std::string& text) override {
        // Panel 0 holds the search text and its changes are not logged; the expected calls name
        // the other panels' texts only.
        if (panel == 0) return;
        Log("details " + text);
    }
    // The fixed text of panel 0 comes back as the subtitle of the all-matches document, hence
    // "render all 3 under search".
    std::string DetailsText(int panel) const override { return panel == 0 ? "search" : ""; }
    void SetStatusText(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPosition(int) override {}
    void ShowInfo(const std::string&, const std::string& title, const std::string&) override {
        Log("info " + title);
    }
    bool AskYesNo(const std::string& title, const std::string&) override {
        Log("ask " + title);
        return Answer;
    }
    void RenderFile(TFileData& file, int kind) override {
        // A render must happen inside the loading state; the table test then checks that the state
        // is idle again after the last move.
        EXPECT_EQ(Program.RunState, RunStateLoadingView);
        // The renderer records the kind it was given, or resolves the last one.
        if (View && kind != ViewAsLast) View->SetWholeFileView(kind == ViewWholeFile);
        // Logs the kind as passed, not as resolved. Stepping to the next file in the whole-file
        // view therefore shows "kind 2" (as last), while asking for matches or the whole file
        // shows 0 or 1.
        Log("render " + file.FileName + " kind " + std::to_string(kind));
    }
    void RenderAllMatches(const std::vector<const TFileData*>& files,
                          const std::string& subtitle) override {
        EXPECT_EQ(Program.RunState, RunStateLoadingView);
        Log("render all " + std::to_string(files.size()) + " under " + subtitle);
    }
    void EndDocument() override {}
    bool IsTooLarge() const override { return TooLarge; }
    void OpenDocumentInBrowser() override { Log("browser"); }
    void UnloadView() override { Log("unload"); }
    void PositionTo(const std::string& anchor) override { Log("goto " + anchor); }
    void ShowWholeLines() override { Log("whole lines"); }
    void UpdateCommandStates() override {}
    void UpdateViewButtons() override {}

    // Joins the calls with "; " and puts no separator before the first, so one string comparison
    // checks both the calls and their order.
    void Log(const std::string& call) { Calls += (Calls.empty() ? "" : "; ") + call; }

    TProgramData& Program;
    // Null until the fixture sets it, because the controller is built after the window it needs;
    // RenderFile tests it before use.
    TViewController* View = nullptr;
    std::vector<TFileData*> Rows;
    // The row the list shows as selected, -1 for none. It is separate from Program.SelectedItem,
    // and the click cases depend on that difference.
    int ListRow = -1;
    bool TooLarge = false;
    // The reply AskYesNo gives to every question.
    bool Answer = false;
    std::string Calls;
};

// Three listed files: a.txt with matches on lines 3 and 7, b.txt with one
// on line 12, big.txt over the whole-file limit.
struct TFixture {
    TFixture() {
        for (const char* name : {"a.txt", "b.txt", "big.txt"})
            Files.push_back(std::make_unique<TFileData>("/f", name, TFileData::TUnprobed{}));
        // The first argument is the line number: this match is the one reached as "#Line00003:",
        // and the next as "#Line00007:".
        Files[0]->Matches.Add(TMatch(3, 10, 1, 2));
        Files[0]->Matches.Add(TMatch(7, 10, 1, 2));
        Files[1]->Matches.Add(TMatch(12, 10, 1, 2));
        // One over the limit, the smallest size for which the whole-file view is refused.
        Files[2]->Size = WholeFileLimit + 1;
        Files[2]->Matches.Add(TMatch(1, 10, 1, 2));
        // The rows borrow the records that Files owns, in the same order, so row 1 is b.txt.
        for (auto& file : Files)
            Window.Rows.push_back(file.get());
        Window.View = &View;
    }
    // The declaration order matters: the window binds a reference to Program, and the controller
    // takes both, so each must exist before the next is built.
    TProgramData Program;
    TRecordingWindow Window{Program};
    TViewController View{Program, Window};
    std::vector<std::unique_ptr<TFileData>> Files;
};

using TMove = void (TViewController::*)();

// One row of the table: a starting selection and mode, the moves to make, and what must hold after
// the last of them. ClickedRow comes last with a default, so only the click cases need to give it.
struct TMoveCase {
    const char* Name;
    int SelectedRow; // -1: none
    TViewMode Mode;
    std::vector<TMove> Moves;
    std::string Calls; // of the last move
    TViewMode ModeAfter;
    // Index of the current match within the file, counted from 0; -1 when there is none, as in
    // every view here that is not a shown whole file.
    int MatchAfter;
    int ClickedRow = -1; // the row the list selects before the moves (a click), -1 none
};

TEST(ViewControllerTest, MovesMakeTheirCalls) {
    const TMoveCase cases[] = {
        {"matches of the first row when none is selected",
         -1,
         ViewModeNone,
         {&TViewController::MatchesOnly},
         "select 0; select 0; details a.txt (Matches only); render a.txt kind 0",
         ViewModeFileMatches,
         -1},
        {"whole file opens at its first match",
         1,
         ViewModeNone,
         {&TViewController::WholeFile},
         "whole lines; select 1; details b.txt (Whole file); render b.txt kind 1; "
         "goto #Line00012:",
         ViewModeWholeFile,
         0},
        {"next match steps within the whole file",
         0,
         ViewModeNone,
         {&TViewController::WholeFile, &TViewController::NextMatch},
         "goto #Line00007:",
         ViewModeWholeFile,
         1},
        {"next match stays on the last match",
         0,
         ViewModeNone,
         {&TViewController::WholeFile, &TViewController::NextMatch, &TViewController::NextMatch},
         "goto #Line00007:",
         ViewModeWholeFile,
         1},
        {"previous match stays on the first match",
         0,
         ViewModeNone,
         {&TViewController::WholeFile, &TViewController::PreviousMatch},
         "goto #Line00003:",
         ViewModeWholeFile,
         0},
        {"a refused whole file only selects its row again",
         2,
         ViewModeNone,
         {&TViewController::ViewFile},
         "info The file is too large; select 2",
         ViewModeWholeFile,
         -1},
        {"next file after all matches shows matches",
         -1,
         ViewModeNone,
         {&TViewController::ViewAll, &TViewController::NextFile},
         "select 0; details a.txt (Matches only); render a.txt kind 2",
         ViewModeFileMatches,
         -1},
        {"next file keeps the whole-file view",
         0,
         ViewModeNone,
         {&TViewController::WholeFile, &TViewController::NextFile},
         "select 1; details b.txt (Whole file); render b.txt kind 2; goto #Line00012:",
         ViewModeWholeFile,
         0},
        {"next file on the last row shows it again",
         2,
         ViewModeFileMatches,
         {&TViewController::NextFile},
         "select 2; details big.txt (Matches only); render big.txt kind 2",
         ViewModeFileMatches,
         -1},
        {"previous file without a selection does nothing",
         -1,
         ViewModeAllMatches,
         {&TViewController::PreviousFile},
         "",
         ViewModeAllMatches,
         -1},
        {"previous file keeps the mode",
         1,
         ViewModeAllMatches,
         {&TViewController::PreviousFile},
         "select 0; details a.txt (Matches only); render a.txt kind 2",
         ViewModeAllMatches,
         -1},
        {"all matches clears the selection",
         1,
         ViewModeWholeFile,
         {&TViewController::ViewAll},
         "clear selection; details All matches in all files; render all 3 under search",
         ViewModeAllMatches,
         -1},
        {"a click shows the new row's matches",
         -1,
         ViewModeAllMatches,
         {&TViewController::RowClicked},
         "select 1; details b.txt (Matches only); render b.txt kind 0",
         ViewModeFileMatches,
         -1,
         1},
        {"a click on the selected row shows nothing again",
         1,
         ViewModeFileMatches,
         {&TViewController::RowClicked},
         "",
         ViewModeFileMatches,
         -1,
         1},
        {"render again repeats the single-file view",
         0,
         ViewModeNone,
         {&TViewController::MatchesOnly, &TViewController::RenderAgain},
         "select 0; details a.txt (Matches only); render a.txt kind 2",
         ViewModeFileMatches,
         -1},
    };
    for (const TMoveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fixture for each case, so no selection, mode or match carries over from the one
        // before.
        TFixture f;
        f.Window.ListRow = c.SelectedRow;
        // Brings Program.SelectedItem in line with the list before the moves start, as if the row
        // had been selected earlier.
        f.Window.FindSelectedFile();
        f.View.SetViewMode(c.Mode);
        // Changes the list's row without calling FindSelectedFile again, so RowClicked starts with
        // the old selection still in Program. From -1 to row 1 the record differs and b.txt is
        // shown; from row 1 to row 1 it is the same and nothing is called.
        if (c.ClickedRow >= 0) f.Window.ListRow = c.ClickedRow;
        for (TMove move : c.Moves) {
            // Cleared before each move, so that only the last move's calls remain for the
            // comparison.
            f.Window.Calls.clear();
            (f.View.*move)();
        }
        EXPECT_EQ(f.Window.Calls, c.Calls);
        EXPECT_EQ(f.View.ViewMode(), c.ModeAfter);
        EXPECT_EQ(f.View.CurrentMatch(), c.MatchAfter);
        EXPECT_EQ(f.Program.RunState, RunStateIdle);
    }
}

TEST(ViewControllerTest, NothingIsBuiltWhileSomethingRuns) {
    TFixture f;
    f.Window.ListRow = 0;
    f.Window.FindSelectedFile();
    // Set after the selection is made, so the moves have a file to show and only the running
    // search can hold them back.
    f.Program.RunState = RunStateSearching;
    for (TMove move :
         {&TViewController::MatchesOnly, &TViewController::ViewFile, &TViewController::ViewAll,
          &TViewController::NextFile, &TViewController::RowClicked}) {
        (f.View.*move)();
        // Calls is not cleared between the moves, so the text stays empty only if none of the
        // moves so far has logged anything.
        EXPECT_EQ(f.Window.Calls, "");
    }
    EXPECT_EQ(f.Program.ViewedFile, nullptr);
}

TEST(ViewControllerTest, TooLargeDocumentIsOfferedToTheBrowserAndNotShown) {
    // Both replies must end in the same state; the reply decides only whether the browser is
    // opened before the view is unloaded.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        TFixture f;
        f.Window.ListRow = 1;
        f.Window.FindSelectedFile();
        // This is about the size of the rendered document, not of the source file: b.txt passes
        // the whole-file limit, is rendered, and only then is the result found too large.
        f.Window.TooLarge = true;
        f.Window.Answer = answer;
        f.View.ViewFile();
        // No "goto #Line00012:" follows the render, since a document that is not shown has no
        // position to move to. The closing "details " is the details text being set to empty.
        EXPECT_EQ(f.Window.Calls,
                  std::string("select 1; details b.txt (Whole file); render b.txt kind 1; "
                              "ask Results file is over 1Gb in size.; ") +
                      (answer ? "browser; " : "") + "unload; details ");
        // The view must forget the file altogether, so that no later step within matches works on
        // a document that was unloaded.
        EXPECT_EQ(f.View.ViewContent(), ViewContentNothing);
        EXPECT_EQ(f.Program.ViewedFile, nullptr);
        EXPECT_EQ(f.View.CurrentMatch(), -1);
    }
}

} // namespace
} // namespace lintrove
