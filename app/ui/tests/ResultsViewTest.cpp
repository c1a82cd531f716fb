// ResultsViewTest.cpp - the results list and the views driven through the
// window: sorting, selection, the pop-up menu, the single-file and
// all-matches views, match and file navigation, the links and Stop.
#include "WindowTestSupport.h"
#include "output/DocumentLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTextLayout>
#include <QTreeView>

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// A record with n matches on the lines given, for the list alone.
std::unique_ptr<TFileData> Record(const std::string& folder, const std::string& name, int64_t size,
                                  TDateTime date, uint8_t fileClass, int matches) {
    auto r = std::make_unique<TFileData>(folder, name);
    r->Size = size;
    r->DateTime = date;
    r->FileClass = fileClass;
    // The first argument runs from 1, so matches == 3 adds TMatch values starting with 1, 2 and 3.
    // With 0 the record stays without matches, which the test of large counts needs before it
    // switches to counting.
    for (int i = 0; i < matches; ++i)
        r->Matches.Add(TMatch(i + 1, 10, 1, 2));
    return r;
}

} // namespace

// Drives the main window as a user does, through header and row clicks, keys, commands and links,
// and checks the list, the selection and the text in the viewer. Rows come either from records
// built by Record and handed to List, or from real searches over files written to the folder that
// init makes for each test. Tests that address rows by number after a search of several files sort
// by Name first, so the order of the search does not matter. The layout tests share
// ShowWholeFirstFile, LineBlock and CharAt to compare where characters are drawn.
class ResultsViewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files;

    // Looks the column up by its caption, which must match exactly: indexOf gives -1 for an
    // unknown one and the click would then miss the header sections. A second click on the same
    // caption reverses the order, so callers have to keep track of earlier clicks.
    void ClickHeader(TTestWindow& w, const QString& caption) {
        QHeaderView* header = w.Form.FileListBox()->Details()->header();
        const int column = ResultsColumnCaptions().indexOf(caption);
        // Aims at the middle of the section, because a press near its edge would start a column
        // resize instead of a sort. A section at 200 that is 100 wide is clicked at 250.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // The row counts in the order shown now, not in the order of the search. It has to be laid out
    // and in view, as the click goes to the centre of the rectangle the view reports for its first
    // column.
    void ClickRow(TTestWindow& w, int row) {
        QTreeView* view = w.Form.FileListBox()->Details();
        const QRect rect = view->visualRect(w.Form.FileListBox()->Model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        Files.reset();
        Home.reset();
    }

    void headerClicksSortAndReverseWithTheNameTieBreak() {
        TTestWindow w;
        // Wide enough and shown before any click, since the header sections need a real position
        // inside the viewport to be hit.
        w.Form.resize(900, 600);
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        const std::string f = Files->path().toStdString();
        std::vector<std::unique_ptr<TFileData>> records;
        // The four records are chosen for ties: b.txt and c.txt share a size, a2.txt and c.txt a
        // match count, a2.txt and b.txt a class. The dates mix whole days, which are midnight,
        // with 45000.5, which is half a day later.
        records.push_back(Record(f, "b.txt", 100, 45000.5, FileClassText, 1));
        records.push_back(Record(f, "A.txt", 300, 45001.0, FileClassBinary, 3));
        records.push_back(Record(f, "c.txt", 100, 44000.0, FileClassUnknown, 2));
        records.push_back(Record(f, "a2.txt", 50, 45002.0, FileClassText, 2));
        w.List(std::move(records));

        // The steps build on each other and cannot be reordered: the second "Size" reverses the
        // first, while "Matches" starts in its natural order although "Name" was just reversed. By
        // size the order is 300, 100, 100, 50; reversed it is 50, 100, 100, 300 with b.txt still
        // before c.txt. By name A.TXT comes before A2.TXT because a dot sorts below a digit.
        const struct {
            const char* Caption;
            QStringList Order;
        } steps[] = {
            {"Size", {"A.txt", "b.txt", "c.txt", "a2.txt"}}, // largest first, names A-Z
            {"Size", {"a2.txt", "b.txt", "c.txt", "A.txt"}}, // reversed, ties still A-Z
            {"Name", {"A.txt", "a2.txt", "b.txt", "c.txt"}}, // upper-cased
            {"Name", {"c.txt", "b.txt", "a2.txt", "A.txt"}},
            {"Matches", {"A.txt", "a2.txt", "c.txt", "b.txt"}}, // a new key starts natural
            {"T", {"A.txt", "a2.txt", "b.txt", "c.txt"}},       // binary, text, unreadable
            {"Date/Time", {"a2.txt", "A.txt", "b.txt", "c.txt"}},
        };
        for (const auto& step : steps) {
            ClickHeader(w, step.Caption);
            QCOMPARE(w.Names(), step.Order);
            // The records themselves are in the shown order.
            for (int i = 0; i < w.Rows(); ++i)
                QCOMPARE(w.Form.FileList()[i], w.Form.FileListBox()->Model()->Record(i));
        }
        // Unreadable files show "B".
        QCOMPARE(w.Cell(3, ColumnClass), QString("B"));
        // The list is still in the newest-first order of the last step, so row 0 is a2.txt, a text
        // file, and row 3 is c.txt.
        QCOMPARE(w.Cell(0, ColumnClass), QString("T"));
        // A midnight date shows no time.
        QVERIFY(!w.Cell(w.Names().indexOf("c.txt"), ColumnDateTime).contains(':'));
        QVERIFY(w.Cell(w.Names().indexOf("b.txt"), ColumnDateTime).contains(':'));
    }

    void matchCountsPastThirtyTwoBitsShowAndSortWhole() {
        TTestWindow w;
        w.Form.resize(900, 600);
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        const std::string f = Files->path().toStdString();
        // Values that go wrong if any step narrows them: 4294967297 cut to 32 bits is 1 and would
        // sort below 2, and 3000000000 as a signed 32-bit number is -1294967296.
        const struct {
            const char* Name;
            int64_t Matches;
        } files[] = {
            {"two.txt", 2}, {"past32.txt", (int64_t{1} << 32) + 1}, {"three.txt", 3000000000}};
        std::vector<std::unique_ptr<TFileData>> records;
        for (const auto& file : files) {
            records.push_back(Record(f, file.Name, 10, 45000.5, FileClassText, 0));
            // Switches the record to counting before the total is added, so billions of matches
            // can be claimed without storing one TMatch for each.
            records.back()->Matches.CountOnly();
            records.back()->Matches.AddCounted(file.Matches);
        }
        w.List(std::move(records));
        ClickHeader(w, "Matches");
        QCOMPARE(w.Names(), QStringList({"past32.txt", "three.txt", "two.txt"}));
        QCOMPARE(w.Cell(0, ColumnMatches), QString("4294967297"));
        QCOMPARE(w.Cell(1, ColumnMatches), QString("3000000000"));
        QCOMPARE(w.Cell(2, ColumnMatches), QString("2"));
    }

    void aSortKeepsTheSelectedFileSelectedAndShown() {
        WriteFile(*Files, "one.txt", "hello\n");
        WriteFile(*Files, "two.txt", "hello\nhello\n");
        WriteFile(*Files, "three.txt", "xx hello\n");
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "hello");
        ClickHeader(w, "Name");
        ClickRow(w, 1); // three.txt
        QCOMPARE(QString::fromStdString(w.Form.ProgramData().SelectedItem->FileName),
                 QString("three.txt"));
        QCOMPARE(w.Form.DetailsText(1), QString("three.txt (Matches only)"));
        ClickHeader(w, "Matches");
        QCOMPARE(w.Names().first(), QString("two.txt"));
        // Sorted by name the rows are one, three, two; by matches two.txt leads with its two hits
        // and the tie goes by name: two, one, three. The selection therefore has to move from row
        // 1 to row 2 with its file, not stay on the row number.
        QCOMPARE(w.Form.FileListBox()->SelectedRow(), w.Names().indexOf("three.txt"));
        QCOMPARE(QString::fromStdString(w.Form.ProgramData().SelectedItem->FileName),
                 QString("three.txt"));
        QCOMPARE(w.Form.DetailsText(1), QString("three.txt (Matches only)"));
        // Header clicks are ignored unless idle.
        w.Form.ProgramData().RunState = RunStateSearching;
        const QStringList before = w.Names();
        ClickHeader(w, "Name");
        QCOMPARE(w.Names(), before);
        w.Form.ProgramData().RunState = RunStateIdle;
    }

    void popupMenuShowsWhatTheSelectionAllows() {
        TTestWindow w;
        const std::string f = Files->path().toStdString();
        std::vector<std::unique_ptr<TFileData>> records;
        records.push_back(Record(f, "plain.txt", 10, 45000, FileClassText, 1));
        // The folder of this record differs from where its archive lies. The list must show
        // ZipName in the folder column, which the check after List compares.
        auto member = Record(f + "/~lintrove.t", "member.txt", 10, 45000, FileClassText, 1);
        member->InZip = true;
        member->ZipName = f + "/archive.zip";
        records.push_back(std::move(member));
        w.List(std::move(records));
        QCOMPARE(w.Cell(1, ColumnFolder), Files->filePath("archive.zip"));

        auto visible = [&] {
            // Prepares the menu for the current selection, so it has to run before the actions are
            // read; otherwise the lambda would report the entries of the previous selection.
            w.Form.PopupMenuPopup();
            QStringList shown;
            for (QAction* a : w.Form.PopupMenu()->actions())
                if (a->isVisible()) shown << (a->isSeparator() ? "-" : a->text());
            return shown;
        };
        // Without a selection only the entries that need no particular file are left, and the
        // separators belonging to hidden groups must be hidden too.
        QCOMPARE(visible(), QStringList({"View", "-", "Search these files...", "Replace..."}));
        QVERIFY(w.Form.PopupItem("PopupSearchAgain")->isEnabled());
        w.Form.FileListBox()->SelectRow(0);
        QCOMPARE(visible(), QStringList({"View", "-", "Search these files...", "Replace...", "-",
                                         "View matches in plain.txt", "View plain.txt", "-",
                                         "Edit plain.txt"}));
        w.Form.FileListBox()->SelectRow(1);
        QCOMPARE(visible().last(), QString("Extract member.txt from ZIP..."));
        QVERIFY(w.Form.PopupItem("PopupDetails")->isChecked());

        // View styles keep the selection.
        w.Form.PopupItem("PopupLargeIcons")->trigger();
        QCOMPARE(w.Form.FileListBox()->ViewStyle(), 0);
        QCOMPARE(w.Form.FileListBox()->CurrentView(),
                 static_cast<QAbstractItemView*>(w.Form.FileListBox()->Icons()));
        QCOMPARE(w.Form.FileListBox()->SelectedRow(), 1);
        // The menu is prepared again before its check marks are read, as the style changed after
        // the last time it was opened.
        w.Form.PopupMenuPopup();
        QVERIFY(w.Form.PopupItem("PopupLargeIcons")->isChecked());
    }

    void wholeFileViewStepsThroughMatchesAndDownLoadsTheNextFile() {
        WriteFile(*Files, "a.txt", "hello one\nx\nx\nhello two\nx\nhello three\n");
        WriteFile(*Files, "b.txt", "nothing\nhello b\n");
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "hello");
        ClickHeader(w, "Name");
        QVERIFY(!w.Enabled("NextMatchButton"));
        w.Form.Command("WholeFileButton")->trigger();
        QCOMPARE(w.Form.View().ViewMode(), 3);
        QCOMPARE(w.Form.DetailsText(1), QString("a.txt (Whole file)"));
        QCOMPARE(w.Form.View().CurrentMatch(), 0);
        QVERIFY(w.Shown().contains("00002:"));
        QVERIFY(w.Enabled("NextMatchButton"));
        QVERIFY(!w.Enabled("PreviousMatchButton"));
        w.Form.Command("NextMatchButton")->trigger();
        w.Form.Command("NextMatchButton")->trigger();
        QCOMPARE(w.Form.View().CurrentMatch(), 2);
        QVERIFY(!w.Enabled("NextMatchButton"));
        QVERIFY(w.Enabled("PreviousMatchButton"));
        // The viewer stands on the anchor of line 6.
        const int at = w.Form.HTMLWindow()->textCursor().position();
        QCOMPARE(w.Form.HTMLWindow()->document()->toPlainText().mid(at, 6), QString("00006:"));
        w.Form.Command("PreviousMatchMenuItem")->trigger();
        QCOMPARE(w.Form.View().CurrentMatch(), 1);

        // Down in the list: the next file's whole view.
        QTreeView* view = w.Form.FileListBox()->Details();
        // The key click is meant for the list, so it takes the focus from whatever had it after
        // the menu commands.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(w.Form.DetailsText(1), QString("b.txt (Whole file)"));
        QCOMPARE(QString::fromStdString(w.Form.ProgramData().ViewedFile->FileName),
                 QString("b.txt"));

        // The matches-only view: no match stepping.
        w.Form.Command("MatchesOnlyButton")->trigger();
        QCOMPARE(w.Form.DetailsText(1), QString("b.txt (Matches only)"));
        QVERIFY(!w.Enabled("NextMatchButton"));
        QVERIFY(!w.Enabled("PreviousMatchButton"));
    }

    void wholeFileLimitIsOneMillionBytes() {
        QByteArray exact(1'000'000, 'x');
        // Replaces six bytes with six, so the size stays at exactly 1000000, the largest that
        // still loads. The second file has one byte more and is the smallest that is refused.
        exact.replace(0, 6, "hello\n");
        WriteFile(*Files, "exact.txt", exact);
        WriteFile(*Files, "over.txt", exact + "y");
        TTestWindow w;
        w.Search(Files->path().toStdString(), "hello");
        ClickHeader(w, "Name"); // exact.txt, over.txt
        w.Form.FileListBox()->SelectRow(1);
        // The row is selected by code and not by a click, so FindSelectedFile is called before the
        // view command acts on the selection.
        w.Form.FindSelectedFile();
        w.Form.Command("WholeFileButton")->trigger();
        QCOMPARE(int(w.Messages.size()), 1);
        QCOMPARE(w.Messages[0].Caption, QString("Can't load file"));
        QCOMPARE(w.Messages[0].Title, QString("The file is too large"));
        QCOMPARE(w.Messages[0].Text,
                 QString("Lintrove cannot load over.txt because it is over 1 Mb in size."));
        // A refused load must leave no viewed file behind, yet keep the row selected so the user
        // can go on from there.
        QVERIFY(w.Form.ProgramData().ViewedFile == nullptr);
        QCOMPARE(w.Form.FileListBox()->SelectedRow(), 1);

        w.Form.FileListBox()->SelectRow(0);
        w.Form.FindSelectedFile();
        w.Form.Command("WholeFileButton")->trigger();
        // Still the one message from the refused file: the file at the limit added none.
        QCOMPARE(int(w.Messages.size()), 1);
        QCOMPARE(w.Form.DetailsText(1), QString("exact.txt (Whole file)"));
    }

    void matchesCommandSelectsTheFirstRowAndNextFileFollowsAllMatches() {
        WriteFile(*Files, "a.txt", "hello a\n");
        WriteFile(*Files, "b.txt", "hello b\n");
        TTestWindow w;
        // Enabled by hand, as the handler is to be tried on a list that has no rows yet; it may
        // then change the mode but must not reach for a first file.
        w.Form.Command("MatchesOnlyButton")->setEnabled(true);
        w.Form.MatchesOnlyClick(); // empty list: only the mode
        QCOMPARE(w.Form.View().ViewMode(), 2);
        w.Search(Files->path().toStdString(), "hello");
        ClickHeader(w, "Name");
        w.Form.Command("MatchesOnlyButton")->trigger();
        QCOMPARE(w.Form.FileListBox()->SelectedRow(), 0);
        QCOMPARE(w.Form.DetailsText(1), QString("a.txt (Matches only)"));

        w.Form.Command("ViewAllButton")->trigger();
        QCOMPARE(w.Form.DetailsText(1), QString("All matches in all files"));
        // The all-matches view belongs to no single file, so the selection is cleared. The steps
        // below depend on that: going back does nothing, and going forward starts at row 0 instead
        // of moving on from an old row.
        QCOMPARE(w.Form.FileListBox()->SelectedRow(), -1);
        QVERIFY(w.Shown().contains("hello a") && w.Shown().contains("hello b"));
        QCOMPARE(w.Form.View().ViewContent(), 2);
        QVERIFY(w.Form.Command("ViewAllButton")->isChecked());
        w.Form.Command("PreviousFileButton")->setEnabled(true);
        w.Form.PreviousFileClick(); // no selection: nothing
        QCOMPARE(w.Form.DetailsText(1), QString("All matches in all files"));
        w.Form.Command("NextFileButton")->trigger();
        QCOMPARE(w.Form.DetailsText(1), QString("a.txt (Matches only)"));
        QVERIFY(w.Form.Command("MatchesOnlyButton")->isChecked());
        w.Form.Command("NextFileButton")->trigger();
        QCOMPARE(w.Form.DetailsText(1), QString("b.txt (Matches only)"));
        // b.txt is the last row, so there is no further file to step to.
        QVERIFY(!w.Enabled("NextFileButton"));
    }

    void matchWindowLinkRendersTheFileAgainButNotTheLog() {
        WriteFile(*Files, "a.txt", "1\n2\n3\n4\nhello\n6\n7\n8\n9\n");
        TTestWindow w;
        w.Form.ProgramData().MatchWindow = 0;
        w.Search(Files->path().toStdString(), "hello");
        // The search log is shown: the setting changes, nothing is rendered.
        const QString log = w.Shown();
        // The digits after SMW are the new window size. No file is viewed at this point, so only
        // the setting may change and the log must stay as it is.
        w.Form.HTMLWindowHotSpotClick("SMW3");
        QCOMPARE(w.Form.ProgramData().MatchWindow, 3);
        QCOMPARE(w.Shown(), log);

        w.Form.FileListBox()->SelectRow(0);
        w.Form.FindSelectedFile();
        w.Form.ShowFile(0);
        QVERIFY(w.Shown().contains("00002:") && w.Shown().contains("00008:"));
        QVERIFY(!w.Shown().contains("00001:"));
        w.Form.HTMLWindowHotSpotClick("SMW1");
        QVERIFY(!w.Shown().contains("00003:"));
        QVERIFY(w.Shown().contains("00004:") && w.Shown().contains("00006:"));

        // A toggle flips its setting and renders again.
        const bool numbers = w.Form.HTMLWin()->LineNumbers;
        w.Form.HTMLWindowHotSpotClick("ToggleLineNumbers");
        QCOMPARE(w.Form.HTMLWin()->LineNumbers, !numbers);
        QVERIFY(!w.Shown().contains("00005:"));
        // Case matters: no such toggle.
        w.Form.HTMLWindowHotSpotClick("togglelinenumbers");
        QCOMPARE(w.Form.HTMLWin()->LineNumbers, !numbers);
    }

    void aLinkClickedInTheViewerIsReportedAsWritten() {
        WriteFile(*Files, "a.txt", "hello\n");
        TTestWindow w;
        w.Form.resize(900, 600);
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        w.Search(Files->path().toStdString(), "hello");
        w.Form.Command("ViewAllButton")->trigger();
        QStringList targets;
        connect(w.Form.HTMLWindow(), &THTMLWindow::HotSpotClick, this,
                [&](const QString& t) { targets << t; });
        // Find the "File contents" link and click it.
        QTextCursor found = w.Form.HTMLWindow()->document()->find("File contents");
        QVERIFY(!found.isNull());
        QTextCursor at(w.Form.HTMLWindow()->document());
        // Two characters into the found text, so the click lands inside the link and not on its
        // border, where it could miss.
        at.setPosition(found.selectionStart() + 2);
        const QRect rect = w.Form.HTMLWindow()->cursorRect(at);
        QTest::mouseClick(w.Form.HTMLWindow()->viewport(), Qt::LeftButton, {}, rect.center());
        // Comparing the whole list also proves that one click reports its target once.
        QCOMPARE(targets, QStringList({"ToggleFileContents"}));
        QVERIFY(!w.Form.HTMLWin()->ShowFileContents);
    }

    void toggleDuringALoadOnlyChangesTheSetting() {
        WriteFile(*Files, "a.txt", QByteArray("hello\n").repeated(300));
        TTestWindow w;
        w.Search(Files->path().toStdString(), "hello");
        w.Form.FileListBox()->SelectRow(0);
        w.Form.FindSelectedFile();
        int renders = 0;
        bool fancyBefore = w.Form.HTMLWin()->Fancy;
        w.Form.Services().OnPump = [&] {
            // The order of the two conditions matters: renders is counted only while the state is
            // 2. The first such call sees 0 and goes on, later ones return early, so the link is
            // clicked once. A second click would flip Fancy back and hide a failure.
            if (w.Form.ProgramData().RunState != 2 || renders++) return;
            w.Form.HTMLWindowHotSpotClick("TogglePlain");
        };
        w.Form.ShowFile(0);
        QCOMPARE(w.Form.HTMLWin()->Fancy, !fancyBefore);
        // Shows that the hook did run during the load; otherwise the toggle would not have been
        // tried at all.
        QCOMPARE(renders > 0, true);
        QCOMPARE(w.Form.ProgramData().RunState, uint8_t(0));
    }

    void stopDuringAllMatchesKeepsWhatWasRenderedWithTheNote() {
        WriteFile(*Files, "a.txt", QByteArray("hello a\n").repeated(50));
        WriteFile(*Files, "b.txt", QByteArray("hello b\n").repeated(50));
        WriteFile(*Files, "c.txt", QByteArray("hello c\n").repeated(50));
        TTestWindow w;
        w.Search(Files->path().toStdString(), "hello");
        ClickHeader(w, "Name");
        int pumps = 0;
        w.Form.Services().OnPump = [&] {
            if (w.Form.ProgramData().RunState != 2) return;
            // Equality and not "at least", so Stop is pressed once. The 60th call has to fall
            // after some of a.txt is rendered and before c.txt is reached, which is what the
            // checks on the text rely on; changing the 50 lines per file or the pump rate can move
            // that point.
            if (++pumps == 60) {
                // A failing QVERIFY in here leaves only the lambda, but the test is still marked
                // as failed.
                QVERIFY(!w.Enabled("ViewAllButton"));
                QVERIFY(w.Enabled("StopButton"));
                w.Form.Command("StopButton")->trigger();
            }
        };
        w.Form.Command("ViewAllButton")->trigger();
        const QString shown = w.Shown();
        QVERIFY(shown.contains("hello a"));
        QVERIFY(shown.contains("** File loading aborted by user **"));
        QVERIFY(!shown.contains("hello c"));
        QCOMPARE(w.Form.ProgramData().RunState, uint8_t(0));
        QVERIFY(w.Enabled("StartButton"));
    }

    void tooLargeDocumentIsOfferedToTheBrowser() {
        // 11 000 matching lines of 1000 characters: over 10 000 000 written.
        QByteArray line(999, 'q');
        line.prepend("h");
        line.append('\n');
        // Each line is one h, 999 q and a newline, 1001 bytes with one hit, so the file has 10100
        // * 1001 = 10110100 bytes.
        WriteFile(*Files, "big.txt", line.repeated(10'100));
        TTestWindow w;
        w.Search(Files->path().toStdString(), "h");
        w.Form.HTMLWin()->ShowMatchesOnly = false;
        // The reply to the question has to be in place before the command, as the question is
        // asked while the command runs.
        w.Answer = true;
        w.Form.Command("ViewAllButton")->trigger();
        QCOMPARE(w.Questions.size(), 1);
        QVERIFY(w.Questions[0].startsWith("Results file is over 1Gb in size.|There are too many"));
        QCOMPARE(w.Opened.size(), 1);
        QCOMPARE(w.Opened[0].toLocalFile(),
                 QString::fromStdString(w.Form.HTMLWin()->DocumentFileName()));
        // No opener: reported, not a crash.
        w.OpenerWorks = false;
        w.Form.PopupItem("OpenInBrowser")->trigger();
        QCOMPARE(w.Messages.back().Title, QString("Execution Error"));
    }

    // The whole-file view of the first listed file, laid out in a shown window.
    void ShowWholeFirstFile(TTestWindow& w, bool fixedFont, bool wordWrap) {
        w.Form.resize(900, 600);
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        w.Search(Files->path().toStdString(), "hit");
        // Callers write a single file that contains "hit"; with more files row 0 would depend on
        // the search order.
        QCOMPARE(w.Rows(), 1);
        // The settings are made before ShowFile because they decide how the document is written.
        // LineBlock needs the line numbers, and the callers' expected texts start with them.
        w.Form.HTMLWin()->Fancy = true;
        w.Form.HTMLWin()->Filenames = true;
        w.Form.HTMLWin()->LineNumbers = true;
        w.Form.HTMLWin()->FixedFont = fixedFont;
        w.Form.HTMLWin()->WordWrap = wordWrap;
        w.Form.FileListBox()->SelectRow(0);
        w.Form.FindSelectedFile();
        w.Form.ShowFile(1);
        // Lets pending layout and scroll bar updates run, since the callers read positions and
        // sizes right after this.
        QCoreApplication::processEvents();
    }
    // The block that shows line n of the viewed file.
    static QTextBlock LineBlock(const TTestWindow& w, int n) {
        // Finds the line by the number at the start of its block, so it works only with line
        // numbers switched on. If no block has the number it returns an invalid one, and callers
        // must check isValid before using it.
        const QString number = QString::fromStdString(FormatLineNumber(n));
        for (QTextBlock b = w.Form.HTMLWindow()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(number)) return b;
        return {};
    }
    // Where the character at offset of block b is drawn, in the viewport.
    static QRect CharAt(const TTestWindow& w, const QTextBlock& b, int offset) {
        QTextCursor cursor(b);
        // Cursor positions count from the start of the document, so the block's own position is
        // added. The offset includes the line number: the text of a line starts at 7, after
        // "00002: ". An offset equal to the block's length gives the place just after its last
        // character.
        cursor.setPosition(b.position() + offset);
        return w.Form.HTMLWindow()->cursorRect(cursor);
    }

    void eachLineShowsOnceWithItsBlanksAndTabStops_data() {
        QTest::addColumn<bool>("fixedFont");
        QTest::newRow("proportional") << false;
        QTest::newRow("fixed font") << true;
    }
    void eachLineShowsOnceWithItsBlanksAndTabStops() {
        QFETCH(bool, fixedFont);
        // Each line tests one thing: leading blanks, a tab after two characters (filled with 6
        // blanks up to column 8), a ruler of eight characters before its Z, and two tabs in a row
        // (16 blanks). Only the first contains "hit", so the file is listed.
        WriteFile(*Files, "layout.txt", "    four blanks hit\nab\tZ\n12345678Z\n\t\tdeep\nlast\n");
        TTestWindow w;
        ShowWholeFirstFile(w, fixedFont, false);
        QTextBlock first = LineBlock(w, 1);
        QVERIFY(first.isValid());
        const QStringList expected = {"00001:     four blanks hit", "00002: ab      Z",
                                      "00003: 12345678Z", "00004:                 deep",
                                      "00005: last"};
        QAbstractTextDocumentLayout* layout = w.Form.HTMLWindow()->document()->documentLayout();
        QTextBlock b = first;
        for (const QString& text : expected) {
            // One block per line, one line per block, nothing between them.
            QVERIFY2(b.isValid(), qPrintable(text));
            QCOMPARE(b.text(), text);
            QCOMPARE(b.layout()->lineCount(), 1);
            // The block must be no taller than its one line of text, within a pixel for rounding;
            // any margin or extra break would make it taller.
            QVERIFY(qAbs(layout->blockBoundingRect(b).height() - b.layout()->lineAt(0).height()) <
                    1.0);
            const QTextBlock next = b.next();
            if (text != expected.last())
                QCOMPARE(layout->blockBoundingRect(next).top(),
                         layout->blockBoundingRect(b).bottom());
            b = next;
        }
        // A tab stops at column 8 of the line text, as a blank-filled line shows.
        const QTextBlock tab = first.next();
        const QTextBlock ruler = tab.next();
        // 7 characters of line number and 8 columns of text make 15, the offset of Z both in this
        // line and in the ruler line.
        const int z = int(QString("00002: ab      ").size());
        QCOMPARE(tab.text().at(z), QChar('Z'));
        // Only with a fixed font do six blanks take the same width as six digits, so in the
        // proportional case the positions are not comparable and the text check has to do.
        if (fixedFont) {
            QCOMPARE(CharAt(w, tab, z).left(), CharAt(w, ruler, z).left());
            const int lineStart = int(QString("00002: ").size());
            const int eight =
                CharAt(w, ruler, lineStart + 8).left() - CharAt(w, ruler, lineStart).left();
            QCOMPARE(CharAt(w, tab, z).left() - CharAt(w, tab, lineStart).left(), eight);
        }
    }

    void wordWrapOffKeepsALongLineOnOneLineWithAHorizontalScrollBar_data() {
        QTest::addColumn<bool>("fixedFont");
        QTest::addColumn<bool>("wordWrap");
        QTest::newRow("proportional, no wrap") << false << false;
        QTest::newRow("fixed font, no wrap") << true << false;
        QTest::newRow("proportional, wrap") << false << true;
        QTest::newRow("fixed font, wrap") << true << true;
    }
    void wordWrapOffKeepsALongLineOnOneLineWithAHorizontalScrollBar() {
        QFETCH(bool, fixedFont);
        QFETCH(bool, wordWrap);
        // 190 times five characters plus "end" are 953 characters, too wide for a window of 900
        // pixels in either font. The short first line carries the hit that gets the file listed.
        WriteFile(*Files, "long.txt", "short hit\n" + QByteArray("word ").repeated(190) + "end\n");
        TTestWindow w;
        ShowWholeFirstFile(w, fixedFont, wordWrap);
        const QTextBlock longLine = LineBlock(w, 2);
        QVERIFY(longLine.isValid());
        QVERIFY(longLine.text().endsWith("word end"));
        QScrollBar* across = w.Form.HTMLWindow()->horizontalScrollBar();
        // Taken before any scrolling, so it can serve as the reference for the position after the
        // bar is moved.
        const QRect end = CharAt(w, longLine, int(longLine.text().size()));
        if (wordWrap) {
            QVERIFY(longLine.layout()->lineCount() > 1);
            QVERIFY(end.right() < w.Form.HTMLWindow()->viewport()->width());
        } else {
            QCOMPARE(longLine.layout()->lineCount(), 1);
            QVERIFY(across->isVisible());
            QVERIFY(across->maximum() > 0);
            // Scrolled to the right the line's end comes into view on the same line.
            QVERIFY(end.left() > w.Form.HTMLWindow()->viewport()->width());
            across->setValue(across->maximum());
            const QRect scrolled = CharAt(w, longLine, int(longLine.text().size()));
            // The same height before and after shows that the end was reached by moving sideways
            // and not by a wrap.
            QCOMPARE(scrolled.top(), end.top());
            QVERIFY(scrolled.left() < w.Form.HTMLWindow()->viewport()->width());
        }
    }

    void viewerDecodesEachLineAsUtf8OrLatin1() {
        QCOMPARE(THTMLWindow::DecodeLine("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
        // 0xE9 starts a sequence of three bytes in UTF-8 and nothing follows it here, so the line
        // is not valid UTF-8 and is read as Latin-1.
        QCOMPARE(THTMLWindow::DecodeLine("caf\xe9"), QString::fromLatin1("caf\xe9"));
        // A sequence cut by the line cut does not make the line Latin-1.
        QCOMPARE(THTMLWindow::DecodeLine("\xc3\xa9t\xe2\x82<br>"),
                 QString::fromUtf8("\xc3\xa9t<br>"));
        // Without a whole UTF-8 character a lone lead byte is Latin-1.
        QCOMPARE(THTMLWindow::DecodeLine("caf\xe9<br>"), QString::fromLatin1("caf\xe9<br>"));
    }

    void columnWidthsAreKeptByCaption() {
        {
            TTestWindow w;
            w.Form.show();
            QHeaderView* header = w.Form.FileListBox()->Details()->header();
            // Moves Size to the front, so that widths saved by position instead of by caption
            // would come back on the wrong columns.
            header->moveSection(header->visualIndex(ColumnSize), 0);
            w.Form.FileListBox()->SetColumnWidth(ColumnSize, 133);
            w.Form.FileListBox()->SetColumnWidth(ColumnName, 211);
            // The widths have to be stored by the time the first window is closed and destroyed,
            // since the second one is created right after this block and reads them at its start.
            QVERIFY(w.Form.close());
        }
        TTestWindow again;
        again.Form.show();
        QCOMPARE(again.Form.FileListBox()->ColumnWidth(ColumnSize), 133);
        QCOMPARE(again.Form.FileListBox()->ColumnWidth(ColumnName), 211);
        // This width was not changed in the first window, so restoring the others must leave it at
        // 150.
        QCOMPARE(again.Form.FileListBox()->ColumnWidth(ColumnType), 150);
    }
};

QTEST_MAIN(ResultsViewTest)
#include "ResultsViewTest.moc"
