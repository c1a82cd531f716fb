// WindowReplaceUndoTest.cpp - a replace previewed from either replace dialog
// and taken back with Edit > Undo Last Replace, driven through the real
// window and its dialogs' buttons.
#include "WindowTestSupport.h"

#include "engine/ReplaceEngine.h"
#include "platform/files/UndoJournal.h"
#include "ui/dialogs/ReplaceDlg.h"
#include "ui/dialogs/ReplaceWizardDlg.h"

#include "support/TestFiles.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sys/stat.h>

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// Two matching lines, the second wrapped in a tag: that one shows whether file text is escaped in
// the results page.
const QByteArray Alpha = "hello world\nnothing here\n<b>hello</b> again\n";
// The CRLF ends are part of the fixture: every check compares whole bytes, so a replace or undo
// that turned them into LF would fail.
const QByteArray Beta = "no match\r\nsay hello\r\n";
const QByteArray Locked = "hello, read-only\n";

} // namespace

// Each test gets a new home and a new folder of three files, searches for "hello", and then runs
// the replace command with DialogResult playing the user inside the dialog. The outcome is read
// twice: as bytes on disk and as the text the window shows.
class WindowReplaceUndoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    // Null outside init() and cleanup(), so Path() may be called only from a running test.
    std::unique_ptr<QTemporaryDir> Files;

    std::string Path(const QString& name) const { return Files->filePath(name).toStdString(); }
    // Sorting by name fixes the rows as alpha.txt 0, beta.txt 1, locked.txt 2, which lets a test
    // pick a file by row number. A QCOMPARE that fails here leaves only this helper; the calling
    // test goes on.
    void SearchSorted(TTestWindow& w) {
        w.Search(Files->path().toStdString(), "hello");
        QCOMPARE(w.Rows(), 3);
        w.Form.SortFileList(SortName);
    }
    // Hidden entries are counted too, so a temporary or backup file left beside the originals
    // makes the count differ from 3.
    void CheckUnchanged() {
        QCOMPARE(ReadBytes(Path("alpha.txt")), Alpha.toStdString());
        QCOMPARE(ReadBytes(Path("beta.txt")), Beta.toStdString());
        QCOMPARE(ReadBytes(Path("locked.txt")), Locked.toStdString());
        QCOMPARE(QDir(Files->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
    // The criteria dialog filled as a user does, ended by the button named.
    static std::function<int(QDialog&)> Criteria(const char* button, bool overwrite) {
        // Both values are captured by copy because the function is kept in DialogResult and called
        // later, once the command opens its dialog.
        return [button, overwrite](QDialog& dialog) {
            auto* dlg = qobject_cast<TReplaceDlg*>(&dialog);
            // Another dialog type is answered as a cancel, so the test fails on its later checks
            // instead of on a null pointer.
            if (!dlg) return int(QDialog::Rejected);
            // The fields are set after FormShow(), so the values below are the ones in place when
            // the button is clicked.
            dlg->FormShow();
            dlg->ReplaceString->setText("bye");
            dlg->InAllFIles->setChecked(true);
            dlg->ConfirmMode->setChecked(false);
            dlg->OverwriteMode->setChecked(overwrite);
            dlg->MakeBackup->setChecked(false);
            QTest::mouseClick(dlg->findChild<QPushButton*>(button), Qt::LeftButton);
            return dlg->result();
        };
    }

private slots:
    // Mode 0444 takes away the write permission of locked.txt. It still matches the search, so it
    // is listed and the replace has a file to refuse.
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        WriteFile(*Files, "alpha.txt", Alpha);
        WriteFile(*Files, "beta.txt", Beta);
        WriteFile(*Files, "locked.txt", Locked);
        ::chmod(Path("locked.txt").c_str(), 0444);
    }
    void cleanup() {
        Files.reset();
        Home.reset();
    }

    void previewShowsEveryChangedLineAndTheRefusalsAndChangesNothing() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = true;
        SearchSorted(w);
        int questions = 0;
        // The answer is Yes, so a preview that asked would be counted here instead of stopping.
        w.Form.Services().ConfirmReplace = [&](const std::string&, int64_t, const std::string&,
                                               const std::string&) {
            ++questions;
            return TConfirmAnswer::Yes;
        };
        w.DialogResult = Criteria("PreviewBtn", true);
        w.Form.Command("ReplaceButton")->trigger();

        QCOMPARE(w.Dialogs, QStringList({"ReplaceDlg"}));
        QCOMPARE(questions, 0);
        CheckUnchanged();
        QVERIFY(!HasUndoRun());
        const QString shown = w.Shown();
        QVERIFY2(shown.contains("00001: - hello world"), qPrintable(shown));
        QVERIFY(shown.contains("00001: + bye world"));
        // Outside text is escaped: it shows as it stands in the file.
        QVERIFY(shown.contains("00003: - <b>hello</b> again"));
        QVERIFY(shown.contains("00003: + <b>bye</b> again"));
        QVERIFY(shown.contains("00002: - say hello"));
        QVERIFY(shown.contains("00002: + say bye"));
        QVERIFY(!shown.contains("nothing here"));
        // alpha.txt has two matching lines and beta.txt one, so this text fits the count of
        // alpha.txt alone, not a sum of three.
        QVERIFY(shown.contains("2 changes would be made"));
        QVERIFY(shown.contains("Replace not performed - file is read-only."));
        QCOMPARE(w.Form.DetailsText(1), QString("Replace preview"));
        QCOMPARE(w.Form.StatusText(), QString("Replace preview complete."));
        // The replaced text and the replacements are marked as matches are.
        const std::string html = ReadBytes(w.Form.HTMLWin()->DocumentFileName());
        QVERIFY(html.find(">hello<") != std::string::npos);
        QVERIFY(html.find(">bye<") != std::string::npos);
        // Read from the page's source, because the shown text has the entities already turned back
        // into brackets.
        QVERIFY(html.find("&lt;b&gt;") != std::string::npos);

        // The same options then replace for real.
        w.DialogResult = Criteria("Finish", true);
        w.Form.Command("ReplaceButton")->trigger();
        QCOMPARE(ReadBytes(Path("alpha.txt")),
                 std::string("bye world\nnothing here\n<b>bye</b> again\n"));
    }

    void assistantPreviewsTheSelectedFileOnly() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = false;
        SearchSorted(w);
        // Row 1 is beta.txt, whose single match is on its second line; hence "00002" and "1
        // changes" below.
        w.Form.FileListBox()->SelectRow(1);
        w.Form.FindSelectedFile();
        w.DialogResult = [](QDialog& dialog) {
            auto* dlg = qobject_cast<TReplaceWizardDlg*>(&dialog);
            if (!dlg) return int(QDialog::Rejected);
            dlg->FormShow();
            dlg->ReplaceString->setText("HI");
            QTest::mouseClick(dlg->Next, Qt::LeftButton);
            dlg->ReplaceSelected->setChecked(true);
            dlg->ChangeOriginal->setChecked(true);
            QTest::mouseClick(dlg->Preview, Qt::LeftButton);
            return dlg->result();
        };
        w.Form.Command("ReplaceButton")->trigger();
        QCOMPARE(w.Dialogs, QStringList({"ReplaceWizardDlg"}));
        CheckUnchanged();
        const QString shown = w.Shown();
        QVERIFY2(shown.contains("00002: + say HI"), qPrintable(shown));
        QVERIFY(!shown.contains("alpha.txt"));
        QVERIFY(shown.contains("1 changes would be made"));
    }

    // beta.txt is given mode 0640 before the replace, so the check after the undo covers
    // permissions as well as contents.
    void undoLastReplaceRestoresTheFilesAndIsEnabledOnlyWithARunToUndo() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = true;
        SearchSorted(w);
        QVERIFY(!w.Enabled("UndoReplaceMenuItem"));
        ::chmod(Path("beta.txt").c_str(), 0640);
        w.DialogResult = Criteria("Finish", true);
        w.Form.Command("ReplaceButton")->trigger();
        QCOMPARE(ReadBytes(Path("beta.txt")), std::string("no match\r\nsay bye\r\n"));
        QVERIFY(w.Enabled("UndoReplaceMenuItem"));

        w.Form.Command("UndoReplaceMenuItem")->trigger();
        QCOMPARE(ReadBytes(Path("alpha.txt")), Alpha.toStdString());
        QCOMPARE(ReadBytes(Path("beta.txt")), Beta.toStdString());
        struct stat st {};
        ::stat(Path("beta.txt").c_str(), &st);
        // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
        QCOMPARE(st.st_mode & 07777, 0640u);
        const QString shown = w.Shown();
        QVERIFY2(shown.contains("Restored: the file holds its original contents again."),
                 qPrintable(shown));
        QVERIFY(shown.contains("alpha.txt"));
        QCOMPARE(w.Form.DetailsText(1), QString("Undo results"));
        // One undo uses up the recorded run, so the command goes off again.
        QVERIFY(!w.Enabled("UndoReplaceMenuItem"));
        QVERIFY(w.Questions.isEmpty());
    }

    void aRunPastTheJournalsLimitAsksFirst() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = true;
        // With a limit of 0 even these few bytes are past it.
        w.Form.ReplaceData().UndoLimitMB = 0;
        SearchSorted(w);
        w.DialogResult = Criteria("Finish", true);
        w.Answer = false;
        w.Form.Command("ReplaceButton")->trigger();
        QCOMPARE(w.Questions.size(), 1);
        QVERIFY(w.Questions[0].startsWith("Replace without undo|"));
        CheckUnchanged();
        QVERIFY(w.Shown().contains("Nothing was changed."));

        // The same dialog answers serve again; only the reply to the question differs. The replace
        // now goes through, but records nothing to undo.
        w.Answer = true;
        w.Form.Command("ReplaceButton")->trigger();
        QCOMPARE(ReadBytes(Path("beta.txt")), std::string("no match\r\nsay bye\r\n"));
        QVERIFY(!HasUndoRun());
        QVERIFY(!w.Enabled("UndoReplaceMenuItem"));
    }
};

// Supplies main() with an application object and runs each private slot between init() and
// cleanup(). The moc include must follow, since the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowReplaceUndoTest)
#include "WindowReplaceUndoTest.moc"
