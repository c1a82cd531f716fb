// MainFormTest.cpp - the main window as a user first sees it.
#include "MainForm.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

using lintrove::TMainForm;

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void captionIsProductAndVersion() {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QString("Lintrove 2.3 "));
        QCOMPARE(form.objectName(), QString("MainForm"));
        QCOMPARE(form.StatusText(), QString("Ready"));
        QVERIFY(form.close());
    }

    void toolbarHasEveryButtonInOrderWithItsHints() {
        TMainForm form;
        const QStringList expected = {
            "OpenSearchButton",   "SaveSearchButton",    "PrintButton",
            "NewSearchButton",    "ReplaceButton",       "SearchAgainButton",
            "StartButton",        "StopButton",          "ViewAllButton",
            "MatchesOnlyButton",  "WholeFileButton",     "PreviousFileButton",
            "PreviousMatchButton", "NextMatchButton",    "NextFileButton",
            "HorizontalSplitButton", "VerticalSplitButton", "NewWindowButton",
            "HelpButton"};
        QStringList names;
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
        QVERIFY(!form.Command("StopButton")->isEnabled());
        QVERIFY(form.Command("ExitMenuItem")->isEnabled());
        QVERIFY(form.Command("NewWindowButton")->isEnabled());
        QVERIFY2(!form.Command("NextFileButton")->isEnabled(), "nothing listed");
        QVERIFY2(!form.Command("SelectAllMenuItem")->isEnabled(), "no document");
        form.RunState = 1;
        form.UpdateCommandStates();
        QVERIFY(form.Command("StopButton")->isEnabled());
        QVERIFY(!form.Command("ExitMenuItem")->isEnabled());
        QVERIFY(form.Command("HorizontalSplitButton")->isEnabled());
    }

    void splitCommandsMirrorTheLayout() {
        TMainForm form;
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Command("VerticalSplitButton")->trigger();
        QVERIFY(!form.HorizontalSplit);
        QCOMPARE(form.Splitter->orientation(), Qt::Horizontal);
        QVERIFY(form.Command("VerticalSplitMenuItem")->isChecked());
        QVERIFY(!form.Command("HorizontalSplitButton")->isChecked());
        form.Command("HorizontalSplitMenuItem")->trigger();
        QVERIFY(form.HorizontalSplit);
        const QList<int> sizes = form.Splitter->sizes();
        QVERIFY(std::abs(sizes[0] - form.Splitter->height() / 3) <= 2);
    }

    void modeItemsAreCheckedByTheMode() {
        TMainForm form;
        QVERIFY(form.Command("BeginnerMenuItem")->isChecked());
        form.Command("ExpertMenuItem")->trigger();
        QVERIFY(form.ExpertMode);
        QVERIFY(form.Command("ExpertMenuItem")->isChecked());
        QVERIFY(!form.Command("BeginnerMenuItem")->isChecked());
    }

    void hintReplacesTheStatusLine() {
        TMainForm form;
        form.Command("StartButton")->showStatusText(&form);
        QCOMPARE(form.StatusText(), QString("Start the search"));
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
