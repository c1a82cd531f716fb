// WindowCommandsTest.cpp - the commands that act on the found files, driven
// through the real window: Replace with its dialogs and confirmation, Save
// As of every kind, Print and Print Setup, open, edit and extract, the
// editor start from a link, and where the window finds its own files.
#include "WindowTestSupport.h"

#include "engine/ReplaceEngine.h"
#include "output/DocumentLinks.h"
#include "output/Export.h"
#include "platform/files/Paths.h"
#include "ui/HelpWindow.h"
#include "ui/WindowHost.h"
#include "ui/dialogs/PrintDlg.h"
#include "ui/dialogs/ReplaceDlg.h"
#include "ui/dialogs/ReplaceWizardDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTreeView>

#include "support/TestFiles.h"
#include "support/TestZip.h"

#include <fstream>

using namespace lintrove;
using namespace lintrove::testing;

namespace {

struct TConfirmCall {
    std::string Path;
    int64_t Line;
    // The line as it stands and the line as it would become, such as "hello world" and "bye
    // world".
    std::string Now, Candidate;
};

} // namespace

// Qt Test runs init and cleanup around each slot, so every test has its own fixture folder and
// builds its own window. The services of that window are replaced with lambdas that record what
// was asked and give the user's answer. Tests then compare the record, the files on disk and the
// view.
class WindowCommandsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    // The folder with the fixture files. QTemporaryDir deletes it with its content when the
    // pointer is reset, so files a test adds here need no clean-up of their own.
    std::unique_ptr<QTemporaryDir> Files;

    std::string Path(const QString& name) const { return Files->filePath(name).toStdString(); }
    // Searches the fixture for "hello" and sorts the rows by name.
    void SearchSorted(TTestWindow& w) {
        // Two rows, because gamma.txt has no "hello". A failed QCOMPARE in this helper returns
        // from the helper only: the failure is recorded, but the calling test goes on.
        w.Search(Files->path().toStdString(), "hello");
        QCOMPARE(w.Rows(), 2);
        // The first sort by name gives A to Z, and a second one on the same key turns the order
        // round. Tests that count on row 0 being alpha.txt and row 1 beta.txt must not sort again.
        w.Form.SortFileList(SortName);
        QCOMPARE(w.Names(), QStringList({"alpha.txt", "beta.txt"}));
    }
    // Builds by hand the record of a match inside an archive, so that a test can list a member
    // without running a search. The record's own path points into a temporary folder beside the
    // archive, and ZipName says where the content really comes from.
    std::unique_ptr<TFileData> Member(const std::string& archive, const std::string& name) {
        auto r = std::make_unique<TFileData>(DirName(archive) + "/~lintrove.t", name);
        r->InZip = true;
        r->ZipName = archive;
        r->FileClass = FileClassText;
        // The first number is the line: the extraction test expects the editor to get "+3" from
        // it. The member that test writes has a single line, so the 3 can only come from this
        // record.
        r->Matches.Add(TMatch(3, 10, 5, 6));
        return r;
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        WriteFile(*Files, "alpha.txt", "hello world\nnothing here\nhello again\n");
        WriteFile(*Files, "beta.txt", "no match\r\nsay hello\r\n");
        WriteFile(*Files, "gamma.txt", "nothing at all\n");
    }
    void cleanup() {
        // The window is a local of each test, so it is already destroyed when its folder is
        // removed here.
        Files.reset();
        Home.reset();
    }

    // ---- Replace -------------------------------------------------------

    void replaceInAllFilesAsksEachChangeAndShowsTheReport() {
        TTestWindow w;
        // Expert mode decides which dialog Replace brings up: TReplaceDlg when it is on, the
        // assistant TReplaceWizardDlg when it is off. It has to be set before the command is
        // triggered.
        w.Form.ProgramData().ExpertMode = true;
        SearchSorted(w);
        QVERIFY(w.Enabled("ReplaceButton"));
        QVERIFY(w.Enabled("ReplaceMenuItem"));
        // The criteria dialog as a user fills it: the controls, then OK.
        w.DialogResult = [](QDialog& dialog) {
            auto* dlg = qobject_cast<TReplaceDlg*>(&dialog);
            // A dialog of another kind is answered with Cancel, and the check of w.Dialogs below
            // would then show its name.
            if (!dlg) return int(QDialog::Rejected);
            // The controls are filled after FormShow, in the order a user meets them: the dialog
            // is set up first and then edited.
            dlg->FormShow();
            dlg->ReplaceString->setText("bye");
            dlg->InAllFIles->setChecked(true);
            dlg->ConfirmMode->setChecked(true);
            dlg->OverwriteMode->setChecked(true);
            // setChecked does not emit clicked, so the handler of the click is called by hand to
            // do what a real click would.
            dlg->OverwriteModeClick();
            // With the backup off, the check for alpha.txt.bak after the run must find no file.
            dlg->MakeBackup->setChecked(false);
            dlg->OKClick();
            return dlg->result();
        };
        std::vector<TConfirmCall> asked;
        w.Form.Services().ConfirmReplace = [&](const std::string& path, int64_t line,
                                               const std::string& now,
                                               const std::string& candidate) {
            asked.push_back({path, line, now, candidate});
            // Keep the second "hello" of alpha.txt.
            return BaseName(path) == "alpha.txt" && line == 3 ? TConfirmAnswer::No
                                                              : TConfirmAnswer::Yes;
        };
        // Puts the view on a file's content before the run, because the report has to set this
        // back to 0, as checked below.
        w.Form.View().SetViewContent(lintrove::ViewContentFile);
        w.Form.Command("ReplaceButton")->trigger();

        QCOMPARE(w.Dialogs, QStringList({"ReplaceDlg"}));
        QCOMPARE(int(asked.size()), 3);
        QCOMPARE(asked[0].Path, Path("alpha.txt"));
        QCOMPARE(asked[0].Line, 1);
        QCOMPARE(asked[0].Now, std::string("hello world"));
        QCOMPARE(asked[0].Candidate, std::string("bye world"));
        QCOMPARE(asked[2].Path, Path("beta.txt"));
        QCOMPARE(asked[2].Line, 2);
        QCOMPARE(ReadBytes(Path("alpha.txt")),
                 std::string("bye world\nnothing here\nhello again\n"));
        QCOMPARE(ReadBytes(Path("beta.txt")), std::string("no match\r\nsay bye\r\n"));
        QVERIFY(!QFile::exists(Files->filePath("alpha.txt.bak")));
        // The ".new" name belongs to the mode that writes a copy aside; overwriting must leave no
        // such file behind.
        QVERIFY(!QFile::exists(Files->filePath("alpha.txt.new")));

        // The report is the document now; nothing of it renders again.
        const QString shown = w.Shown();
        // alpha.txt had two matches, but one was refused, so its count is 1. The count is of
        // changes made, not of matches found.
        QVERIFY2(shown.contains("1 changes made"), qPrintable(shown));
        QVERIFY(shown.contains("Changes have been made to the original file"));
        QVERIFY(shown.contains("alpha.txt"));
        QVERIFY(shown.contains("beta.txt"));
        QCOMPARE(w.Form.View().ViewContent(), 0);
        QCOMPARE(w.Form.DetailsText(1), QString("Replace results"));
        QCOMPARE(w.Form.StatusText(), QString("Replace complete."));
        QVERIFY(w.Errors.isEmpty());
        QVERIFY(w.Enabled("ReplaceButton"));

        // A toggle link does not render the report away.
        w.Form.HTMLWindowHotSpotClick(
            QString::fromLatin1(LinkToggleLineNumbers.data(), LinkToggleLineNumbers.size()));
        QVERIFY(w.Shown().contains("Changes have been made to the original file"));
    }

    void assistantReplacesInTheSelectedFileOnlyIntoASideCopy() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = false;
        SearchSorted(w);
        // Row 1 is beta.txt after the sort by name. The run has to reach this file and leave
        // alpha.txt alone, although both are listed.
        w.Form.FileListBox()->SelectRow(1);
        w.Form.FindSelectedFile();
        w.DialogResult = [](QDialog& dialog) {
            auto* dlg = qobject_cast<TReplaceWizardDlg*>(&dialog);
            if (!dlg) return int(QDialog::Rejected);
            dlg->FormShow();
            dlg->ReplaceString->setText("HI");
            dlg->ReplaceSelected->setChecked(true);
            dlg->MakeCopy->setChecked(true);
            dlg->NoConfirmation->setChecked(true);
            dlg->FinishClick();
            return dlg->result();
        };
        int questions = 0;
        w.Form.Services().ConfirmReplace = [&](const std::string&, int64_t, const std::string&,
                                               const std::string&) {
            // With NoConfirmation chosen this must not be called. If it were, the count would show
            // it, and the CancelAll answer would not pass for a normal replace.
            ++questions;
            return TConfirmAnswer::CancelAll;
        };
        // The list's pop-up item runs the same command.
        w.Form.PopupMenuPopup();
        QVERIFY(w.Form.PopupItem("PopupReplace")->isEnabled());
        w.Form.PopupItem("PopupReplace")->trigger();
        QCOMPARE(w.Dialogs, QStringList({"ReplaceWizardDlg"}));
        QCOMPARE(questions, 0);
        // In copy mode the original stays byte for byte as it was. The result goes to a file with
        // ".new" added to the whole name, so beta.txt gives beta.txt.new.
        QCOMPARE(ReadBytes(Path("beta.txt")), std::string("no match\r\nsay hello\r\n"));
        QCOMPARE(ReadBytes(Path("beta.txt.new")), std::string("no match\r\nsay HI\r\n"));
        QVERIFY(!QFile::exists(Files->filePath("alpha.txt.new")));
        QVERIFY(
            w.Shown().contains("Changes have been saved in " + Files->filePath("beta.txt.new")));
        QVERIFY(!w.Shown().contains("alpha.txt"));
    }

    void cancelledDialogOrInvertedRunReplacesNothing() {
        TTestWindow w;
        w.Form.ProgramData().ExpertMode = true;
        SearchSorted(w);
        int questions = 0;
        w.Form.Services().ConfirmReplace = [&](const std::string&, int64_t, const std::string&,
                                               const std::string&) {
            ++questions;
            return TConfirmAnswer::Yes;
        };
        // Asks for confirmation on purpose: if the run went on in spite of the cancelled dialog,
        // the counter above would no longer be 0.
        w.Form.ReplaceData().Confirmation = true;
        w.Form.Command("ReplaceMenuItem")->trigger(); // the dialog answers Cancel
        QCOMPARE(w.Dialogs, QStringList({"ReplaceDlg"}));
        QCOMPARE(questions, 0);
        // Still the text the search left. A replace that had run would have put "Replace
        // complete." here.
        QCOMPARE(w.Form.StatusText(), QString("Search complete"));

        // After an inverted run every way to Replace is closed.
        w.Form.SearchData().SetFileSpecs("*.txt");
        // An inverted run lists the files that do not contain the text, here gamma.txt, so its
        // rows have no match that could be replaced.
        w.Form.SearchData().Invert = true;
        w.Form.Command("StartButton")->trigger();
        QVERIFY(w.Rows() > 0);
        QVERIFY(!w.Enabled("ReplaceButton"));
        QVERIFY(!w.Enabled("ReplaceMenuItem"));
        w.Form.PopupMenuPopup();
        QVERIFY(!w.Form.PopupItem("PopupReplace")->isEnabled());
        // From here on any dialog would be accepted, so a replace could only be stopped before its
        // dialog comes up.
        w.DialogResult = [](QDialog&) { return int(QDialog::Accepted); };
        w.Dialogs.clear();
        // Calls the handler directly, because triggering a disabled action does nothing and would
        // prove only that the action is disabled. The handler has to refuse by itself, without a
        // dialog.
        w.Form.ReplaceClick();
        QVERIFY(w.Dialogs.isEmpty());
        QCOMPARE(ReadBytes(Path("gamma.txt")), std::string("nothing at all\n"));
    }

    // ---- Save As -------------------------------------------------------

    void saveAsWritesWhatTheNameAsksFor() {
        TTestWindow w;
        SearchSorted(w);
        w.Form.SortFileList(SortName); // again: Z to A, as the list now shows them
        QCOMPARE(w.Names(), QStringList({"beta.txt", "alpha.txt"}));
        // A folder apart from the fixture, so that the count of files at the end covers only what
        // Save As wrote.
        QTemporaryDir out;
        QString answer;
        int answerIndex = 0;
        QStringList offered;
        // Plays the file dialog: it notes the filters offered, hands back the chosen one through
        // the index reference and returns the file name. An empty name means Cancel.
        w.Form.Services().ChooseSaveFile = [&](const QStringList& filters, int& index) {
            offered = filters;
            index = answerIndex;
            return answer;
        };
        auto save = [&](const QString& name, int index) {
            // An empty name has to stay empty to mean Cancel; joined to the folder it would become
            // a path.
            answer = name.isEmpty() ? QString() : out.filePath(name);
            answerIndex = index;
            w.Form.Command("SaveSearchButton")->trigger();
        };

        // The index counts from 0 in the list of filters. A name without an extension gets that of
        // the chosen type: "params" with 0 becomes params.par, "list" with 1 list.csv and "text"
        // with 3 text.txt.
        save("params", 0);
        QCOMPARE(offered.size(), 4);
        QCOMPARE(offered[1], QString("Matching file list (*.csv *.CSV)"));
        QVERIFY(ReadBytes(out.filePath("params.par").toStdString()).find("hello") !=
                std::string::npos);
        // Saving the parameters also makes the new file the current one.
        QCOMPARE(QString::fromStdString(w.Form.DataINI().FileName), out.filePath("params.par"));

        save("list", 1);
        const std::string csv = ReadBytes(out.filePath("list.csv").toStdString());
        // rfind with position 0 looks only at the start of the text. So the header comes first,
        // and beta.txt follows as the first row, because the export keeps the Z to A order of the
        // list.
        QVERIFY(csv.rfind(std::string(CsvHeader) + "\r\n\"beta.txt\",\"T\",", 0) == 0);
        QVERIFY(csv.find("\r\n\"alpha.txt\",\"T\",") != std::string::npos);

        // Brings the matches of both files into the view. The HTML and text files saved next are
        // compared with this document.
        w.Form.Command("ViewAllButton")->trigger();
        save("doc.HTM", 1); // the extension typed wins over the type chosen
        QCOMPARE(ReadBytes(out.filePath("doc.HTM").toStdString()),
                 ReadBytes(w.Form.HTMLWin()->DocumentFileName()));

        save("text", 3);
        const std::string text = ReadBytes(out.filePath("text.txt").toStdString());
        QCOMPARE(text, PlainTextExport(w.Shown().toStdString()));
        // The lines of alpha.txt end in LF alone on disk, but the text export ends them with CR
        // LF.
        QVERIFY(text.find("hello again\r\n") != std::string::npos);

        save("results.doc", 1);
        // ".doc" is none of the offered types, and the chosen index does not stand in for it: no
        // file is written, not even as a list.
        QVERIFY(!QFile::exists(out.filePath("results.doc")));
        save(QString(), 0); // cancelled
        // params.par, list.csv, doc.HTM and text.txt. Neither the unknown extension nor the
        // cancelled save adds a file.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 4);
        QVERIFY(w.Messages.empty());
        QVERIFY(w.Errors.isEmpty());
    }

    void saveAsReportsEveryFailedWrite() {
        TTestWindow w;
        SearchSorted(w);
        w.Form.Command("ViewAllButton")->trigger();
        QStringList alerts;
        // Folds one alert into a single string, with its buttons at the end, so that text and
        // buttons are compared together.
        w.Form.Services().Alert = [&](const QString& title, const QString& text, bool withCancel) {
            alerts << title + "|" + text + (withCancel ? "|OK Cancel" : "|OK");
        };
        QString answer;
        // The index is left as it came, so the type follows from the extension in each name.
        w.Form.Services().ChooseSaveFile = [&](const QStringList&, int&) { return answer; };
        const QString missing = Files->filePath("no/such/folder/");
        const QString writeFailed = QString("Save failed|") + WriteFailedText + "|OK";
        // The list, the text and the parameters share one message with OK alone. A failed HTML
        // copy has its own text and offers Cancel as well.
        const struct {
            const char* Name;
            QString Expected;
        } cases[] = {{"list.csv", writeFailed},
                     {"text.txt", writeFailed},
                     {"params.par", writeFailed},
                     {"doc.htm", QString("Save failed|") + SaveFailedText + "|OK Cancel"}};
        for (const auto& c : cases) {
            alerts.clear();
            answer = missing + c.Name;
            w.Form.Command("SaveSearchMenuItem")->trigger();
            QCOMPARE(alerts, QStringList({c.Expected}));
        }
        // An HTML copy of a document whose file is gone.
        QFile::remove(QString::fromStdString(w.Form.HTMLWin()->DocumentFileName()));
        alerts.clear();
        // The target folder exists this time, so the save can fail only because the source
        // document is gone.
        answer = Files->filePath("copy.htm");
        w.Form.Command("SaveSearchButton")->trigger();
        QCOMPARE(alerts, QStringList({QString("Save failed|") + SaveFailedText + "|OK Cancel"}));
    }

    // ---- Print ---------------------------------------------------------

    void printWritesTheListOrTheViewToThePrinter() {
        TTestWindow w;
        SearchSorted(w);
        QTemporaryDir out;
        // Printing to PDF gives a file to look at and needs no real printer.
        w.Form.Printer()->setOutputFormat(QPrinter::PdfFormat);
        bool chooseView = false;
        int shown = 0;
        bool viewOffered = true;
        w.DialogResult = [&](QDialog& dialog) {
            auto* dlg = qobject_cast<TPrintDlg*>(&dialog);
            if (!dlg) return int(QDialog::Rejected);
            ++shown;
            // Gathers the answers of both rounds: it stays true only if the view could be chosen
            // each time the dialog came up.
            viewOffered = viewOffered && dlg->ViewWindow->isEnabled();
            (chooseView ? dlg->ViewWindow : dlg->FileList)->setChecked(true);
            return int(QDialog::Accepted);
        };
        const struct {
            bool View;
            const char* File;
        } cases[] = {{false, "list.pdf"}, {true, "view.pdf"}};
        for (const auto& c : cases) {
            chooseView = c.View;
            w.Form.Printer()->setOutputFileName(out.filePath(c.File));
            w.Form.Command("PrintButton")->trigger();
            const std::string pdf = ReadBytes(out.filePath(c.File).toStdString());
            // Looks only at the signature a PDF file begins with, which shows that printing
            // produced a document but not what is on its pages.
            QVERIFY2(pdf.rfind("%PDF", 0) == 0, c.File);
        }
        QCOMPARE(shown, 2);
        QVERIFY(viewOffered); // the window always has a document

        // Cancel prints nothing; a printer that cannot start says so.
        w.DialogResult = nullptr;
        w.Form.Printer()->setOutputFileName(out.filePath("cancelled.pdf"));
        w.Form.Command("PrintMenuItem")->trigger();
        QVERIFY(!QFile::exists(out.filePath("cancelled.pdf")));
        QStringList alerts;
        w.Form.Services().Alert = [&](const QString& title, const QString& text, bool) {
            alerts << title + "|" + text;
        };
        w.DialogResult = [](QDialog& dialog) {
            if (auto* dlg = qobject_cast<TPrintDlg*>(&dialog)) dlg->FileList->setChecked(true);
            return int(QDialog::Accepted);
        };
        // The printer cannot create a file in a folder that does not exist. The alert names that
        // folder without the file name.
        w.Form.Printer()->setOutputFileName(Files->filePath("no/such/folder/list.pdf"));
        w.Form.Command("PrintButton")->trigger();
        QCOMPARE(alerts, QStringList({"Error|Error Printing text.\nThe folder \"" +
                                      Files->filePath("no/such/folder") + "\" does not exist."}));
    }

    void printSetupWorksOnThePrinterOfPrint() {
        TTestWindow w;
        QPrinter* given = nullptr;
        w.Form.Services().SetUpPrinter = [&](QPrinter& printer) {
            // Keeps the address, not a copy, since the test is about identity: only if both
            // commands use the same QPrinter do the choices made in setup reach the next print.
            given = &printer;
            return true;
        };
        QVERIFY(w.Enabled("PrintSetupMenuItem"));
        w.Form.Command("PrintSetupMenuItem")->trigger();
        QCOMPARE(given, w.Form.Printer());
    }

    // ---- Open, edit, extract -------------------------------------------

    void doubleClickOpensTheFileAndReportsAFailedOpen() {
        TTestWindow w;
        w.Form.resize(900, 600);
        w.Form.show();
        // The clicks go to coordinates taken from visualRect, so the window gets a fixed size and
        // is on screen before the row's position is read.
        QVERIFY(QTest::qWaitForWindowExposed(&w.Form));
        SearchSorted(w);
        QStringList opened;
        int code = OpenSucceeded;
        // Reads code by reference, so the test can turn success into failure between two double
        // clicks without setting the service again.
        w.Form.Services().OpenWithProgram = [&](const std::string& path) {
            opened << QString::fromStdString(path);
            return code;
        };
        QTreeView* view = w.Form.FileListBox()->Details();
        const QPoint row1 = view->visualRect(w.Form.FileListBox()->Model()->index(1, 0)).center();
        auto doubleClick = [&] {
            // A real double click: the first click, then the second as a double click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row1);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row1);
        };
        doubleClick();
        // One entry for the two mouse events: the single click that comes first must not open the
        // file.
        QCOMPARE(opened, QStringList({Files->filePath("beta.txt")}));
        QVERIFY(w.Messages.empty());

        code = OpenNoAssociation;
        doubleClick();
        QCOMPARE(int(w.Messages.size()), 1);
        QCOMPARE(w.Messages[0].Caption, QString("Lintrove"));
        QCOMPARE(w.Messages[0].Title, QString("Execution Error"));
        QCOMPARE(w.Messages[0].Text,
                 QString("There is no application associated with the given filename extension."));
    }

    void enterAndThePopupEditAtTheFirstMatch() {
        TTestWindow w;
        w.Form.show();
        SearchSorted(w);
        std::vector<std::vector<std::string>> started;
        w.Form.Services().EditorStarter = [&](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        };
        // $E becomes the file, $L and $C the line and column of the match, and $G the matched
        // text. The quotes keep $G together as one argument and are not passed on.
        w.Form.ProgramData().EditorCommand = "myedit $E +$L:$C \"$G\"";
        w.Form.FileListBox()->SelectRow(1);
        QTest::keyClick(w.Form.FileListBox()->Details(), Qt::Key_Return);
        const std::vector<std::string> beta = {"myedit", Path("beta.txt"), "+2:5", "hello"};
        QCOMPARE(int(started.size()), 1);
        QCOMPARE(started[0], beta);

        w.Form.FileListBox()->SelectRow(0);
        w.Form.PopupMenuPopup();
        QVERIFY(w.Form.PopupItem("PopupEdit")->isVisible());
        QVERIFY(w.Form.PopupItem("PopupEdit")->isEnabled());
        w.Form.PopupItem("PopupEdit")->trigger();
        QCOMPARE(int(started.size()), 2);
        QCOMPARE(started[1][1], Path("alpha.txt"));
        QCOMPARE(started[1][2], std::string("+1:1"));

        // Not while a view loads; a temporary ZIP copy is refused with a note.
        w.Form.ProgramData().RunState = RunStateLoadingView;
        w.Form.PopupEditClick();
        // Back to idle before the link is clicked, so that the refusal below comes from the ZIP
        // copy and not from the run state.
        w.Form.ProgramData().RunState = RunStateIdle;
        QCOMPARE(int(started.size()), 2);
        w.Form.HTMLWindowHotSpotClick(
            QString::fromStdString(OpenFileLink("/tmp/~LINTROVE.TMP/member.txt", 3, 1)));
        QCOMPARE(int(started.size()), 2);
        QCOMPARE(int(w.Messages.size()), 1);
        QCOMPARE(w.Messages[0].Caption, QString("Information"));
        QCOMPARE(w.Messages[0].Title, QString("The file being viewed is in a ZIP archive..."));
    }

    // A line over 4094 characters is two lines of the search; the editor is
    // started at the file's own line, from the list and from a match link.
    void theEditorOpensAtTheFilesOwnLineAfterALongLine() {
        TTestWindow w;
        w.Form.show();
        QTemporaryDir tree;
        const std::string path = tree.filePath("long.txt").toStdString();
        {
            // The inner block closes the stream, so the whole file is on disk before the search
            // reads it. Binary mode keeps the line ends as written.
            std::ofstream out(path, std::ios::binary);
            out << "text\n" << std::string(5000, 'x') << "\nsay hello\n";
        }
        w.Search(tree.path().toStdString(), "hello");
        QCOMPARE(w.Rows(), 1);
        std::vector<std::vector<std::string>> started;
        w.Form.Services().EditorStarter = [&](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return true;
        };
        w.Form.ProgramData().EditorCommand = "ed +$L:$C $E";
        w.Form.FileListBox()->SelectRow(0);
        QTest::keyClick(w.Form.FileListBox()->Details(), Qt::Key_Return);
        w.Form.HTMLWindowHotSpotClick(QString::fromStdString(OpenFileLink(path, 4, 5)));
        QCOMPARE(int(started.size()), 2);
        QCOMPARE(started[0], (std::vector<std::string>{"ed", "+3:5", path}));
        QCOMPARE(started[1], (std::vector<std::string>{"ed", "+3:5", path}));
    }

    void aMatchLinkStartsTheEditorWithExactlyItsArguments() {
        // The real process start, with a recorder standing in for the editor.
        QTemporaryDir out;
        const QString argvFile = out.filePath("argv");
        // Tells the recorder where to write. It has to be set before the link is clicked, because
        // the started process inherits the environment as it is then.
        qputenv("LINTROVE_ARGV_FILE", argvFile.toUtf8());
        TTestWindow w;
        // Spaces, an apostrophe and double quotes in one name: it would come apart if the command
        // line were split after the path had been put in.
        const std::string odd = WriteFile(*Files, "a b's \"x\".txt", "text\n");
        w.Form.ProgramData().EditorCommand =
            std::string("\"") + LINTROVE_ARGV_RECORDER + "\" $E +$L:$C";
        // Emits the signal instead of calling the handler, so the connection between view and
        // window is tested too.
        emit w.Form.HTMLWindow()->HotSpotClick(QString::fromStdString(OpenFileLink(odd, 42, 7)));
        // The editor runs as a process of its own, so its file appears some time after the click;
        // the test waits up to five seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argvFile), 5000);
        qunsetenv("LINTROVE_ARGV_FILE");
        std::vector<std::string> argv;
        const std::string bytes = ReadBytes(argvFile.toStdString());
        // Each argument in the recorded file ends with a zero byte. The loop cuts at those bytes,
        // so "ed", zero, "+3", zero gives two arguments, and an empty argument would be kept as an
        // empty string.
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos;
             start = end + 1)
            argv.push_back(bytes.substr(start, end - start));
        const std::vector<std::string> expected = {LINTROVE_ARGV_RECORDER, odd, "+42:7"};
        QCOMPARE(argv, expected);
        QVERIFY(w.Messages.empty());
    }

    void zipMembersAreExtractedToTheChosenFolderFirst() {
        TTestWindow w;
        const std::string archive = Path("archive.zip");
        QVERIFY(WriteZip(archive, "member.txt", "zipped hello\n"));
        std::vector<std::unique_ptr<TFileData>> records;
        records.push_back(Member(archive, "member.txt"));
        // The window takes over the records, so they may be used only through the list from here
        // on.
        w.List(std::move(records));
        w.Form.FileListBox()->SelectRow(0);
        QTemporaryDir out;
        QString folder = out.path();
        QStringList browsed;
        // Notes the folder the chooser starts in and returns the current value of the variable.
        // Clearing that variable later plays a cancelled choice.
        w.Form.Services().UnzipFolderChooser = [&](QWidget*, const QString& initial) {
            browsed << initial;
            return folder;
        };
        bool replace = false;
        int asked = 0;
        w.Form.Services().ReplaceExistingQuestion = [&](QWidget*) {
            ++asked;
            return replace;
        };
        QStringList alerts, opened;
        w.Form.Services().Alert = [&](const QString& title, const QString& text, bool) {
            alerts << title + "|" + text;
        };
        w.Form.Services().OpenWithProgram = [&](const std::string& path) {
            opened << QString::fromStdString(path);
            return OpenSucceeded;
        };
        std::vector<std::vector<std::string>> edited;
        w.Form.Services().EditorStarter = [&](const std::vector<std::string>& argv) {
            edited.push_back(argv);
            return true;
        };
        w.Form.ProgramData().EditorCommand = "ed +$L $E";
        const QString extracted = out.filePath("member.txt");
        const QString notExtracted = "Error|An error occured: The file was not extracted.";

        // Extract: the browser opens on the archive's folder; success says nothing.
        w.Form.PopupMenuPopup();
        QVERIFY(w.Form.PopupItem("PopupExtract")->isVisible());
        QVERIFY(w.Form.PopupItem("PopupExtract")->isEnabled());
        w.Form.PopupItem("PopupExtract")->trigger();
        QCOMPARE(browsed, QStringList({Files->path()}));
        QCOMPARE(ReadBytes(extracted.toStdString()), std::string("zipped hello\n"));
        QVERIFY(alerts.isEmpty());

        // Open: the file is there already; No keeps it and nothing opens.
        w.Form.PopupLaunchClick();
        QCOMPARE(asked, 1);
        QCOMPARE(alerts, QStringList({notExtracted}));
        QVERIFY(opened.isEmpty());
        // The answer is now Yes: the existing file is replaced, and the program is given the
        // extracted copy, not the archive. Yes also stays in force for the edit below.
        replace = true;
        w.Form.PopupLaunchClick();
        QCOMPARE(opened, QStringList({extracted}));

        // Edit: the extracted copy at the member's first match.
        w.Form.PopupEditClick();
        QCOMPARE(int(edited.size()), 1);
        const std::vector<std::string> expected = {"ed", "+3", extracted.toStdString()};
        QCOMPARE(edited[0], expected);

        // A cancelled folder choice is a failed extraction.
        folder.clear();
        alerts.clear();
        w.Form.PopupExtractClick();
        w.Form.PopupEditClick();
        // Extract and Edit each report the failure once. The editor is not started on the copy
        // left from before, so its count stays at 1.
        QCOMPARE(alerts, QStringList({notExtracted, notExtracted}));
        QCOMPARE(int(edited.size()), 1);
    }

    // ---- The program's files and the command states --------------------

    void programFilesComeFromTheProgramFilesFolder() {
        TTestWindow w;
        const std::string folder = ProgramFilesFolder();
        // The form's data and the host each hold the folder. They must agree with
        // ProgramFilesFolder, since the help path is built from it.
        QCOMPARE(w.Form.ProgramData().ProgramFolder, folder);
        QCOMPARE(w.Form.Host()->ProgramFolder(), folder);
        QCOMPARE(w.Form.ProgramData().HelpFile, JoinPath(folder, "help"));
        // The build tree holds the icons beside the program.
        QVERIFY(QFile::exists(QString::fromStdString(folder + "/icons/lintrove-256.png")));
        QVERIFY(!w.Form.windowIcon().isNull());
        QVERIFY(w.Form.windowIcon().availableSizes().contains(QSize(256, 256)));
        // The replace criteria's Help opens its page from there.
        w.Form.ReplaceDlg()->HelpBtnClick();
        QVERIFY(w.Form.HelpWindow()->isVisible());
        QVERIFY(w.Form.HelpWindow()->Browser->source().toLocalFile().endsWith(
            "/help/html/repl-dialog.htm"));
    }

    void wiredCommandsFollowTheStateTable() {
        TTestWindow w;
        // Idle and nothing listed: Save, Print (a document is loaded) and
        // Print Setup; not Replace.
        for (const char* name : {"SaveSearchButton", "SaveSearchMenuItem", "PrintButton",
                                 "PrintMenuItem", "PrintSetupMenuItem"})
            QVERIFY2(w.Enabled(name), name);
        QVERIFY(!w.Enabled("ReplaceButton"));
        QVERIFY(!w.Enabled("ReplaceMenuItem"));

        for (int i = 0; i < 20; ++i)
            WriteFile(*Files, QString("more%1.txt").arg(i), "hello\n");
        QStringList during;
        w.Form.Services().OnPump = [&] {
            // Waits for the first row of the running search. With a match already listed, Replace
            // can be disabled only because the search is still running.
            if (w.Form.ProgramData().RunState != RunStateSearching || w.Rows() < 1) return;
            for (const char* name :
                 {"SaveSearchButton", "SaveSearchMenuItem", "PrintButton", "PrintMenuItem",
                  "PrintSetupMenuItem", "ReplaceButton", "ReplaceMenuItem"})
                during << QString("%1=%2").arg(name).arg(w.Enabled(name));
            w.Form.Services().OnPump = nullptr;
        };
        w.Search(Files->path().toStdString(), "hello");
        // A bool passed to arg prints as 0 or 1, so "=0" means disabled. The entries come in the
        // order of the names in the loop above.
        QCOMPARE(during, QStringList({"SaveSearchButton=0", "SaveSearchMenuItem=0", "PrintButton=0",
                                      "PrintMenuItem=0", "PrintSetupMenuItem=0", "ReplaceButton=0",
                                      "ReplaceMenuItem=0"}));
        // All are back once the run has ended. Replace, disabled at the start, is now enabled
        // because files with matches are listed.
        for (const char* name : {"SaveSearchButton", "PrintButton", "PrintSetupMenuItem",
                                 "ReplaceButton", "ReplaceMenuItem"})
            QVERIFY2(w.Enabled(name), name);
    }
};

// Supplies main with a QApplication, which widgets need. The .moc file has to be included after
// the class, because its Q_OBJECT stands in a .cpp file and not in a header.
QTEST_MAIN(WindowCommandsTest)
#include "WindowCommandsTest.moc"
