// WindowBehaviourTest.cpp - what a user meets in the window beyond a plain
// search, driven through the real widgets: archives found by the window's
// own runs, the keys (Enter, Escape, F3), access keys, a close refused while
// busy, replace showing what the listed run searched for, the progress bar
// when idle, and a view refused as too large.
#include "WindowTestSupport.h"

#include "ui/dialogs/InfoDlg.h"
#include "ui/dialogs/PreferencesDlg.h"
#include "ui/dialogs/PrintDlg.h"
#include "ui/dialogs/ReplaceConfirmDlg.h"
#include "ui/dialogs/ReplaceDlg.h"
#include "ui/dialogs/ReplaceWizardDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>

#include "support/TestZip.h"

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// The access key of a caption ("S&tart" gives 'T'), 0 when it has none.
QChar AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return QChar();
}

// Captions that share an access key, as "A: first / second" lines.
QStringList Clashes(const QStringList& captions) {
    QMap<QChar, QString> seen;
    QStringList clashes;
    for (const QString& caption : captions) {
        const QChar key = AccessKey(caption);
        if (key.isNull()) continue;
        if (seen.contains(key))
            clashes << QString("%1: %2 / %3").arg(key).arg(seen[key], caption);
        else
            seen.insert(key, caption);
    }
    return clashes;
}

// The captions of a dialog's buttons and labelled fields.
QStringList DialogCaptions(const QWidget& dialog) {
    QStringList captions;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        captions << button->text();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy()) captions << label->text();
    return captions;
}

} // namespace

class WindowBehaviourTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files;

    std::string Folder() const { return Files->path().toStdString(); }
    std::string Path(const QString& name) const { return Files->filePath(name).toStdString(); }
    static int RowNamed(TTestWindow& w, const QString& name) {
        for (int r = 0; r < w.Rows(); ++r)
            if (w.Cell(r, ColumnName) == name) return r;
        return -1;
    }
    // Clicks a row as the user does, which shows its matches.
    static void ClickRow(TTestWindow& w, int row) {
        QTreeView* view = w.Form.FileListBox()->Details();
        const QPoint at = view->visualRect(w.Form.FileListBox()->Model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    static void ShowActive(TTestWindow& w) {
        w.Form.show();
        QApplication::setActiveWindow(&w.Form);
        QVERIFY(QTest::qWaitForWindowActive(&w.Form));
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        WriteFile(*Files, "plain.txt", "hello from a plain file\n");
        WriteFile(*Files, "other.txt", "first hello\nnothing\nsecond hello\nthird hello\n");
    }
    void cleanup() {
        Files.reset();
        Home.reset();
    }

    // ---- Archives ---------------------------------------------------------

    void lookInZipsListsAndViewsArchiveMembers_data() {
        QTest::addColumn<bool>("countFirst");
        QTest::newRow("search") << false;
        QTest::newRow("with the counting pass") << true;
    }
    void lookInZipsListsAndViewsArchiveMembers() {
        QFETCH(bool, countFirst);
        QVERIFY(WriteZip(Path("pack.zip"), "member.txt", "zipped hello inside\n"));
        TTestWindow w;
        w.Form.show();
        w.Form.SearchData().SearchZips = true;
        w.Form.SearchData().CountFilesFirst = countFirst;
        w.Search(Folder(), "hello");
        QVERIFY(w.Errors.isEmpty());
        QVERIFY(w.Messages.empty());
        QCOMPARE(w.Rows(), 3);
        const int member = RowNamed(w, "member.txt");
        QVERIFY(member >= 0);
        const TFileData* record = w.Form.FileListBox()->Model()->Record(member);
        QVERIFY(record->InZip);
        QCOMPARE(record->ZipName, Path("pack.zip"));
        QVERIFY(RowNamed(w, "plain.txt") >= 0);

        // Viewing the member extracts it again for the view.
        ClickRow(w, member);
        QCOMPARE(w.Form.ProgramData().ViewedFile, record);
        QVERIFY2(w.Shown().contains("zipped hello inside"), qPrintable(w.Shown()));

        // Search Files in List searches the plain files again; the members
        // are gone with their extracted copies.
        w.Form.SearchData().SearchFilesInList = true;
        w.Form.RunSearch();
        QCOMPARE(w.Rows(), 2);
        QCOMPARE(RowNamed(w, "member.txt"), -1);
    }

    // A ZIP extract limit set in Preferences bounds the very next search: the
    // archive searched before is now past it and is reported, not searched.
    void zipExtractLimitSetInPreferencesAppliesToTheNextSearch() {
        QVERIFY(WriteZip(Path("pack.zip"), "member.txt",
                         "zipped hello\n" + std::string(2 << 20, 'x') + "\n"));
        TTestWindow w;
        w.Form.show();
        w.Form.SearchData().SearchZips = true;
        w.Search(Folder(), "zipped hello");
        QVERIFY(RowNamed(w, "member.txt") >= 0);
        QVERIFY(w.Messages.empty());

        w.DialogResult = [](QDialog& dialog) {
            auto& preferences = static_cast<TPreferencesDlg&>(dialog);
            preferences.show();
            preferences.ZipExtractLimit->setValue(1);
            preferences.OKBtn->click();
            return preferences.result();
        };
        w.Form.Command("PreferencesMenuItem")->trigger();
        QCOMPARE(w.Dialogs.last(), QString("PreferencesDlg"));
        QCOMPARE(w.Form.ProgramData().ZipExtractLimit, 1);
        w.Search(Folder(), "zipped hello");
        QCOMPARE(RowNamed(w, "member.txt"), -1);
        QCOMPARE(w.Messages.size(), std::size_t{1});
        QCOMPARE(w.Messages[0].Text,
                 QString::fromStdString("Unable to search ZIP " + Path("pack.zip")));
    }

    // ---- Keys ---------------------------------------------------------------

    void enterReleasedFromAClosedDialogDoesNotStartTheEditor() {
        TTestWindow w;
        ShowActive(w);
        w.Search(Folder(), "hello");
        int starts = 0;
        w.Form.Services().EditorStarter = [&](const std::vector<std::string>&) {
            ++starts;
            return true;
        };
        w.Form.FileListBox()->SelectRow(0);
        QTreeView* list = w.Form.FileListBox()->Details();
        // The press closed a dialog; only its release reaches the list.
        QTest::keyRelease(list, Qt::Key_Return);
        QTest::keyRelease(list, Qt::Key_Enter);
        QCOMPARE(starts, 0);
        // A press elsewhere, then the focus moves to the list: still nothing.
        QTest::keyPress(list, Qt::Key_Return);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(list, &out);
        QTest::keyRelease(list, Qt::Key_Return);
        QCOMPARE(starts, 0);
        // Enter pressed and released in the list starts the editor.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(starts, 1);
        QTest::keyClick(list, Qt::Key_Enter);
        QCOMPARE(starts, 2);
    }

    void escapeStopsARunningSearch() {
        for (int i = 0; i < 40; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        ShowActive(w);
        bool pressed = false;
        w.Form.Services().OnPump = [&] {
            if (pressed || w.Form.ProgramData().RunState != RunStateSearching || w.Rows() < 2)
                return;
            pressed = true;
            QTest::keyClick(w.Form.FileListBox()->Details(), Qt::Key_Escape);
        };
        w.Search(Folder(), "hello");
        QVERIFY(pressed);
        QCOMPARE(w.Form.StatusText(), QString("Search terminated by user"));
        QVERIFY(w.Rows() < 42);
        // Idle, Escape does nothing.
        QTest::keyClick(w.Form.FileListBox()->Details(), Qt::Key_Escape);
        QCOMPARE(w.Form.ProgramData().RunState, uint8_t(RunStateIdle));
        QVERIFY(w.Errors.isEmpty());
    }

    void f3AndShiftF3StepThroughTheMatches() {
        TTestWindow w;
        ShowActive(w);
        w.Search(Folder(), "hello");
        ClickRow(w, RowNamed(w, "other.txt"));
        w.Form.Command("WholeFileButton")->trigger();
        QCOMPARE(w.Form.View().CurrentMatch(), 0);
        QWidget* list = w.Form.FileListBox()->Details();
        QTest::keyClick(list, Qt::Key_F3);
        QCOMPARE(w.Form.View().CurrentMatch(), 1);
        QTest::keyClick(list, Qt::Key_F3);
        QCOMPARE(w.Form.View().CurrentMatch(), 2);
        QTest::keyClick(list, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(w.Form.View().CurrentMatch(), 1);
        // The menus' own keys still work beside them.
        QTest::keyClick(list, Qt::Key_M, Qt::ControlModifier);
        QCOMPARE(w.Form.View().CurrentMatch(), 2);
    }

    void noTwoItemsShareAnAccessKey() {
        TTestWindow w;
        QStringList clashes;
        for (QAction* top : w.Form.menuBar()->actions()) {
            QStringList captions;
            for (QAction* item : top->menu()->actions())
                captions << item->text();
            for (const QString& clash : Clashes(captions))
                clashes << top->text() + " menu, " + clash;
        }
        // The dialogs whose controls all show at once.
        const QWidget* dialogs[] = {w.Form.ReplaceDlg(), w.Form.ReplaceConfirmDlg(),
                                    w.Form.PrintDlg(), w.Form.PreferencesDlg()};
        for (const QWidget* dialog : dialogs)
            for (const QString& clash : Clashes(DialogCaptions(*dialog)))
                clashes << dialog->objectName() + ", " + clash;
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }

    void closingDuringASearchSaysWhyInTheStatusLine() {
        for (int i = 0; i < 40; ++i)
            WriteFile(*Files, QString("many%1.txt").arg(i), "hello\n");
        TTestWindow w;
        w.Form.show();
        bool refused = false;
        QString said;
        w.Form.Services().OnPump = [&] {
            if (refused || w.Form.ProgramData().RunState != RunStateSearching) return;
            refused = !w.Form.close();
            said = w.Form.statusBar()->currentMessage();
            w.Form.StopClick();
        };
        w.Search(Folder(), "hello");
        QVERIFY(refused);
        QCOMPARE(said,
                 QString("A search is running: press Stop (or Escape) before closing the window."));
        QVERIFY(w.Form.isVisible());
        // Idle again, the window closes.
        QVERIFY(w.Form.close());
    }

    // ---- Replace shows what the list was searched for -------------------------

    void replaceShowsTheSearchTextOfTheListedRun_data() {
        QTest::addColumn<bool>("expert");
        QTest::newRow("criteria dialog") << true;
        QTest::newRow("assistant") << false;
    }
    void replaceShowsTheSearchTextOfTheListedRun() {
        QFETCH(bool, expert);
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = expert;
        w.Search(Folder(), "hello");
        QCOMPARE(w.Rows(), 2);
        // File > Open of other parameters changes the search text, not the list.
        const std::string par = WriteFile(
            *Files, "other.par", "[General Search Parameters]\r\nSearch String=goodbye\r\n");
        w.Form.Services().ChooseOpenFile = [&](const QString&, const QString&) {
            return QString::fromStdString(par);
        };
        w.Form.Command("OpenSearchMenuItem")->trigger();
        QCOMPARE(w.Form.SearchData().SearchString, std::string("goodbye"));
        QString shown;
        w.DialogResult = [&](QDialog& dialog) {
            if (auto* dlg = qobject_cast<TReplaceDlg*>(&dialog)) {
                dlg->FormShow();
                shown = dlg->SearchString->text();
            } else if (auto* wizard = qobject_cast<TReplaceWizardDlg*>(&dialog)) {
                wizard->FormShow();
                shown = wizard->SearchString->text();
            }
            return int(QDialog::Rejected);
        };
        w.Form.Command("ReplaceMenuItem")->trigger();
        QCOMPARE(shown, QString("hello"));
    }

    // ---- The progress bar and views refused ----------------------------------

    void progressBarIsNeverBusyWhenIdle() {
        TTestWindow w;
        w.Form.show();
        w.Search(Folder(), "hello");
        // A file under 1000 bytes, then the all-matches view of one file.
        ClickRow(w, RowNamed(w, "plain.txt"));
        QProgressBar* bar = w.Form.ProgressBar();
        QVERIFY2(bar->maximum() > bar->minimum(),
                 qPrintable(QString("%1..%2").arg(bar->minimum()).arg(bar->maximum())));
        w.Form.Command("WholeFileButton")->trigger();
        QVERIFY(bar->maximum() > bar->minimum());
        w.Search(Folder(), "from a plain");
        QCOMPARE(w.Rows(), 1);
        w.Form.Command("ViewAllButton")->trigger();
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value(), bar->minimum());
    }

    void allMatchesTooLargeForTheViewLeavesNoStaleView_data() {
        QTest::addColumn<bool>("toBrowser");
        QTest::newRow("answered No") << false;
        QTest::newRow("answered Yes") << true;
    }
    void allMatchesTooLargeForTheViewLeavesNoStaleView() {
        QFETCH(bool, toBrowser);
        // Enough matching lines for a document over the view's limit.
        QByteArray big;
        const QByteArray line(70, 'x');
        while (big.size() < THTMLWin::MaxDocumentChars + 1'000'000)
            big += "hello " + line + "\n";
        WriteFile(*Files, "big.txt", big);
        TTestWindow w;
        w.Form.show();
        w.Answer = toBrowser;
        w.Search(Folder(), "hello");
        ClickRow(w, RowNamed(w, "plain.txt"));
        QVERIFY(w.Shown().contains("hello from a plain file"));
        w.Form.Command("ViewAllButton")->trigger();
        QCOMPARE(w.Questions.size(), 1);
        QVERIFY(w.Questions[0].startsWith("Results file is over 1Gb in size.|"));
        QCOMPARE(w.Opened.size(), toBrowser ? 1 : 0);
        // The view and the details bar agree: nothing is shown.
        QVERIFY(!w.Shown().contains("hello from a plain file"));
        QVERIFY(!w.Form.HTMLWindow()->HasDocument());
        QCOMPARE(w.Form.DetailsText(1), QString());
        // The document itself is still there for the browser.
        QVERIFY(QFileInfo(QString::fromStdString(w.Form.HTMLWin()->DocumentFileName())).size() >
                THTMLWin::MaxDocumentChars);
        QCOMPARE(w.Form.ProgramData().RunState, uint8_t(RunStateIdle));
    }
};

QTEST_MAIN(WindowBehaviourTest)
#include "WindowBehaviourTest.moc"
