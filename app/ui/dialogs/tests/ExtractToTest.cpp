// ExtractToTest.cpp - copying a ZIP member into a folder the user chooses,
// with the overwrite question, and the reports of the open and edit commands.
#include "ui/dialogs/ExtractTo.h"
#include "model/FileData.h"
#include "platform/process/Launcher.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"
#include "ui/dialogs/InfoDlg.h"
#include "ui/dialogs/OpenWith.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "support/TestZip.h"

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;
using lintrove::testing::WriteZip;

namespace {

// A member record as the search makes it: the bare name, in the archive.
TFileData Member(const std::string& zipName, const std::string& name) {
    // Nothing here creates the folder given to the record, so the bytes an extraction yields have
    // to come from ZipName and the bare name. The name carries no path inside the archive: a
    // record for "sub/deep.txt" holds just "deep.txt".
    TFileData member("/tmp/no-work-folder", name);
    member.InZip = true;
    member.ZipName = zipName;
    return member;
}

// Answers the next modal message box with the given button and records its text.
void AnswerNextBox(QMessageBox::StandardButton answer, QString* text, QString* title) {
    // The timer fires once an event loop runs, which is the box's own loop while the caller is
    // blocked in it. So this has to be called before the code that opens the box. The lambda
    // captures by value because this function has returned by then; the strings behind text and
    // title must still exist.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no message box active at that moment nothing is clicked and the strings stay as
        // they were. The timer does not try again, so a box opening later would wait for its
        // answer.
        if (!box) return;
        // Text and title are read before the click, since the click ends the box.
        if (text) *text = box->text();
        if (title) *title = box->windowTitle();
        box->button(answer)->click();
    });
}

} // namespace

// Each test builds a small archive in its own TestFolder and passes callbacks in place of the
// folder dialog and, where wanted, the overwrite question. Real message boxes are answered by a
// timer queued beforehand, so no test waits for a user.
class ExtractToTest : public QObject {
    Q_OBJECT
private slots:
    // Covers the path from chooser to written file: the folder offered first, the path handed back
    // and the bytes on disk. The second half extracts again over the first result.
    void extractsIntoTheChosenFolder() {
        TestFolder files;
        const std::string zip = files / "archive.zip";
        QVERIFY(WriteZip(zip, {{"notes.txt", "hello\n"}, {"sub/deep.txt", "deep\n"}}));
        const std::string out = files / "out";
        QVERIFY(QDir().mkpath(QString::fromStdString(out)));

        QString startedAt;
        // Stands in for the folder dialog: it notes which folder it was asked to open on and
        // returns the output folder as the user's choice.
        const auto chooser = [&](QWidget*, const QString& initial) {
            startedAt = initial;
            return QString::fromStdString(out);
        };
        std::string path;
        // The output folder is still empty here, so no overwrite question is due and an empty
        // callback is passed for it.
        QVERIFY(ChooseFolderAndExtract(nullptr, Member(zip, "notes.txt"), path, chooser, {}));
        QCOMPARE(startedAt, QString::fromStdString(files.Path)); // opens on the archive's folder
        QCOMPARE(path, out + "/notes.txt");
        QCOMPARE(ReadBytes(path), std::string("hello\n"));

        // A trailing "/" on the folder gives no second one.
        path.clear();
        // The first extraction left notes.txt in the folder, so this one meets an existing file;
        // the last callback agrees to replace it.
        QVERIFY(ChooseFolderAndExtract(
            nullptr, Member(zip, "notes.txt"), path,
            [&](QWidget*, const QString&) { return QString::fromStdString(out + "/"); },
            [](QWidget*) { return true; }));
        QCOMPARE(path, out + "/notes.txt");
    }

