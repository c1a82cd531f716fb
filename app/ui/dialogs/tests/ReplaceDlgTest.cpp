// ReplaceDlgTest.cpp - the replace criteria dialog, the replace assistant and
// the confirmation, driven offscreen as a user would.
#include "ui/dialogs/ReplaceDlg.h"
#include "engine/ReplaceEngine.h"
#include "ui/dialogs/ReplaceConfirmDlg.h"
#include "ui/dialogs/ReplaceWizardDlg.h"

#include "DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace lintrove;
using lintrove::testing::Click;
using lintrove::testing::TypeInto;

namespace {

// A record that stands for the selected row (the dialogs test only whether there is one).
TFileData& SomeRow() {
    // Static, so the address put into Program.SelectedItem stays valid for the whole run. The path
    // need not exist.
    static TFileData row("/nonexistent", "row.txt");
    return row;
}

// Runs act once the modal dialog is up; a guard closes any dialog still
// open after a few seconds, so no test can wait on a user.
void WhenModal(const std::function<void(QWidget*)>& act) {
    // Must be called before the code that opens the dialog, since that code blocks. The action is
    // captured by value because it runs after WhenModal has returned.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) act(modal);
    });
    // This timer is not tied to one dialog and is not cancelled when the action succeeds: after
    // five seconds it closes whatever modal dialog is active then, or does nothing if there is
    // none.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
}

} // namespace

// The criteria and assistant tests share Data, Search and Program, which the dialogs keep using
// after construction: they load from them at each showing and write Data on acceptance. So a test
// first calls Reset and then sets what it needs, before the dialog is shown. The confirmation
// dialog takes its texts directly and needs none of this.
class ReplaceDlgTest : public QObject {
    Q_OBJECT
    QTemporaryDir Home;

    TReplaceData Data;
    TSearchData Search;
    TProgramData Program;

    // Data goes back to its defaults, while in Search and Program only the one field named here is
    // set. A null SelectedItem is how the dialogs learn that no row is selected.
    void Reset(bool rowSelected) {
        Data = TReplaceData{};
        Search.SearchString = "needle";
        Program.SelectedItem = rowSelected ? &SomeRow() : nullptr;
    }

private slots:
    // Qt Test runs this once before the first test, so the dialogs find an empty home of their
    // own, which is removed with the QTemporaryDir.
    void initTestCase() {
        QVERIFY(Home.isValid());
        qputenv("LINTROVE_HOME", Home.path().toLocal8Bit());
    }

    // --- Replace Criteria -------------------------------------------------

    void criteriaOffersSelectedFileOnlyWithARow_data() {
        // A selected row decides here: with a row the selected file is chosen even when the stored
        // mode is 0, and without one the dialog falls back to all files even when the mode is 1.
        QTest::addColumn<bool>("row");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selectedEnabled");
        QTest::addColumn<bool>("selectedChosen");
        QTest::newRow("no row, mode 1") << false << 1 << false << false;
        QTest::newRow("row, mode 0") << true << 0 << true << true;
        QTest::newRow("row, mode 1") << true << 1 << true << true;
    }
    void criteriaOffersSelectedFileOnlyWithARow() {
        QFETCH(bool, row);
        QFETCH(int, mode);
        QFETCH(bool, selectedEnabled);
        QFETCH(bool, selectedChosen);
        Reset(row);
        // The table holds the mode as int, a type that QFETCH and the test output handle plainly;
        // the field itself is a single byte.
        Data.Mode = static_cast<uint8_t>(mode);
        TReplaceDlg dlg(Data, Search, Program);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Replace Criteria"));
        QCOMPARE(dlg.InSelectedFile->isEnabled(), selectedEnabled);
        QCOMPARE(dlg.InSelectedFile->isChecked(), selectedChosen);
        QCOMPARE(dlg.InAllFIles->isChecked(), !selectedChosen);
        QCOMPARE(dlg.SearchString->text(), QString("needle"));
        QVERIFY(dlg.SearchString->isReadOnly());
    }

