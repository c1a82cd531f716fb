// PrintDlg.cpp - the print choice dialog, printing the list's lines, and the
// printers and reports of print jobs.
#include "ui/dialogs/PrintDlg.h"

#include "ui/dialogs/DialogWidgets.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace lintrove {

// The dialog only records a choice and prints nothing. The caller runs SetViewAvailable before
// showing it, reads ViewWindowChosen after OK, and then prints the list or the view itself.
TPrintDlg::TPrintDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintDlg");
    setWindowTitle(tr("Print"));

    Group = Named(new QGroupBox(this), "GroupBox");
    Question = BoldLabel(tr("What do you want to print?"), Group);
    FileList = Named(new QRadioButton(tr("List of matching files"), Group), "FileList");
    ViewWindow = Named(new QRadioButton(tr("Contents of view window"), Group), "ViewWindow");
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    // Both have Group as their parent, and no button group is needed.
    FileList->setChecked(true);
    auto* groupLayout = new QVBoxLayout(Group);
    groupLayout->addWidget(Question);
    groupLayout->addWidget(FileList);
    groupLayout->addWidget(ViewWindow);

    OK = Named(new QPushButton(tr("&OK"), this), "OKBtn");
    Cancel = Named(new QPushButton(tr("&Cancel"), this), "CancelBtn");
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Cancel->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] {
        // The preference is recorded only on OK and before accept, so it is up to date when exec
        // returns. SetViewAvailable reads it but does not change it.
        PreferView = ViewWindow->isChecked();
        accept();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // At least 257 x 155 pixels, and never so small that a text is cut.
    const QSize hint = sizeHint();
    setFixedSize(std::max(hint.width(), 257), std::max(hint.height(), 155));
}

// Disabling a radio button does not uncheck it, so the list has to be checked explicitly when the
// view is unavailable. When the view is available and PreferView is false, the check mark stays
// where it is.
void TPrintDlg::SetViewAvailable(bool available) {
    ViewWindow->setEnabled(available);
    if (!available)
        FileList->setChecked(true);
    else if (PreferView)
        ViewWindow->setChecked(true);
}

bool TPrintDlg::ViewWindowChosen() const {
    // Both conditions are tested because a checked radio button can be disabled, and a view
    // without a document must not be reported as chosen.
    return ViewWindow->isEnabled() && ViewWindow->isChecked();
}

QFont PrintedListFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The style hint and the fixed pitch steer Qt to another monospace font if the system's family
    // cannot be matched, so columns in the list stay aligned. A size in points keeps the printed
    // height the same at every printer resolution.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(PrintedListPointSize);
    return font;
}

// Runs one print job from begin to end, with y as the top of the next line in the printer's own
// units. An empty vector still begins and ends a job.
bool PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines) {
    QPainter painter;
    // begin starts the job on the printer. When it fails nothing is active on the painter, so
    // there is nothing to end before returning.
    if (!painter.begin(&printer)) return false;
    // The font is made for the printer, so its metrics are the printed ones.
    QFont font(PrintedListFont(), &printer);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &printer);
    const double lineHeight = metrics.lineSpacing();
    const double pageHeight = painter.viewport().height();
    bool ok = true;
    double y = 0;
    for (const std::string& line : lines) {
        // The break is made only when a line is waiting, so text that exactly fills a page adds no
        // blank one. With a line height of 100 and a page height of 1050, the tenth line starts at
        // 900 and fits, while the eleventh would end at 1100 and opens a new page. The test y > 0
        // stops a line taller than the page from leaving an empty page before it.
        if (y > 0 && y + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
        }
        // drawText takes the position of the baseline, not the top. Adding the ascent keeps the
        // first line of a page inside the printable area.
        painter.drawText(QPointF(0, y + metrics.ascent()),
                         QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        y += lineHeight;
    }
    // Runs after a failed newPage as well, since the job has to be closed in either case. It can
    // only turn ok to false, so an earlier failure is not lost.
    if (!painter.end()) ok = false;
    return ok;
}

// The dialog works on the caller's own printer object and writes the confirmed choices into it.
// They reach a job later, through CopyPrinterSettings.
bool PrinterSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    SetUpPrintDialog(dialog, QObject::tr("Print Setup"));
    // Confirming the set-up prints nothing: its button says OK, not Print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QObject::tr("&OK"));
    return dialog.exec() == QDialog::Accepted;
}

