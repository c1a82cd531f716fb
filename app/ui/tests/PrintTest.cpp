// PrintTest.cpp - printing the list and the view through the real window on
// a machine without a printer: the desktop's print dialog offers a PDF file,
// a job that fails says why, and the next job prints. The PDFs are read back
// with pdftotext.
#include "WindowTestSupport.h"

#include "ui/dialogs/PrintDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

using namespace lintrove;
using namespace lintrove::testing;

namespace {

// What the print dialog that Print showed offered the user.
struct TOffered {
    bool Shown = false;
    QStringList Printers; // the entries of its printer list
    QString Current;      // the entry chosen when it opened
    QString File;         // the file it proposed
};

// Uses the print dialog as a user does: picks "Print to File (PDF)", types
// the file's name and presses its Print button.
int PrintToFile(QDialog& dialog, const QString& file, TOffered& offered) {
    dialog.show();
    auto* printers = dialog.findChild<QComboBox*>("printers");
    auto* name = dialog.findChild<QLineEdit*>("filename");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!printers || !name || !buttons) return QDialog::Rejected;
    offered.Shown = true;
    for (int i = 0; i < printers->count(); ++i)
        offered.Printers << printers->itemText(i);
    offered.Current = printers->currentText();
    offered.File = name->text();
    printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
    name->setText(file);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
    // A dialog that refused the entry stays open: closed as cancelled.
    if (dialog.isVisible()) dialog.reject();
    return dialog.result();
}