    // The backup box is usable only while Overwrite is on. Turning Overwrite off disables the box
    // but leaves its mark, and turning it on again enables and checks the box whatever the mark
    // was.
    void criteriaBackupFollowsOverwrite() {
        Reset(false);
        Data.Overwrite = true;
        Data.MakeBackup = true;
        TReplaceDlg dlg(Data, Search, Program);
        dlg.show();
        QVERIFY(dlg.MakeBackup->isEnabled());
        Click(dlg.OverwriteMode);
        QVERIFY(!dlg.MakeBackup->isEnabled());
        QVERIFY(dlg.MakeBackup->isChecked()); // the check mark stays
        // Unchecked while disabled, then re-enabled: checking Overwrite checks it.
        dlg.MakeBackup->setChecked(false);
        Click(dlg.OverwriteMode);
        QVERIFY(dlg.MakeBackup->isEnabled());
        QVERIFY(dlg.MakeBackup->isChecked());
    }

    // Three showings of one dialog: a cancelled one, an accepted one, and one accepted with an
    // empty text. Reusing the dialog proves that a showing starts from Data and not from what was
    // left in the fields.
    void criteriaOkWritesEveryFieldAndCancelNone() {
        Reset(true);
        Data.ReplaceString = "old";
        TReplaceDlg dlg(Data, Search, Program);
        dlg.show();
        QCOMPARE(dlg.ReplaceString->text(), QString("old"));
        TypeInto(dlg.ReplaceString, "new text");
        Click(dlg.ConfirmMode);
        Click(dlg.OverwriteMode);
        // Text and both boxes are changed before Cancel, so a dialog that wrote to Data while the
        // user was typing or clicking would fail the checks below.
        Click(dlg.Cancel);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(Data.ReplaceString, std::string("old"));
        QVERIFY(!Data.Confirmation && !Data.Overwrite);

        dlg.show(); // reloaded from the data
        QCOMPARE(dlg.ReplaceString->text(), QString("old"));
        QVERIFY(!dlg.ConfirmMode->isChecked());
        TypeInto(dlg.ReplaceString, "new text");
        Click(dlg.ConfirmMode);
        Click(dlg.OverwriteMode);
        Click(dlg.Finish);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Data.ReplaceString, std::string("new text"));
        QVERIFY(Data.Confirmation);
        QVERIFY(Data.Overwrite);
        // No click went to the backup box: checking Overwrite is enough to turn it on.
        QVERIFY(Data.MakeBackup);
        // The mode was not clicked either. It comes from the selected row, which makes the
        // selected file the choice at the start.
        QCOMPARE(int(Data.Mode), int(ReplaceModeSelectedFile));

        // An empty replacement is accepted; Enter presses OK.
        dlg.show();
        TypeInto(dlg.ReplaceString, "");
        Click(dlg.InAllFIles);
        QTest::keyClick(dlg.ReplaceString, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(Data.ReplaceString, std::string());
        QCOMPARE(int(Data.Mode), int(ReplaceModeAllFiles));
    }

    void criteriaHelpOpensTheReplacePage() {
        Reset(false);
        TReplaceDlg dlg(Data, Search, Program);
        QString topic;
        // Help is a callback that receives the page, so the test can record the topic without
        // opening a viewer.
        dlg.Help = [&](const QString& t) { topic = t; };
        dlg.show();
        Click(dlg.HelpBtn);
        QCOMPARE(topic, QString("html/repl-dialog.htm"));
        QVERIFY(dlg.isVisible());
    }

    // --- Replace Assistant --------------------------------------------------

    void assistantChoicesFromTheData_data() {
        // Unlike the criteria dialog, the assistant respects the stored mode when a row is
        // selected: mode 0 gives all files and mode 1 the selected file. Without a row both
        // dialogs fall back to all files.
        QTest::addColumn<bool>("row");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selectedEnabled");
        QTest::addColumn<bool>("selectedChosen");
        QTest::newRow("no row, mode 1") << false << 1 << false << false;
        QTest::newRow("row, mode 0") << true << 0 << true << false;
        QTest::newRow("row, mode 1") << true << 1 << true << true;
    }
    void assistantChoicesFromTheData() {
        QFETCH(bool, row);
        QFETCH(int, mode);
        QFETCH(bool, selectedEnabled);
        QFETCH(bool, selectedChosen);
        Reset(row);
        Data.Mode = static_cast<uint8_t>(mode);
        // Overwrite is shown as "change the original", and Confirmation, left at its default, as
        // "no confirmation"; both are checked below.
        Data.Overwrite = true;
        TReplaceWizardDlg dlg(Data, Search, Program);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Replace Assistant"));
        QCOMPARE(dlg.ReplaceSelected->isEnabled(), selectedEnabled);
        QCOMPARE(dlg.ReplaceSelected->isChecked(), selectedChosen);
        QCOMPARE(dlg.ReplaceAll->isChecked(), !selectedChosen);
        QVERIFY(dlg.ChangeOriginal->isChecked());
        QVERIFY(dlg.NoConfirmation->isChecked());
        QCOMPARE(dlg.SearchString->text(), QString("needle"));
    }

