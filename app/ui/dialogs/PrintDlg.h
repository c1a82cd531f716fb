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
// job could not be finished) as false; the caller shows PrintErrorText.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace lintrove {

inline constexpr char PrintErrorText[] = "Error Printing text.";
inline constexpr double PrintedListPointSize = 7.0;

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

} // namespace lintrove
