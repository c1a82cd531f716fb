// PrintDlg.cpp - the print choice dialog and printing the list's lines.
#include "PrintDlg.h"

#include "DialogWidgets.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lintrove {

TPrintDlg::TPrintDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("PrintDlg");
    setWindowTitle(tr("Print"));

    Group = Named(new QGroupBox(this), "GroupBox");
    Question = BoldLabel(tr("What do you want to print?"), Group);
    FileList = Named(new QRadioButton(tr("List of matching files"), Group), "FileList");
    ViewWindow = Named(new QRadioButton(tr("Contents of view window"), Group), "ViewWindow");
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

    // As large as designed, and never so small that a text is cut.
    const QSize hint = sizeHint();
    setFixedSize(std::max(hint.width(), 257), std::max(hint.height(), 155));
}

void TPrintDlg::SetViewAvailable(bool available) {
    ViewWindow->setEnabled(available);
    if (!available)
        FileList->setChecked(true);
    else if (PreferView)
        ViewWindow->setChecked(true);
}

bool TPrintDlg::ViewWindowChosen() const {
    return ViewWindow->isEnabled() && ViewWindow->isChecked();
}

QFont PrintedListFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(PrintedListPointSize);
    return font;
}

bool PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines) {
    QPainter painter;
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
        if (y > 0 && y + lineHeight > pageHeight) {
            if (!printer.newPage()) {
                ok = false;
                break;
            }
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()),
                         QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        y += lineHeight;
    }
    if (!painter.end()) ok = false;
    return ok;
}

bool PrinterSetup(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QObject::tr("Print Setup"));
    // Choosing the printer and its settings only: what to print and which
    // pages are the Print command's.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lintrove