    void failsWhenCancelledOrNotAtTheTopLevel() {
        TestFolder files;
        const std::string zip = files / "archive.zip";
        QVERIFY(WriteZip(zip, {{"notes.txt", "hello\n"}, {"sub/deep.txt", "deep\n"}}));
        // Picks the archive's own folder, which exists, so the failures below that use it are not
        // due to a bad destination.
        const auto into = [&](QWidget*, const QString&) {
            return QString::fromStdString(files.Path);
        };
        // The marker value shows whether a failing call writes to the path; it is compared after
        // all four failures.
        std::string path = "untouched";
        // An empty string from the chooser means the user cancelled.
        QVERIFY(!ChooseFolderAndExtract(nullptr, Member(zip, "notes.txt"), path,
                                        [](QWidget*, const QString&) { return QString(); }, {}));
        // The archive holds this member as "sub/deep.txt", while the record says "deep.txt". A
        // bare name matches top-level members only, so the call has to fail rather than pick the
        // nested one.
        QVERIFY2(!ChooseFolderAndExtract(nullptr, Member(zip, "deep.txt"), path, into, {}),
                 "a member inside a folder of the archive");
        QVERIFY(!ChooseFolderAndExtract(nullptr, Member(zip, "absent.txt"), path, into, {}));
        QVERIFY(!ChooseFolderAndExtract(nullptr, Member(files / "none.zip", "notes.txt"), path,
                                        into, {}));
        QCOMPARE(path, std::string("untouched"));
        // The refused member must not leave a file behind in the chosen folder either.
        QVERIFY(!QFileInfo::exists(QString::fromStdString(files / "deep.txt")));
    }

    void replacingAnExistingFileAsksFirst() {
        TestFolder files;
        const std::string zip = files / "archive.zip";
        QVERIFY(WriteZip(zip, {{"notes.txt", "from the archive\n"}}));
        QVERIFY(QDir().mkpath(QString::fromStdString(files / "out")));
        const std::string existing = files.Write("out/notes.txt", "mine\n");
        const auto into = [&](QWidget*, const QString&) {
            return QString::fromStdString(files / "out");
        };

        // The real question, answered No: the file stays and extraction fails.
        QString text, title;
        // Queued before the call below. That call leaves out the last argument, which brings up
        // the program's own message box instead of a callback.
        AnswerNextBox(QMessageBox::No, &text, &title);
        std::string path;
        QVERIFY(!ChooseFolderAndExtract(nullptr, Member(zip, "notes.txt"), path, into));
        QCOMPARE(text, QString("A file with that name already exists in that folder. Do you "
                               "want to replace it?"));
        QCOMPARE(ReadBytes(existing), std::string("mine\n"));

        // The timer is single-shot, so the second question needs a new one. Its texts were checked
        // above, hence the null pointers.
        AnswerNextBox(QMessageBox::Yes, nullptr, nullptr);
        QVERIFY(ChooseFolderAndExtract(nullptr, Member(zip, "notes.txt"), path, into));
        QCOMPARE(ReadBytes(existing), std::string("from the archive\n"));
    }

    void theFailureMessage() {
        QString text, title;
        AnswerNextBox(QMessageBox::Ok, &text, &title);
        ShowNotExtracted(nullptr);
        QCOMPARE(title, QString("Error"));
        QCOMPARE(text, QString("An error occured: The file was not extracted."));
    }

    // One dialog serves both reports, so the second half also shows that caption, title and text
    // are all replaced. Each report runs modally and needs its own queued accept to return.
    void executionErrorAndZipCopyReports() {
        TInfoDlg info;
        QTimer::singleShot(0, &info, [&] { info.accept(); });
        ShowExecutionError(info, OpenNoAssociation);
        QCOMPARE(info.windowTitle(), QString("Lintrove"));
        QCOMPARE(info.Title->text(), QString("Execution Error"));
        QCOMPARE(info.InfoText->text(),
                 QString("There is no application associated with the given filename extension."));

        QTimer::singleShot(0, &info, [&] { info.accept(); });
        ShowZipCopyInfo(info);
        QCOMPARE(info.windowTitle(), QString("Information"));
        QCOMPARE(info.Title->text(), QString("The file being viewed is in a ZIP archive..."));
        QVERIFY(info.InfoText->text().startsWith("...so it is not possible to edit it"));
    }

    // The two results tell a missing file in an existing folder (gone.txt) from a missing folder
    // (none/gone.txt).
    void openingAMissingFileNeverReachesTheDesktop() {
        TestFolder files;
        QCOMPARE(OpenWithAssociatedProgram(files / "gone.txt"), OpenFileNotFound);
        QCOMPARE(OpenWithAssociatedProgram(files / "none/gone.txt"), OpenPathNotFound);
    }
};

// Makes the application object the message boxes need and runs the private slots in order. The moc
// file is included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ExtractToTest)
#include "ExtractToTest.moc"
