// WindowSearchTest.cpp - searches driven through the real window: the rows
// and texts a user sees, Stop, the command states while a search runs, the
// start-up step and its command line, New Window.
#include "WindowTestSupport.h"

#include "engine/SearchEngine.h"
#include "ui/HelpWindow.h"
#include "ui/dialogs/InfoDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTreeView>

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
public:
    // The widget does not own the filter. Declare the counter after the window, so that it is
    // destroyed first and takes itself off the widget.
    explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Paints = 0;

protected:
    // Returning false passes the event on, so the widget still paints as usual while being
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// Reads the label itself. StatusText() and DetailsText() may already hold a newer text that the
// throttled label does not show yet, so comparing the two tells whether the screen has caught up.
QString Painted(const TMainForm& form, const char* label) {
    return form.findChild<QLabel*>(label)->text();
}

} // namespace

// Each test searches a small temporary folder through a real window. Where something has to happen
// in the middle of a run, the test hangs a function on the OnPump service, which the window calls
// while it searches; RunState 1 there marks a search in progress. Rows, panel texts and command
// states are then checked after the triggering call returns.
class WindowSearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files;

    // Searching *.txt for "hello" reads three files and finds three matches in two of them: two in
    // alpha.txt and one in beta.txt. Tests that add files build their expected counts on these
    // numbers.
    void MakeFixture() {
        WriteFile(*Files, "alpha.txt", "hello world\nnothing here\nhello again\n");
        WriteFile(*Files, "beta.txt", "no match\nsay hello\n");
        WriteFile(*Files, "gamma.txt", "nothing at all\n");
        // Holds the search text but has the wrong extension, so a file mask that is ignored shows
        // up as an extra row.
        WriteFile(*Files, "delta.log", "hello but not listed\n");
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        MakeFixture();
    }
    // Undoes init() in reverse order: the folder goes first, then the home that was set up before
    // it.
    void cleanup() {
        Files.reset();
        Home.reset();
    }

    void searchListsTheFilesWithMatchesAndSummarises() {
        TTestWindow w;
        w.Form.show();
        w.Search(Files->path().toStdString(), "hello");
        QCOMPARE(w.Rows(), 2);
        QStringList names = w.Names();
        // The order in which a folder is read is not fixed, so the names are sorted before
        // comparing, and the row of alpha.txt is looked up below.
        names.sort();
        QCOMPARE(names, QStringList({"alpha.txt", "beta.txt"}));
        const int alpha = w.Names().indexOf("alpha.txt");
        QCOMPARE(w.Cell(alpha, ColumnClass), QString("T"));
        QCOMPARE(w.Cell(alpha, ColumnFolder), Files->path());
        QCOMPARE(w.Cell(alpha, ColumnMatches), QString("2"));
        QCOMPARE(w.Cell(alpha, ColumnSize),
                 QString::number(QFileInfo(Files->filePath("alpha.txt")).size()));
        QVERIFY(!w.Cell(alpha, ColumnType).isEmpty());
        QCOMPARE(w.Form.StatusText(), QString("Search complete"));
        QCOMPARE(
            w.Form.DetailsText(0),
            QString("'hello' in *.txt: 3 matches in 2 files. 3 files searched. 0 files skipped."));
        QVERIFY(w.Form.DetailsText(1).contains("Kb searched in 0m"));
        QCOMPARE(w.Form.ProgramData().RunState, uint8_t(0));
        QVERIFY(w.Enabled("StartButton"));
        QVERIFY(!w.Enabled("StopButton"));
        QVERIFY(w.Enabled("SearchAgainButton"));
        QVERIFY(w.Enabled("NextFileButton"));
        QVERIFY(!w.Enabled("PreviousFileButton"));
        QVERIFY(w.Errors.isEmpty());
        // A screenshot for the eye (kept in /tmp).
        w.Form.resize(900, 560);
        w.Form.Command("ViewAllButton")->trigger();
        w.Form.grab().save("/tmp/lintrove-window.png");
    }

    // Thirty added files and the two from the fixture would give 32 rows if the run finished;
    // fewer than that shows that Stop cut it short.
    void stopDuringTheSearchEndsItAndSaysSo() {
        for (int i = 0; i < 30; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        w.Form.show();
        QStringList states;
        w.Form.Services().OnPump = [&] {
            // Waits until two rows are listed, so that the run has results to keep when it is
            // stopped.
            if (w.Form.ProgramData().RunState != 1 || w.Rows() < 2) return;
            // What the toolbar offers while the search runs.
            for (const char* name :
                 {"StartButton", "NewSearchButton", "OpenSearchButton", "SearchAgainButton",
                  "ViewAllButton", "NextFileButton", "StopButton", "NewWindowButton",
                  "HorizontalSplitButton", "VerticalSplitButton", "HelpButton"})
                states << QString("%1=%2").arg(name).arg(w.Enabled(name));
            QVERIFY(!w.Form.close()); // refused while busy
            w.Form.Command("StopButton")->trigger();
            w.Form.Services().OnPump = nullptr;
        };
        w.Search(Files->path().toStdString(), "hello");
        // arg() formats a bool as a number, so 0 stands for disabled and 1 for enabled. The exact
        // list also proves that the block ran once, and that it ran at all.
        QCOMPARE(states,
                 QStringList({"StartButton=0", "NewSearchButton=0", "OpenSearchButton=0",
                              "SearchAgainButton=0", "ViewAllButton=0", "NextFileButton=0",
                              "StopButton=1", "NewWindowButton=1", "HorizontalSplitButton=1",
                              "VerticalSplitButton=1", "HelpButton=1"}));
        QCOMPARE(w.Form.StatusText(), QString("Search terminated by user"));
        QVERIFY(w.Rows() >= 2);
        QVERIFY(w.Rows() < 32);
        // The close() tried during the run must not take effect afterwards either.
        QVERIFY(w.Form.isVisible());
        QVERIFY(w.Enabled("StartButton"));
    }

    void statusLineAndProgressAreNotRepaintedForEveryFile() {
        const int files = 300;
        for (int i = 0; i < files; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        // Painted at the first pump and at the end only, however slow the
        // machine: the count below does not depend on the run's speed.
        w.Form.SetStatusIntervalMs(60'000);
        // The counters are attached once the window is exposed, so that the paints of its first
        // showing do not use up the allowance checked below.
        TPaintCounter status(w.Form.findChild<QLabel*>("StatusPanel0"));
        TPaintCounter progress(w.Form.ProgressBar());
        // Every call is taken at once; what the screen shows may lag behind.
        QStringList seen;
        // Counts the pumps at which the reported position differs from the number of files
        // searched. It must stay 0 although the bar on screen is repainted far less often.
        int lagging = 0;
        w.Form.Services().OnPump = [&] {
            if (w.Form.ProgramData().RunState != 1) return;
            seen << w.Form.StatusText();
            if (w.Form.ProgressPosition() != w.Form.SearchStats().FilesSearched) ++lagging;
        };
        w.Form.SearchData().SearchString = "hello";
        w.Form.SearchData().SetFileSpecs("*.txt");
        // The quotes keep a path with spaces in one piece, since a space separates folders in this
        // text.
        w.Form.SearchData().SetFolders("\"" + Files->path().toStdString() + "\"");
        w.Form.SearchData().RecurseSubdirectories = false;
        // The files are counted before the search, and the bar's maximum is checked against that
        // number below: 300 added files and the 3 of the fixture.
        w.Form.SearchData().CountFilesFirst = true;
        w.Form.SearchData().SearchMode = TSearchMode::Quick;
        w.Form.Command("StartButton")->trigger();
        // gamma.txt is searched but has no match, so the fixture adds two rows, not three.
        QCOMPARE(w.Rows(), files + 2);
        QVERIFY(!seen.isEmpty());
        QVERIFY(seen.last().startsWith("Searching " + Files->path() + "/"));
        QCOMPARE(lagging, 0);
        // Far fewer paints than files (a paint per file is the fault).
        QVERIFY2(status.Paints < files / 10, qPrintable(QString::number(status.Paints)));
        QVERIFY2(progress.Paints < files / 10, qPrintable(QString::number(progress.Paints)));
        // The run's end is painted: the widgets show what the getters say.
        QCOMPARE(w.Form.StatusText(), QString("Search complete"));
        QCOMPARE(Painted(w.Form, "StatusPanel0"), QString("Search complete"));
        // %1 serves twice because two numbers happen to be equal. Matches are 300 + 2 + 1 = 303,
        // and files searched are 300 + 3 = 303. Files with matches are 302.
        QCOMPARE(Painted(w.Form, "DetailsPanel0"),
                 QString("'hello' in *.txt: %1 matches in %2 files. %1 files searched. 0 files "
                         "skipped.")
                     .arg(files + 3)
                     .arg(files + 2));
        QCOMPARE(Painted(w.Form, "DetailsPanel1"), w.Form.DetailsText(1));
        QVERIFY(w.Form.DetailsText(1).contains("Kb searched in 0m"));
        QCOMPARE(w.Form.ProgressBar()->maximum(), files + 3);
        // After the run the position goes back to 0 while the maximum keeps the last run's value.
        QCOMPARE(w.Form.ProgressBar()->value(), 0);
        QCOMPARE(w.Form.ProgressPosition(), 0);
        // Idle again, a text shows at once.
        w.Form.SetStatusText("Ready");
        QCOMPARE(Painted(w.Form, "StatusPanel0"), QString("Ready"));
    }

    // With a pump only every 20 ms the search gets few chances to notice Stop. The command is
    // given at the first pump, and the run must end without needing a second one.
    void stopArrivesWhilePumpingIsThrottled() {
        for (int i = 0; i < 300; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\nhello\n");
        TTestWindow w;
        w.Form.show();
        w.Form.SetPumpIntervalMs(20); // as the window runs
        int pumps = 0;
        w.Form.Services().OnPump = [&] {
            if (++pumps == 1) w.Form.Command("StopButton")->trigger();
        };
        w.Search(Files->path().toStdString(), "hello");
        // Exactly one: 0 would mean that Stop was never pressed, 2 that the search carried on
        // after it.
        QCOMPARE(pumps, 1);
        QCOMPARE(w.Form.StatusText(), QString("Search terminated by user"));
        QCOMPARE(Painted(w.Form, "StatusPanel0"), QString("Search terminated by user"));
        // A full run would list 302 files.
        QVERIFY(w.Rows() < 300);
    }

    void aMenuOpensAndItsStopWorksWhileTheSearchRuns() {
        for (int i = 0; i < 200; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        QMenu* search = nullptr;
        // The menu is found by its title, with the ampersand that marks its shortcut letter.
        for (QAction* a : w.Form.menuBar()->actions())
            if (a->text() == "&Search") search = a->menu();
        QVERIFY(search);
        QAction* stop = w.Form.Command("StopMenuItem");
        int pumps = 0;
        bool shown = false;
        w.Form.Services().OnPump = [&] {
            if (w.Form.ProgramData().RunState != 1) return;
            ++pumps;
            // popup() returns at once, unlike exec(), so the search goes on behind the open menu.
            if (pumps == 1) search->popup(w.Form.mapToGlobal(QPoint(40, 40)));
            // The click waits for the third pump to give the menu time to appear. If it is not
            // visible by then, nothing is clicked, the search runs to its end and the check of
            // "shown" fails.
            if (pumps == 3 && search->isVisible()) {
                shown = true;
                // Clicks the place where the item is drawn instead of triggering the action, so
                // the open menu itself has to take mouse input during the run.
                QTest::mouseClick(search, Qt::LeftButton, {},
                                  search->actionGeometry(stop).center());
            }
        };
        w.Search(Files->path().toStdString(), "hello");
        QVERIFY(shown);
        QVERIFY(!search->isVisible());
        QCOMPARE(w.Form.StatusText(), QString("Search terminated by user"));
        QVERIFY(w.Rows() < 202);
    }

    // A click on a row in mid-search must select it without disturbing the run, which still has to
    // finish and list all 42 files: 40 added and two from the fixture.
    void listedRowsCanBeSelectedWhileTheSearchRuns() {
        for (int i = 0; i < 40; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        w.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        w.Form.SetStatusIntervalMs(0); // rows reach the list at every pump
        QTreeView* list = w.Form.FileListBox()->Details();
        bool clicked = false;
        int selectedDuringRun = -1;
        w.Form.Services().OnPump = [&] {
            // The mouse click is made once, at the first pump that finds at least two rows in the
            // list.
            if (clicked || w.Form.ProgramData().RunState != 1) return;
            // Asks the list's own model, because row 1 must exist there before its rectangle can
            // be worked out.
            if (w.Form.FileListBox()->Model()->rowCount() < 2) return;
            clicked = true;
            // visualRect() answers in viewport coordinates, which is why the click goes to the
            // viewport and not to the list.
            const QRect row = list->visualRect(w.Form.FileListBox()->Model()->index(1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            selectedDuringRun = w.Form.FileListBox()->SelectedRow();
            // The click selects, but starts no view while the search writes.
            QCOMPARE(w.Form.View().ViewMode(), 0);
            QCOMPARE(w.Form.DetailsText(1), QString());
        };
        w.Search(Files->path().toStdString(), "hello");
        QVERIFY(clicked);
        QCOMPARE(selectedDuringRun, 1);
        QCOMPARE(w.Form.StatusText(), QString("Search complete"));
        QCOMPARE(w.Rows(), 42);
        // The row clicked during the run does not stay behind as the selected item.
        QVERIFY(w.Form.ProgramData().SelectedItem == nullptr);
    }

    // Replace is available after a normal run and off after an inverted one. The second half runs
    // a normal search again to get a fresh list for Search Again.
    void invertedRunKeepsReplaceOffAndSearchAgainUsesTheList() {
        TTestWindow w;
        w.Search(Files->path().toStdString(), "hello");
        QVERIFY(w.Enabled("ReplaceButton"));
        w.Form.SearchData().Invert = true;
        w.Form.Command("StartButton")->trigger();
        QVERIFY(w.Form.LastRunInverted());
        QVERIFY(!w.Enabled("ReplaceButton"));
        // The gate follows the run, not a later edit of the parameters.
        w.Form.SearchData().Invert = false;
        w.Form.UpdateCommandStates();
        QVERIFY(!w.Enabled("ReplaceButton"));

        // Search again: the dialog of the mode, then only the listed files.
        w.Form.SearchData().Invert = false;
        w.Search(Files->path().toStdString(), "hello");
        w.Form.SearchData().SearchString = "again";
        // Accepts the dialog without touching its fields, so the search text set just above is the
        // one used. Of the listed files only alpha.txt contains "again".
        w.DialogResult = [](QDialog&) { return int(QDialog::Accepted); };
        w.Form.Command("SearchAgainButton")->trigger();
        QCOMPARE(w.Dialogs.last(), QString("SearchWizardDlg"));
        QCOMPARE(w.Names(), QStringList({"alpha.txt"}));
        w.Form.ProgramData().ExpertMode = true;
        // With no function set the dialog counts as cancelled, so the list from the previous
        // search must still be there.
        w.DialogResult = nullptr; // cancelled: nothing runs
        w.Form.Command("NewSearchButton")->trigger();
        QCOMPARE(w.Dialogs.last(), QString("SearchDlg"));
        QCOMPARE(w.Names(), QStringList({"alpha.txt"}));
    }

    // Qt Test calls this before init(), when there is no temporary folder yet. The rows therefore
    // carry the word FOLDER, which the test replaces with the real path.
    void startUpCodes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<bool>("showDlgOnStart");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("rows");
        QTest::newRow("beginner, nothing asked: assistant")
            << QStringList() << false << false << "SearchWizardDlg" << 0;
        QTest::newRow("expert with ShowDlgOnStart: criteria")
            << QStringList() << true << true << "SearchDlg" << 0;
        QTest::newRow("expert without ShowDlgOnStart: idle")
            << QStringList() << true << false << "" << 0;
        // The two rows are alpha.txt and beta.txt. No dialog opens, although ShowDlgOnStart is
        // set.
        QTest::newRow("positional: searches at once")
            << QStringList({"hello", "*.txt", "FOLDER"}) << false << true << "" << 2;
        // The files hold "hello" in small letters only, so a case-sensitive search for HELLO lists
        // nothing.
        QTest::newRow("options then positional: case-sensitive")
            << QStringList({"-m", "-r-", "HELLO", "*.txt", "FOLDER"}) << false << true << "" << 0;
        QTest::newRow("-P opens the criteria dialog in beginner mode")
            << QStringList({"-PFOLDER"}) << false << false << "SearchDlg" << 0;
        QTest::newRow("unknown letters and a lone dash: as nothing asked")
            << QStringList({"-z", "-"}) << true << false << "" << 0;
        QTest::newRow("-F of a missing file: defaults, and the search runs")
            << QStringList({"-FFOLDER/missing.par"}) << true << false << "" << 0;
    }
    void startUpCodes() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, expert);
        QFETCH(bool, showDlgOnStart);
        QFETCH(QString, dialog);
        QFETCH(int, rows);
        TStringList params;
        // Each argument is copied because replace() changes the string in place.
        for (QString a : arguments)
            params.push_back(a.replace("FOLDER", Files->path()).toStdString());
        TTestWindow w(true, params);
        // The mode is set after construction but before the window is shown; the start-up step
        // that depends on it waits for the splash timer.
        w.Form.ProgramData().ExpertMode = expert;
        w.Form.ProgramData().ShowDlgOnStart = showDlgOnStart;
        w.Form.show();
        QTRY_VERIFY(!w.Form.SplashTimer()->isActive());
        // With no dialog opened the joined list is an empty string, which matches the empty name
        // in the table.
        QTRY_COMPARE_WITH_TIMEOUT(w.Dialogs.join(","), dialog, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(w.Rows(), rows, 5000);
        // value(0) gives an empty string when there are no arguments, so the rows without any pass
        // through here without an index error.
        if (arguments.value(0).startsWith("-F")) {
            // The search ran with the defaults.
            QCOMPARE(w.Form.SearchData().SearchString, std::string("Not specified"));
            QCOMPARE(w.Form.StatusText(), QString("Search complete"));
            QVERIFY(w.Form.DetailsText(0).startsWith("'Not specified' in "));
        }
        if (arguments.value(0) == "-PFOLDER") {
            QCOMPARE(w.Form.SearchData().Folders, TStringList({Files->path().toStdString()}));
        }
    }

    // The folder, mask and text come from a saved parameter file alone; the command line only
    // names that file.
    void parFileOptionLoadsTheFileAndSearches() {
        const std::string par = Files->filePath("saved.par").toStdString();
        {
            // The inner block ends before the window is made, so the window shares no object with
            // the saving code and has only the file to go by.
            TSearchData saved;
            saved.SearchString = "again";
            saved.SetFileSpecs("*.txt");
            saved.SetFolders("\"" + Files->path().toStdString() + "\"");
            saved.SearchMode = TSearchMode::Quick;
            TProfile profile;
            profile.FileName = par;
            saved.SaveToProfile(profile);
        }
        TTestWindow w(true, {"-F" + par});
        w.Form.show();
        QTRY_VERIFY(!w.Form.SplashTimer()->isActive());
        QTRY_COMPARE(w.Names(), QStringList({"alpha.txt"}));
        QCOMPARE(w.Form.DataINI().FileName, par);
    }

    void newWindowStartsIdleAndIsStartedWithTheMarker() {
        // The same three arguments make a first window search at once and list two rows. Here the
        // first parameter is false, so they must be ignored and the list stays empty.
        TTestWindow secondary(false, {"hello", "*.txt", Files->path().toStdString()});
        secondary.Form.ProgramData().ExpertMode = false; // would show the assistant
        secondary.Form.show();
        // The start-up step runs when the timer fires: once it has fired,
        // the step is over and has opened nothing.
        QTRY_VERIFY(!secondary.Form.SplashTimer()->isActive());
        QVERIFY(secondary.Dialogs.isEmpty());
        QCOMPARE(secondary.Rows(), 0);
        QCOMPARE(secondary.Form.StatusText(), QString("Ready"));

        secondary.Form.Command("NewWindowButton")->trigger();
        QCOMPARE(secondary.Started.size(), 1);
        // Only the end is compared, because the folder in front of the program name depends on
        // where the test is run from.
        QVERIFY(secondary.Started[0].endsWith("/lintrove32 --new-window"));
    }

    // The window is marked hidden before the search starts, so the end of the run must be
    // announced in the tray icon's tip.
    void trayNoticeWhenTheSearchEndsMinimised() {
        TTestWindow w;
        w.Form.SetWindowHidden(true);
        w.Search(Files->path().toStdString(), "hello");
        QCOMPARE(w.Form.TaskIconTip(), QString("Lintrove search complete"));
    }

    void aFolderThatIsMissingIsReportedAndTheRunGoesOn() {
        TTestWindow w;
        w.Form.SearchData().SearchString = "hello";
        w.Form.SearchData().SetFileSpecs("*.txt");
        // Two folders in one text: the missing one first, then the quoted real one. The order
        // matters, since the run has to get past the failure to reach the files.
        w.Form.SearchData().SetFolders("/no/such/folder \"" + Files->path().toStdString() + "\"");
        w.Form.SearchData().SearchMode = TSearchMode::Quick;
        w.Form.Command("StartButton")->trigger();
        // QCOMPARE wants both sides to have the same type, hence the cast of the size to int.
        QCOMPARE(int(w.Messages.size()), 1);
        QCOMPARE(w.Messages[0].Caption, QString("Search Error"));
        QCOMPARE(w.Messages[0].Text, QString("Unable to search in folder /no/such/folder"));
        QCOMPARE(w.Rows(), 2);
    }

    // Help is pointed at a folder made for the test that contains only the contents page. That
    // page must open from the command, while any other page gives a message in the same window.
    void helpShowsTheContentsPageOrSaysItIsMissing() {
        TTestWindow w;
        QTemporaryDir program;
        QDir(program.path()).mkpath("help");
        WriteFile(program, "help/index.htm", "<html><body><h1>Lintrove help</h1></body></html>");
        w.Form.ProgramData().HelpFile = program.filePath("help").toStdString();
        w.Form.Command("HelpButton")->trigger();
        QVERIFY(w.Form.HelpWindow()->isVisible());
        QVERIFY(w.Form.HelpWindow()
                    ->findChild<QTextBrowser*>("HelpBrowser")
                    ->toPlainText()
                    .contains("Lintrove help"));
        // This page was never written, so the browser has to show the notice in place of the
        // contents page.
        w.Form.ShowHelp("html/search-dialog.htm");
        QVERIFY(w.Form.HelpWindow()
                    ->findChild<QTextBrowser*>("HelpBrowser")
                    ->toPlainText()
                    .contains("not installed"));
    }

    // Qt does not support exceptions passing through its signal and slot calls, so the window has
    // to catch them inside the command. The text of the exception must arrive unchanged in the
    // error list.
    void anExceptionInACommandIsReportedNotPropagated() {
        TTestWindow w;
        // The return type is spelled out because the body only throws; it would otherwise be
        // deduced as void and not fit the service.
        w.Form.Services().OpenUrl = [](const QUrl&) -> bool {
            throw std::runtime_error("opener broke");
        };
        w.Form.PopupItem("OpenInBrowser")->trigger();
        QCOMPARE(w.Errors, QStringList({"opener broke"}));
    }
};

// Runs the slots above; startUpCodes() is run once for each row of its data table, with a new
// folder and window each time.
QTEST_MAIN(WindowSearchTest)
#include "WindowSearchTest.moc"