// The text of a PDF as pdftotext reads it.
QString PdfText(const QString& pdf) {
    QProcess run;
    run.start("pdftotext", {"-layout", pdf, "-"});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return "pdftotext failed: " + run.errorString() +
               QString::fromUtf8(run.readAllStandardError());
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The window's printer as on a machine with no printer installed: a PDF
// printer with no file to print to.
void NoPrinter(TMainForm& form) {
    form.Printer()->setOutputFileName(QString());
    form.Printer()->setOutputFormat(QPrinter::PdfFormat);
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT
    std::unique_ptr<THome> Home;
    std::unique_ptr<QTemporaryDir> Files, Out;

    QString OutFile(const QString& name) const { return Out->filePath(name); }

    // A window over the fixture with the search done and every user answer
    // given by the test: the print choice is what (view or list), the print
    // dialog is answered by Destination, and the alerts are recorded.
    struct TPrintWindow : TTestWindow {
        bool View = false;
        std::function<int(QDialog&)> Destination;
        QStringList Alerts;
        TPrintWindow() {
            DialogResult = [this](QDialog& dialog) {
                if (auto* dlg = qobject_cast<TPrintDlg*>(&dialog)) {
                    (View ? dlg->ViewWindow : dlg->FileList)->setChecked(true);
                    return int(QDialog::Accepted);
                }
                if (qobject_cast<QPrintDialog*>(&dialog) && Destination) return Destination(dialog);
                return int(QDialog::Rejected);
            };
            Form.Services().Alert = [this](const QString& title, const QString& text, bool) {
                Alerts << title + "|" + text;
            };
        }
        void Print(bool view) {
            View = view;
            Dialogs.clear();
            Form.Command("PrintButton")->trigger();
        }
    };

    void SearchFixture(TPrintWindow& w) {
        w.Search(Files->path().toStdString(), "needle");
        QCOMPARE(w.Rows(), 2);
        w.Form.SortFileList(SortName);
        w.Form.Command("ViewAllButton")->trigger();
        QVERIFY(w.Shown().contains("the second needle line"));
    }

private slots:
    void init() {
        Home = std::make_unique<THome>();
        Files = std::make_unique<QTemporaryDir>();
        Out = std::make_unique<QTemporaryDir>();
        WriteFile(*Files, "alpha.txt", "a needle in the alpha text\nnothing else\n");
        WriteFile(*Files, "beta.txt", "the second needle line\n");
        WriteFile(*Files, "gamma.txt", "no match at all\n");
    }
    void cleanup() {
        Out.reset();
        Files.reset();
        Home.reset();
    }

    void withoutAPrinterTheListAndTheViewPrintToPdf() {
        TPrintWindow w;
        if (QPrinterInfo::availablePrinterNames().isEmpty())
            QVERIFY2(!HasPrintDestination(*w.Form.Printer()), "no printer: nowhere to print yet");
        NoPrinter(w.Form);
        SearchFixture(w);

        // The list: Print offers the desktop's print dialog with a PDF file.
        TOffered offered;
        w.Destination = [&](QDialog& dialog) {
            return PrintToFile(dialog, OutFile("list.pdf"), offered);
        };
        w.Print(false);
        QCOMPARE(w.Dialogs, QStringList({"PrintDlg", "PrintDestinationDlg"}));
        QVERIFY(offered.Shown);
        QVERIFY2(offered.Printers.contains("Print to File (PDF)"),
                 qPrintable(offered.Printers.join('|')));
        QVERIFY2(offered.File.endsWith("/lintrove-list.pdf"), qPrintable(offered.File));
        QCOMPARE(w.Alerts, QStringList());
        QVERIFY(QFileInfo(OutFile("list.pdf")).size() > 0);

        // A job that cannot start says why.
        const QString missing = OutFile("missing/list.pdf");
        w.Form.Services().SetUpPrinter = [&](QPrinter& printer) {
            printer.setOutputFileName(missing);
            return true;
        };
        w.Form.Command("PrintSetupMenuItem")->trigger();
        w.Print(false);
        QCOMPARE(w.Dialogs, QStringList({"PrintDlg"}));
        QCOMPARE(w.Alerts, QStringList({"Error|Error Printing text.\nThe folder \"" +
                                        OutFile("missing") + "\" does not exist."}));

        // Print Setup still changes the printer, and the view prints there.
        const QString view = OutFile("view.pdf");
        w.Form.Services().SetUpPrinter = [&](QPrinter& printer) {
            printer.setOutputFileName(view);
            return true;
        };
        w.Form.Command("PrintSetupMenuItem")->trigger();
        QCOMPARE(w.Form.Printer()->outputFileName(), view);
        w.Alerts.clear();
        w.Print(true);
        QCOMPARE(w.Alerts, QStringList());

        const QString list = PdfText(OutFile("list.pdf"));
        QVERIFY2(list.contains("Lintrove search results"), qPrintable(list));
        QVERIFY2(list.contains(w.Form.DetailsText(0)), qPrintable(list));
        QVERIFY(list.indexOf("alpha.txt") < list.indexOf("beta.txt"));
        QVERIFY(!list.contains("gamma.txt"));
        const QString shown = PdfText(view);
        QVERIFY2(shown.contains("a needle in the alpha text"), qPrintable(shown));
        QVERIFY2(shown.contains("the second needle line"), qPrintable(shown));
    }

    void aFailedJobLeavesTheNextOneWorking_data() {
        QTest::addColumn<bool>("view");
        QTest::addColumn<QString>("file");   // the file the failed job was given
        QTest::addColumn<QString>("reason"); // its reason, %1 the output folder
        const QString noFile = "No printer is installed and no file to print to was chosen.";
        const QString noFolder = "The folder \"%1/missing\" does not exist.";
        // A PDF printer with no file fails to start and stays "active".
        QTest::newRow("list, no file") << false << QString() << noFile;
        QTest::newRow("view, no file") << true << QString() << noFile;
        QTest::newRow("list, missing folder") << false << "missing/x.pdf" << noFolder;
        QTest::newRow("view, missing folder") << true << "missing/x.pdf" << noFolder;
    }
    void aFailedJobLeavesTheNextOneWorking() {
        QFETCH(bool, view);
        QFETCH(QString, file);
        QFETCH(QString, reason);
        TPrintWindow w;
        NoPrinter(w.Form);
        SearchFixture(w);

        // The dialog gives the job a file that cannot be written, or none.
        w.Destination = [&](QDialog& dialog) {
            QPrinter* job = static_cast<QPrintDialog&>(dialog).printer();
            job->setOutputFileName(file.isEmpty() ? QString() : OutFile(file));
            job->setOutputFormat(QPrinter::PdfFormat);
            return int(QDialog::Accepted);
        };
        w.Print(view);
        if (reason.contains("%1")) reason = reason.arg(Out->path());
        QCOMPARE(w.Alerts, QStringList({"Error|Error Printing text.\n" + reason}));

        // The next job of the same kind asks again and prints.
        TOffered offered;
        w.Destination = [&](QDialog& dialog) {
            return PrintToFile(dialog, OutFile("next.pdf"), offered);
        };
        w.Print(view);
        QCOMPARE(w.Dialogs, QStringList({"PrintDlg", "PrintDestinationDlg"}));
        QVERIFY2(offered.File.endsWith(view ? "/lintrove-view.pdf" : "/lintrove-list.pdf"),
                 qPrintable(offered.File));
        QCOMPARE(w.Alerts.size(), 1);
        const QString text = PdfText(OutFile("next.pdf"));
        QVERIFY2(text.contains(view ? "the second needle line" : "Lintrove search results"),
                 qPrintable(text));
    }

    void cancellingThePrintDialogPrintsNothing() {
        TPrintWindow w;
        NoPrinter(w.Form);
        SearchFixture(w);
        w.Destination = [](QDialog&) { return int(QDialog::Rejected); };
        w.Print(false);
        QCOMPARE(w.Dialogs, QStringList({"PrintDlg", "PrintDestinationDlg"}));
        QCOMPARE(w.Alerts, QStringList());
        QVERIFY(QDir(Out->path()).isEmpty());
        QVERIFY(!HasPrintDestination(*w.Form.Printer()));
    }
};

QTEST_MAIN(PrintTest)
#include "PrintTest.moc"