    void assistantPagesAndButtons() {
        Reset(false);
        TReplaceWizardDlg dlg(Data, Search, Program);
        dlg.show();
        struct TStep {
            int Page;
            bool NextOn;
            bool BackOn;
        };
        // Walks forward through the three pages. Next is off on the last page and Back on the
        // first, yet both stay visible, and Finish can be pressed on any page. Next is clicked
        // only where it is on, so the loop ends on page 2.
        const TStep expected[] = {{0, true, false}, {1, true, true}, {2, false, true}};
        for (const TStep& step : expected) {
            QCOMPARE(dlg.CurrentPage(), step.Page);
            QCOMPARE(dlg.Next->isEnabled(), step.NextOn);
            QCOMPARE(dlg.Back->isEnabled(), step.BackOn);
            QVERIFY(dlg.Finish->isEnabled());
            QVERIFY(dlg.Next->isVisible() && dlg.Back->isVisible());
            if (step.NextOn) Click(dlg.Next);
        }
        // Page numbers out of range are brought to the nearest end: 7 gives page 2, and -3 below
        // gives page 0.
        dlg.ShowPage(7);
        QCOMPARE(dlg.CurrentPage(), 2);
        Click(dlg.Back);
        Click(dlg.Back);
        QCOMPARE(dlg.CurrentPage(), 0);
        dlg.ShowPage(-3);
        QCOMPARE(dlg.CurrentPage(), 0);
        Click(dlg.Cancel);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.show(); // every showing starts on page 0
        Click(dlg.Next);
        dlg.hide();
        dlg.show();
        QCOMPARE(dlg.CurrentPage(), 0);
    }

    void assistantFinishAlwaysKeepsABackup() {
        Reset(true);
        Data.Mode = 1;
        TReplaceWizardDlg dlg(Data, Search, Program);
        dlg.show();
        TypeInto(dlg.ReplaceString, "with");
        Click(dlg.Next);
        // The stored mode 1 had the selected file chosen, so the accepted mode shows that the
        // click won over the loaded value.
        Click(dlg.ReplaceAll);
        Click(dlg.ChangeOriginal);
        Click(dlg.Confirmation);
        Click(dlg.Finish);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Data.ReplaceString, std::string("with"));
        QCOMPARE(int(Data.Mode), int(ReplaceModeAllFiles));
        QVERIFY(Data.Overwrite);
        QVERIFY(Data.Confirmation);
        // The assistant sets the backup itself; no click in this test asks for it.
        QVERIFY(Data.MakeBackup);