void SetUpPrintDialog(QPrintDialog& dialog, const QString& caption) {
    dialog.setWindowTitle(caption);
    // The options are switched one at a time, so those not named here keep the dialog's defaults.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

namespace {

// The desktop's own job options (pages per sheet, page set, banners, ...)
// as its print dialog stores them on the printer's engine.
constexpr auto DesktopJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

void CopyPrinterSettings(const QPrinter& from, QPrinter& to) {
    if (from.outputFormat() == QPrinter::PdfFormat) {
        // An empty file name would turn the printer back to the system's
        // default printer: the format is set after the name.
        to.setOutputFileName(from.outputFileName());
        to.setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Clearing the file name drops an output file that the target printer may still have. The
        // printer name follows once the format is native, because it selects an installed printer
        // and means nothing for a PDF file.
        to.setOutputFileName(QString());
        to.setOutputFormat(QPrinter::NativeFormat);
        to.setPrinterName(from.printerName());
    }
    // After the printer, which brings its own defaults.
    to.setPageLayout(from.pageLayout());
    to.setFullPage(from.fullPage());
    to.setResolution(from.resolution());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPageOrder(from.pageOrder());
    to.setPaperSource(from.paperSource());
    to.setFontEmbeddingEnabled(from.fontEmbeddingEnabled());
    to.setPdfVersion(from.pdfVersion());
    to.setDocName(from.docName());
    to.setCreator(from.creator());
    // An engine that does not know this key answers with an invalid QVariant. Nothing is written
    // then, and the target keeps its own options.
    const QVariant options = from.printEngine()->property(DesktopJobOptions);
    if (options.isValid()) to.printEngine()->setProperty(DesktopJobOptions, options);
}

// Tests only that a name is present. Whether that printer is installed, or that file can be
// written, is looked into by PrintFailureReason.
bool HasPrintDestination(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

// To be asked after the painter has ended, as a printer still active, aborted or in error counts
// as not done. For a native printer the idle state is the only test; a PDF must also exist as a
// regular file with at least one byte.
bool PrintJobDone(const QPrinter& printer) {
    if (printer.printerState() != QPrinter::Idle) return false;
    if (printer.outputFormat() != QPrinter::PdfFormat) return true;
    const QFileInfo file(printer.outputFileName());
    return file.isFile() && file.size() > 0;
}

// The tests go from the broadest cause to the narrowest and the first that applies is returned.
// They look at the printers and the disk as they are now, after the failure, so each branch ends
// with a general text for when no cause can be found.
QString PrintFailureReason(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QString name = printer.printerName();
        if (name.isEmpty()) return QObject::tr("No printer is installed.");
        if (QPrinterInfo::printerInfo(name).isNull())
            return QObject::tr("The printer \"%1\" is not installed.").arg(name);
        return QObject::tr("The printer \"%1\" did not take the job.").arg(name);
    }
    const QString name = printer.outputFileName();
    if (name.isEmpty())
        return QObject::tr("No printer is installed and no file to print to was chosen.");
    const QFileInfo file(name);
    // absolutePath resolves a relative name against the working directory, so "list.pdf" is judged
    // by the current folder.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QObject::tr("The folder \"%1\" does not exist.").arg(folder.filePath());
    if (file.isDir()) return QObject::tr("\"%1\" is a folder.").arg(name);
    // An existing file needs write permission of its own, while a new one needs a folder in which
    // it can be created.
    if (file.exists() ? !file.isWritable() : !folder.isWritable())
        return QObject::tr("\"%1\" cannot be written: permission denied.").arg(name);
    return QObject::tr("\"%1\" could not be written.").arg(name);
}

QString ProposedPrintFile(const QString& folder, const char* stem) {
    QString where = folder;
    if (where.isEmpty() || !QFileInfo(where).isDir()) {
        where = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // writableLocation may name a folder that has not been created, so its answer is tested
        // like the caller's folder. For an existing folder "/data" and the stem "lintrove-list"
        // the result is "/data/lintrove-list.pdf"; a file already there is not looked for.
        if (where.isEmpty() || !QFileInfo(where).isDir()) where = QDir::homePath();
    }
    return QDir(where).filePath(QString::fromLatin1(stem) + QStringLiteral(".pdf"));
}

// Pass the printer the failed job ran on, since the reason is read from its format, printer name
// and output file. The result has the form "Error Printing text." followed by a second line such
// as "No printer is installed."
QString PrintErrorMessage(const QPrinter& printer) {
    QString text = QString::fromLatin1(PrintErrorText);
    const QString reason = PrintFailureReason(printer);
    if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
    return text;
}

} // namespace lintrove
