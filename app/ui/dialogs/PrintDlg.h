// PrintDlg.h - TPrintDlg, the choice of what Print prints, and the printing
// of the list's text lines.
//
// The dialog lives as long as the program and keeps the user's last choice.
// "Contents of view window" can be chosen only while the viewer shows a
// document; while it cannot, the list is chosen, and the user's preference
// for the view comes back once there is a document again.
//
// PrintTextLines prints lines of text, one printed line each, in the
// desktop's monospace font at 7 points, from the top of the printable area,
// starting a new page whenever one is full. It reports a failure of the
// printer (the job could not be started, a page could not be added, or the
// job could not be finished) as false; the caller shows PrintErrorMessage.
//
// A printer whose job could not start may stay "active" and then refuses
// every later change and every later job. So the printer the user sets up
// is never printed on: each job prints on a printer of its own, made from
// those settings by CopyPrinterSettings.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace lintrove {

inline constexpr char PrintErrorText[] = "Error Printing text.";
inline constexpr double PrintedListPointSize = 7.0;
// The names a print to a PDF file proposes, by what is printed.
inline constexpr char PrintedListFileStem[] = "lintrove-list";
inline constexpr char PrintedViewFileStem[] = "lintrove-view";

class TPrintDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPrintDlg(QWidget* parent = nullptr);

    // Called before every showing: whether the viewer has a document.
    void SetViewAvailable(bool available);
    // After OK: true when the view is to be printed, false for the list.
    bool ViewWindowChosen() const;

    QGroupBox* Group = nullptr;
    QLabel* Question = nullptr;
    QRadioButton* FileList = nullptr;
    QRadioButton* ViewWindow = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

private:
    bool PreferView = false; // the user's last choice, kept while the view is unavailable
};

// The font the list is printed in.
QFont PrintedListFont();

// Prints lines (UTF-8) on printer as one job; false when the printer failed.
bool PrintTextLines(QPrinter& printer, const std::vector<std::string>& lines);

// The desktop's printer set-up: which printer, and its paper and settings,
// for the next Print. True when the user confirmed it.
bool PrinterSetup(QWidget* parent, QPrinter& printer);

// Sets the desktop's print dialog up for choosing the printer (an installed
// one or "Print to File (PDF)") and its settings only: what to print and
// which pages are the Print command's.
void SetUpPrintDialog(QPrintDialog& dialog, const QString& caption);

// Gives to the destination and the settings of from: the printer or the
// output file, paper and margins, copies, sides, colour, page order, tray,
// resolution and the desktop's own job options.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to);

// Whether printer has somewhere to print to: an installed printer by name,
// or a file by name. Without one (no printer installed and no file chosen)
// the job cannot start.
bool HasPrintDestination(const QPrinter& printer);

// Whether the job just printed on printer was finished: the printer is idle
// again and, printing to a file, the file holds the output.
bool PrintJobDone(const QPrinter& printer);

// Why a job on printer could not be done, as far as it can be told.
QString PrintFailureReason(const QPrinter& printer);

// Where a print to PDF is proposed: stem.pdf in folder, or, while no folder
// is given or it is gone, in the user's documents folder (the home folder
// when there is none).
QString ProposedPrintFile(const QString& folder, const char* stem);

// PrintErrorText, with the reason on a line of its own.
QString PrintErrorMessage(const QPrinter& printer);

} // namespace lintrove