        // Finish on page 0 takes the choices as the showing set them.
        Data = TReplaceData{};
        Data.Mode = 1;
        dlg.show();
        Click(dlg.Finish);
        QCOMPARE(int(Data.Mode), int(ReplaceModeSelectedFile));
        QVERIFY(!Data.Overwrite);
        QVERIFY(!Data.Confirmation);
        QVERIFY(Data.MakeBackup);
    }

    // --- Replace Confirmation -----------------------------------------------

    void confirmationShowsTheLines() {
        TReplaceConfirmDlg dlg;
        // The line holds "<b>" and "&" on purpose. Shown as rich text, the tag would vanish; the
        // plain text has to come back character for character.
        dlg.SetTexts("/d/report.txt", 12, "a <b> & c", "a XY & c");
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QString("Replace Confirmation"));
        QCOMPARE(dlg.FileName->text(), QString("/d/report.txt"));
        QCOMPARE(dlg.LineNumber->text(), QString("12"));
        QCOMPARE(dlg.OriginalLine->toPlainText(), QString("a <b> & c"));
        QCOMPARE(dlg.NewLine->toPlainText(), QString("a XY & c"));
        QVERIFY(dlg.OriginalLine->isReadOnly() && dlg.NewLine->isReadOnly());
        QCOMPARE(dlg.YesButton->toolTip(), QString("Yes - make the change"));
        QCOMPARE(dlg.NoButton->toolTip(), QString("No - skip this change"));
        QCOMPARE(dlg.CancelFileButton->toolTip(), QString("Cancel changes for this file"));
        QCOMPARE(dlg.CancelAllButton->toolTip(),
                 QString("Cancel changes for this and all subsequent files"));
        QVERIFY(dlg.YesButton->isDefault());
    }

    void confirmationAnswers_data() {
        // Escape and the close box lead to different answers: Escape skips one change, while
        // closing the window gives up the whole file. The last four rows name the button by its
        // object name, which the test uses to find it.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << "enter" << int(TConfirmAnswer::Yes);
        QTest::newRow("Escape") << "escape" << int(TConfirmAnswer::No);
        QTest::newRow("close box") << "close" << int(TConfirmAnswer::CancelFile);
        QTest::newRow("Yes") << "YesButton" << int(TConfirmAnswer::Yes);
        QTest::newRow("No") << "NoButton" << int(TConfirmAnswer::No);
        QTest::newRow("Cancel File") << "CancelFileButton" << int(TConfirmAnswer::CancelFile);
        QTest::newRow("Cancel All") << "CancelAllButton" << int(TConfirmAnswer::CancelAll);
    }
    void confirmationAnswers() {
        QFETCH(QString, action);
        QFETCH(int, answer);
        TReplaceConfirmDlg dlg;
        // The action is captured by value and runs inside Ask, which blocks until the dialog is
        // answered. A text that is not one of the three words is taken as a button's object name,
        // so a new row needs a name that exists.
        WhenModal([action](QWidget* modal) {
            if (action == "enter")
                QTest::keyClick(modal, Qt::Key_Return);
            else if (action == "escape")
                QTest::keyClick(modal, Qt::Key_Escape);
            else if (action == "close")
                modal->close();
            else
                modal->findChild<QPushButton*>(action)->click();
        });
        QCOMPARE(int(dlg.Ask("/d/f.txt", 3, "x", "Y")), answer);
        QCOMPARE(dlg.FileName->text(), QString("/d/f.txt"));
    }

    // The engine asks through the dialog as the window will wire it.
    void confirmationDrivesTheEngine() {
        QTemporaryDir folder;
        const std::string path = folder.filePath("f.txt").toStdString();
        {
            // The inner block closes the file, so its content is on disk before the engine reads
            // it.
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x x\n");
        }
        TFileData record(folder.path().toStdString(), "f.txt");
        // The last two numbers are the one-based start and the position after the end: in "x x"
        // the first x is at 1 to 2 and the second at 3 to 4.
        record.Matches.Add(TMatch(1, 3, 1, 2));
        record.Matches.Add(TMatch(1, 3, 3, 4));

        // The host does nothing except in two places: it keeps the messages for the check at the
        // end, and it answers ConfirmReplace through the real dialog.
        struct THost : TReplaceHost {
            TReplaceConfirmDlg Dlg;
            std::vector<std::string> Log;
            void BeginDocument() override {}
            void WriteFileHeader(const TFileData&) override {}
            void WriteMessageLine(const std::string& text) override { Log.push_back(text); }
            void WriteFileFooter(const std::string&) override {}
            void EndDocument() override {}
            void SetStatusText(const std::string&) override {}
            void SetDetailsText(int, const std::string&) override {}
            void SetViewContent(int) override {}
            void UpdateCommandStates() override {}
            TConfirmAnswer ConfirmReplace(const std::string& p, int64_t n, const std::string& l,
                                          const std::string& c) override {
                // Escape on the first question, Enter on the second.
                WhenModal([this](QWidget* modal) {
                    // Asked becomes true only after the first answer, so the first question gets
                    // Escape (No) and the second gets Return (Yes).
                    QTest::keyClick(modal, Log.empty() && !Asked ? Qt::Key_Escape : Qt::Key_Return);
                });
                const TConfirmAnswer a = Dlg.Ask(p, n, l, c);
                Asked = true;
                return a;
            }
            bool Asked = false;
        } host;
        Data = TReplaceData{};
        Data.ReplaceString = "Y";
        Data.Confirmation = true;
        TReplaceEngine engine(Data, Program, host);
        engine.ReplaceInFile(record);
        // Overwrite is left at its default here, and the result is expected in a second file with
        // ".new" added to the name. The first x is refused and the second replaced, so "x x"
        // becomes "x Y" and one change is counted.
        QFile copy(QString::fromStdString(path + ".new"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("x Y\n"));
        QCOMPARE(host.Log.front(), std::string("1 changes made"));
    }
};

QTEST_MAIN(ReplaceDlgTest)
#include "ReplaceDlgTest.moc"
