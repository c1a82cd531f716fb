// MainFormTest.cpp - the main window as a user first sees it.
#include "ui/MainForm.h"

#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using lintrove::TMainForm;

// Builds the real main window and checks its captions, commands, layout, closing and stored
// settings. Before each test, init points LINTROVE_HOME at an emptied folder; this must happen
// before a form is built, since the form reads its settings while it is constructed. Tests replace
// entries in Services with lambdas so that no dialog waits for a user, and they reach commands by
// object name through Command. ProgramData and SearchData expose the live state, which tests read
// and sometimes set directly.
class MainFormTest : public QObject {
    Q_OBJECT
    QTemporaryDir Home;

private slots:
    void init() {
        // Every test starts from an empty settings folder of its own.
        QDir(Home.path()).removeRecursively();
        // removeRecursively deletes the folder itself as well, so it has to be created again.
        QDir().mkpath(Home.path());
        qputenv("LINTROVE_HOME", Home.path().toUtf8());
    }

    void captionIsProductAndVersion() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The blank at the end belongs to the expected caption.
        QCOMPARE(form.windowTitle(), QString("Lintrove 2.3 "));
        QCOMPARE(form.objectName(), QString("MainForm"));
        QCOMPARE(form.StatusText(), QString("Ready"));
        // A first start has the exit confirmation switched on, so close would ask; the stub
        // answers yes.
        form.Services().AskYesNo = [](const QString&, const QString&) { return true; };
        QVERIFY(form.close());
    }

    void toolbarHasEveryButtonInOrderWithItsHints() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        const QStringList expected = {
            "OpenSearchButton",    "SaveSearchButton",  "PrintButton",     "NewSearchButton",
            "ReplaceButton",       "SearchAgainButton", "StartButton",     "StopButton",
            "ViewAllButton",       "MatchesOnlyButton", "WholeFileButton", "PreviousFileButton",
            "PreviousMatchButton", "NextMatchButton",   "NextFileButton",  "HorizontalSplitButton",
            "VerticalSplitButton", "NewWindowButton",   "HelpButton"};
        QStringList names;
        // Separators are passed over, so this fixes the order of the buttons but not their
        // grouping.
        for (QAction* a : form.findChild<QToolBar*>("Toolbar")->actions())
            if (!a->isSeparator()) names << a->objectName();
        QCOMPARE(names, expected);
        QCOMPARE(form.Command("OpenSearchButton")->toolTip(), QString("Load"));
        QCOMPARE(form.Command("OpenSearchButton")->statusTip(),
                 QString("Load previously saved search parameters"));
        QCOMPARE(form.Command("PrintMenuItem")->statusTip(),
                 QString("Print contents of current window"));
        QCOMPARE(form.Command("SaveSearchMenuItem")->shortcut(), QKeySequence("Ctrl+S"));
    }

    void idleWindowOffersOnlyWhatItCanDo() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        // The window is never shown here: the command states must be right as soon as it is
        // constructed.
        QVERIFY(!form.Command("StopButton")->isEnabled());
        QVERIFY(form.Command("ExitMenuItem")->isEnabled());
        QVERIFY(form.Command("NewWindowButton")->isEnabled());
        QVERIFY2(!form.Command("NextFileButton")->isEnabled(), "nothing listed");
        // The window starts with an empty page loaded, so Select All has a document.
        QVERIFY(form.Command("SelectAllMenuItem")->isEnabled());
        // Setting the field directly tells nobody, so the states have to be recomputed by hand in
        // the next step.
        form.ProgramData().RunState = lintrove::RunStateSearching;
        form.UpdateCommandStates();
        QVERIFY(form.Command("StopButton")->isEnabled());
        QVERIFY(!form.Command("ExitMenuItem")->isEnabled());
        // The layout can still be changed while a search runs, although leaving the program cannot
        // be chosen.
        QVERIFY(form.Command("HorizontalSplitButton")->isEnabled());
    }

    void splitCommandsMirrorTheLayout() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Command("VerticalSplitButton")->trigger();
        QVERIFY(!form.ProgramData().HorizontalSplit);
        // The two names cross over: Qt names the direction in which the panes are lined up, so
        // side by side is Qt::Horizontal, while the program's vertical split means HorizontalSplit
        // is false.
        QCOMPARE(form.Splitter()->orientation(), Qt::Horizontal);
        // The toolbar button was triggered, but the menu item for the same layout must show the
        // check mark too.
        QVERIFY(form.Command("VerticalSplitMenuItem")->isChecked());
        QVERIFY(!form.Command("HorizontalSplitButton")->isChecked());
        form.Command("HorizontalSplitMenuItem")->trigger();
        QVERIFY(form.ProgramData().HorizontalSplit);
        const QList<int> sizes = form.Splitter()->sizes();
        // The first pane gets a third of the height, with 2 pixels of leeway for rounding and the
        // handle. A splitter 540 pixels high would give 180, and 178 to 182 would pass.
        QVERIFY(std::abs(sizes[0] - form.Splitter()->height() / 3) <= 2);
    }

    void modeItemsAreCheckedByTheMode() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        QVERIFY(form.Command("BeginnerMenuItem")->isChecked());
        form.Command("ExpertMenuItem")->trigger();
        QVERIFY(form.ProgramData().ExpertMode);
        QVERIFY(form.Command("ExpertMenuItem")->isChecked());
        QVERIFY(!form.Command("BeginnerMenuItem")->isChecked());
    }

    // Relies on the emptied settings folder: with nothing stored, the form must fall back on these
    // values.
    void firstStartHasTheDefaults() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        QVERIFY(!form.ProgramData().ExpertMode);
        QVERIFY(form.ProgramData().HorizontalSplit);
        QVERIFY(form.ProgramData().ExitConfirm);
        QCOMPARE(form.SearchData().SearchString, std::string("Not specified"));
        QVERIFY(form.SearchData().RecurseSubdirectories);
    }

    void closingIsRefusedWhileBusyAndConfirmedWhenAsked() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        int asked = 0;
        bool answer = false;
        form.Services().AskYesNo = [&](const QString& caption, const QString& text) {
            ++asked;
            // An unexpected question is answered with yes, so the window would close and the
            // refusal expected below would fail.
            if (caption != "Confirm" || text != "Are you sure you want to exit Lintrove?")
                return true;
            return answer;
        };
        form.show();
        form.ProgramData().RunState = lintrove::RunStateSearching;
        QVERIFY(!form.close());
        // While a search runs, closing is refused outright, without a question.
        QCOMPARE(asked, 0);
        form.ProgramData().RunState = lintrove::RunStateLoadingView;
        QVERIFY(!form.close());
        form.ProgramData().RunState = lintrove::RunStateIdle;
        // Idle again, so this time the question is asked, and the answer no keeps the window open.
        QVERIFY(!form.close());
        QCOMPARE(asked, 1);
        form.ProgramData().ExitConfirm = false;
        QVERIFY(form.close());
        // With the confirmation switched off the window closes unasked, so the count stays at one.
        QCOMPARE(asked, 1);
    }

    void closingSavesWhatTheNextStartReads() {
        {
            // This window is destroyed at the end of the block, before the second one is built, so
            // the values can pass between them only through the stored files.
            TMainForm form;
            form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
            form.ProgramData().ExitConfirm = false;
            form.ProgramData().ExpertMode = true;
            form.SearchData().SearchString = "needle";
            form.SearchData().Folders = {"/data"};
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.Command("VerticalSplitMenuItem")->trigger();
            QVERIFY(form.close());
        }
        QVERIFY(QFile::exists(QString::fromStdString(lintrove::DefaultParFileName())));
        TMainForm again;
        again.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        // Read without showing the window, since loading belongs to its construction.
        QVERIFY(again.ProgramData().ExpertMode);
        QVERIFY(!again.ProgramData().HorizontalSplit);
        QCOMPARE(again.SearchData().SearchString, std::string("needle"));
        QCOMPARE(again.SearchData().Folders, lintrove::TStringList{"/data"});
        // The window position is kept in the registry store, apart from the parameter file checked
        // above.
        lintrove::TRegistry registry;
        QVERIFY(registry.KeyExists(lintrove::SettingsKeyPath("Form Positions\\MainForm")));
    }

    // Stored bounds far beyond any screen (or before it) are not taken as
    // they are: the window opens inside the screen.
    void storedGeometryIsClampedToTheScreen_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Adding left and width here would overflow a 32-bit int, so the bounds cannot be checked
        // by a plain sum.
        QTest::newRow("0x7fffffff") << 0x7fffffff << 0x7fffffff << 0x7fffffff << 0x7fffffff;
        QTest::newRow("most negative") << INT_MIN << INT_MIN << INT_MIN << INT_MIN;
        // The size is usable and only the position is wrong: the right edge would lie at -99700,
        // still far left of the screen.
        QTest::newRow("far left, fair size") << -100000 << -100000 << 300 << 200;
    }
    void storedGeometryIsClampedToTheScreen() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        {
            lintrove::TRegistry registry;
            QVERIFY(registry.OpenKey(lintrove::SettingsKeyPath("Form Positions\\MainForm"), true));
            registry.WriteInteger("Left", left);
            registry.WriteInteger("Width", width);
            registry.WriteInteger("Top", top);
            registry.WriteInteger("Height", height);
            // Written out before the form is built, so that its own registry object finds the
            // values.
            registry.Flush();
        }
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect area = form.screen()->availableGeometry();
        // The whole window area must lie inside the space the desktop leaves free, so a partly
        // visible window fails too.
        QVERIFY2(area.contains(form.geometry()),
                 qPrintable(QString("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                .arg(form.geometry().x())
                                .arg(form.geometry().y())
                                .arg(form.width())
                                .arg(form.height())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));
        // Otherwise close would ask for confirmation, and no answer is stubbed in this test.
        form.ProgramData().ExitConfirm = false;
        QVERIFY(form.close());
    }

    void hintReplacesTheStatusLine() {
        TMainForm form;
        form.Services().ExecDialog = [](QDialog&) { return 0; }; // no modal start-up dialog
        // Sends the status tip to the form as pointing at the button would, so no mouse movement
        // or visible window is needed.
        form.Command("StartButton")->showStatusText(&form);
        QCOMPARE(form.StatusText(), QString("Start the search"));
    }
};

// The generated main creates the QApplication that the widgets need before the first form is
// built.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
