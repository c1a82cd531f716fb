// PrintDlgTest.cpp - the print choice as a user sees it, and the printed
// list as it comes out of a PDF printer.
#include "ui/dialogs/PrintDlg.h"
#include "output/Export.h"
#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace lintrove;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

namespace {

// Numbers its rows from 1, so the last name carries the row count: ListLines(12) ends with
// "file-12-...". A caller can look for that name to prove that the last row reached the paper.
std::vector<std::string> ListLines(int rows) {
    std::vector<TRowTexts> texts;
    for (int i = 1; i <= rows; ++i)
        texts.push_back({"file-" + std::to_string(i) + "-with-a-long-name.txt", "T",
                         "Text Document", "/home/ann/docs", std::to_string(i), "12345",
                         "21/12/2026 09:05:04"});
    return PrintedListLines("Searched for \"needle\" in /home/ann/docs", texts);
}

// Points a printer at a PDF file, so a test needs no installed printer. The path may be one that
// cannot be opened; nothing is reported here, and the failure shows once a job runs.
void PdfPrinter(QPrinter& printer, const std::string& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
}

// Counts page objects by their dictionary entry in the raw bytes of the file. A PDF of two pages
// has two "/Type /Page" entries and a "/Type /Pages" node above them. The node starts with the
// same text, so it is taken out by comparing one character more.
int PdfPageCount(const std::string& pdf) {
    int pages = 0;
    // The step past each hit is what ends the loop: without it, find would return the same
    // position again and again.
    for (std::size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at)
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

} // namespace

// Each slot builds its own dialog or printer, so the tests share no state and may run alone. A
// failed QVERIFY or QCOMPARE returns from the slot at once, so later steps may rely on the earlier
// ones having held.
class PrintDlgTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheQuestionWithTheListChosenAtStart() {
        TPrintDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.objectName(), QString("PrintDlg"));
        QCOMPARE(dlg.windowTitle(), QString("Print"));
        QCOMPARE(dlg.Question->text(), QString("What do you want to print?"));
        QVERIFY(dlg.Question->font().bold());
        QCOMPARE(dlg.FileList->text(), QString("List of matching files"));
        QCOMPARE(dlg.ViewWindow->text(), QString("Contents of view window"));
        QVERIFY2(dlg.FileList->isChecked(), "the list is chosen at start");
        QCOMPARE(dlg.OK->text(), QString("&OK"));
        QVERIFY(dlg.OK->isDefault());
        QCOMPARE(dlg.Cancel->text(), QString("&Cancel"));
        // Lower bounds and not exact sizes, as the fonts and style of the machine may make the
        // dialog larger.
        QVERIFY(dlg.width() >= 257 && dlg.height() >= 155);
    }

    void withoutADocumentOnlyTheListIsOffered() {
        TPrintDlg dlg;
        dlg.SetViewAvailable(true);
        dlg.ViewWindow->setChecked(true);
        // exec() blocks until the dialog closes, so the click has to be queued before it. A timer
        // of 0 ms fires as soon as exec() runs its event loop, and the dialog as context object
        // drops the click if the dialog is gone by then.
        QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.OK, Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(dlg.ViewWindowChosen());

        // The document is gone: only the list can be printed now.
        dlg.SetViewAvailable(false);
        QVERIFY(!dlg.ViewWindow->isEnabled());
        QVERIFY(dlg.FileList->isChecked());
        // The answer follows what can be printed now and not the remembered choice, which is still
        // kept and comes back below.
        QVERIFY(!dlg.ViewWindowChosen());

        // With a document again, the last choice is back.
        dlg.SetViewAvailable(true);
        QVERIFY(dlg.ViewWindow->isChecked());
    }

    void keepsTheLastChoice() {
        TPrintDlg dlg;
        dlg.SetViewAvailable(true);
        QTimer::singleShot(0, &dlg, [&] {
            // The click goes to the left end of the radio button, where its indicator is. The
            // default, the centre of the widget, can lie beyond the caption when the layout
            // stretches the button, and a click there does not check it.
            QTest::mouseClick(dlg.ViewWindow, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
            // Return is sent to the dialog and not to a button, so this also proves that the
            // default button accepts.
            QTest::keyClick(&dlg, Qt::Key_Return);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(dlg.ViewWindowChosen());
        dlg.SetViewAvailable(true);
        // The second showing is cancelled without touching the radios: the choice accepted in the
        // first one has to survive a rejected one.
        QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.Cancel, Qt::LeftButton); });
        QCOMPARE(dlg.exec(), int(QDialog::Rejected));
        QVERIFY2(dlg.ViewWindow->isChecked(), "shown again with the last choice");
    }

    void printedListFontIsMonospaceAtSevenPoints() {
        const QFont font = PrintedListFont();
        QCOMPARE(font.pointSizeF(), 7.0);
        // Every character as wide as every other, so the columns line up.
        // Some monospace fonts do not say so of themselves (QFontInfo's
        // fixedPitch is false for Noto Sans Mono): their widths tell.
        const QFontMetricsF metrics(font);
        // QFontInfo gives the family that was really matched, which may differ from the one asked
        // for. It is used only to make a failure message useful.
        const QString family = QFontInfo(font).family();
        for (const char* text : {"i", "W", ".", "m", " "})
            QVERIFY2(metrics.horizontalAdvance(text) == metrics.horizontalAdvance("0"),
                     qPrintable(family + ": " + QString::fromLatin1(text)));
    }

    void printsTheListAsPdf() {
        TestFolder folder;
        const std::string pdf = folder / "list.pdf";
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, pdf);
        const auto lines = ListLines(12);
        QVERIFY(PrintTextLines(printer, lines));
        const std::string bytes = ReadBytes(pdf);
        // rfind with position 0 can match only at the start, so this tests for the PDF signature
        // as a prefix without searching the whole file.
        QVERIFY(bytes.rfind("%PDF", 0) == 0);
        QCOMPARE(PdfPageCount(bytes), 1);

        // The text read back, where the machine has a PDF text reader.
        const QString reader = QStandardPaths::findExecutable("pdftotext");
        // Without the reader the test ends here and passes on the signature and the page count
        // alone.
        if (reader.isEmpty()) return;
        QProcess run;
        // "-layout" keeps the columns side by side as they stand on the page, and "-" sends the
        // text to standard output, where it is read below.
        run.start(reader, {"-layout", QString::fromStdString(pdf), "-"});
        QVERIFY(run.waitForFinished(5000));
        const QString text = QString::fromUtf8(run.readAllStandardOutput());
        QVERIFY(text.contains("Lintrove search results"));
        QVERIFY(text.contains("Searched for \"needle\" in /home/ann/docs"));
        // The name column is cut to 20 characters: "file-12-with-a-long-name.txt" keeps its first
        // 17, "file-12-with-a-lo", and three dots follow. The number 12 also shows that the last
        // row was printed.
        QVERIFY(text.contains("file-12-with-a-lo..."));
    }

    void aFullPageStartsANewOne() {
        TestFolder folder;
        const std::string pdf = folder / "long.pdf";
        QPrinter printer(QPrinter::HighResolution);
        PdfPrinter(printer, pdf);
        // 7 points with its leading is under 9 points a line, so an A4 or
        // Letter page holds fewer than 100 lines: 400 rows need several pages.
        QVERIFY(PrintTextLines(printer, ListLines(400)));
        // With at most 99 lines on a page, four pages hold 396, so 400 rows cannot fit on fewer
        // than four. A lower bound is enough and holds for either paper size.
        QVERIFY(PdfPageCount(ReadBytes(pdf)) >= 4);
    }

    void aPrinterThatCannotStartReportsFailure() {
        TestFolder folder;
        QPrinter printer(QPrinter::HighResolution);
        // The folder in this path is never created, so the PDF file cannot be opened and the job
        // cannot begin.
        PdfPrinter(printer, folder / "no-such-folder/list.pdf");
        QVERIFY(!PrintTextLines(printer, ListLines(3)));
        QCOMPARE(QString(PrintErrorText), QString("Error Printing text."));
    }

    void printSetupConfirmsWithOkAndKeepsTheChoice() {
        TestFolder folder;
        const QString file = QString::fromStdString(folder / "setup.pdf");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        QString title, button;
        // PrinterSetup opens its dialog itself and blocks, so the dialog is reached as the active
        // modal widget from a queued call. Title and button text are copied out there, because the
        // dialog is not handed to the test afterwards.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            // The field is found by the object name it has inside Qt's own print dialog. Where
            // that dialog has no such field the step is skipped, and the check of the file name at
            // the end tells.
            if (auto* name = dialog->findChild<QLineEdit*>("filename")) name->setText(file);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            // Each way out of this callback that has found the dialog closes it. Otherwise
            // PrinterSetup would never return and the test would hang instead of failing.
            if (!ok) return dialog->reject();
            button = ok->text();
            ok->click();
            // OK may leave the dialog open, for instance when it does not accept the file name;
            // rejecting it then ends the wait.
            if (dialog->isVisible()) dialog->reject();
        });
        QVERIFY(PrinterSetup(nullptr, printer));
        QCOMPARE(title, QString("Print Setup"));
        QCOMPARE(button, QString("&OK"));
        QCOMPARE(printer.outputFileName(), file);
    }

    void aJobPrinterTakesTheChosenSettings() {
        TestFolder folder;
        const QString file = QString::fromStdString(folder / "chosen.pdf");
        QPrinter chosen;
        // A name ending in ".pdf" switches a QPrinter to PDF output by itself, which is why the
        // job is expected to have PdfFormat although no format is set here.
        chosen.setOutputFileName(file);
        // The four margins all differ, so a copy that swapped two sides would be noticed.
        chosen.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                         QMarginsF(7, 8, 9, 10), QPageLayout::Millimeter));
        chosen.setCopyCount(3);
        chosen.setCollateCopies(false);
        chosen.setDuplex(QPrinter::DuplexLongSide);
        chosen.setColorMode(QPrinter::GrayScale);
        chosen.setPageOrder(QPrinter::LastPageFirst);
        chosen.setFullPage(true);
        QPrinter job;
        CopyPrinterSettings(chosen, job);
        QCOMPARE(job.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(job.outputFileName(), file);
        QCOMPARE(job.pageLayout().pageSize().id(), QPageSize::A5);
        QVERIFY(job.pageLayout().isEquivalentTo(chosen.pageLayout()));
        QCOMPARE(job.copyCount(), 3);
        // What a PDF printer holds of the rest, as it holds them.
        QCOMPARE(job.collateCopies(), chosen.collateCopies());
        QCOMPARE(job.duplex(), chosen.duplex());
        QCOMPARE(job.colorMode(), chosen.colorMode());
        QCOMPARE(job.pageOrder(), chosen.pageOrder());
        QVERIFY(job.fullPage());
        QVERIFY(HasPrintDestination(job));

        // Print to a file not named yet stays that, without a destination.
        QPrinter unnamed;
        unnamed.setOutputFormat(QPrinter::PdfFormat);
        // The job still holds the file name from the first copy, so the copy has to clear it.
        // Setting an empty name on a QPrinter switches it back to native output, so the PDF format
        // must hold in spite of that.
        CopyPrinterSettings(unnamed, job);
        QCOMPARE(job.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(job.outputFileName(), QString());
        QVERIFY(!HasPrintDestination(job));
    }

    void aFailedJobSaysWhy() {
        TestFolder folder;
        const QString root = QString::fromStdString(folder.Path);
        // Three ways to have no usable target: no name at all, a name in a missing folder, and a
        // name that is itself a folder. The reasons quote the full path, so they are built from
        // the folder of this run.
        const struct {
            QString File, Reason;
        } cases[] = {
            {"", "No printer is installed and no file to print to was chosen."},
            {root + "/gone/list.pdf", "The folder \"" + root + "/gone\" does not exist."},
            {root, "\"" + root + "\" is a folder."},
        };
        for (const auto& c : cases) {
            QPrinter printer;
            printer.setOutputFileName(c.File);
            // The format is set after the name on purpose: an empty name switches the printer to
            // native output, and the first case would then no longer be a PDF job.
            printer.setOutputFormat(QPrinter::PdfFormat);
            QVERIFY(!PrintTextLines(printer, ListLines(2)));
            // The reason is asked of the same printer after the failed job, so its output settings
            // must still be as they were when the job was tried.
            QVERIFY(!PrintJobDone(printer));
            QCOMPARE(PrintFailureReason(printer), c.Reason);
            QCOMPARE(PrintErrorMessage(printer), "Error Printing text.\n" + c.Reason);
        }
    }
};

QTEST_MAIN(PrintDlgTest)
#include "PrintDlgTest.moc"
