// MainForm.h - TMainForm, the program's one main window.
//
// Layout from top to bottom: the menu, the toolbar row with DetailsBar under
// it (panel 0: the last search, panel 1: what the view shows), then
// FileListBox and HTMLWindow on either side of Splitter, then StatusBar
// (panel 0: the status line, panel 1) with ProgressBar on its right.
//
// Every command's enabled state comes from ComputeCommandStates through
// UpdateCommandStates, and is recomputed after every change of the state it
// reads. A command the window cannot carry out yet stays disabled.
#pragma once

#include "CommandStates.h"
#include "FileList.h"
#include "Profile.h"
#include "ProgramData.h"
#include "ReplaceData.h"
#include "SearchData.h"
#include "SearchStats.h"
#include "StoredSettings.h"

#include <QMainWindow>

#include <functional>
#include <QMap>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTextBrowser;
class QToolBar;
class QTreeWidget;

namespace lintrove {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(bool primaryInstance = true, QWidget* parent = nullptr);

    // "Lintrove 2.3 ": product name, a blank, version, a blank.
    static QString ApplicationTitle();

    void SetStatusText(const QString& text);
    QString StatusText() const;
    void SetDetailsText(int panel, const QString& text);
    QString DetailsText(int panel) const;

    void UpdateCommandStates();
    void UpdateViewButtons();
    void SetHorizontalLayout();
    void SetVerticalLayout();

    // The toolbar button or menu item with this object name (tests, wiring).
    QAction* Command(const QString& objectName) const;
    // Marks a command (by its menu item or button name) as carried out by
    // the window; unavailable commands stay disabled.
    void SetAvailable(const QString& objectName, bool available);

    // What the window owns, in the order it makes them.
    TReplaceData ReplaceData;
    TSearchData SearchData;
    TProgramData ProgramData;
    TSearchStats SearchStats;
    TFileList FileList;
    TProfile DataINI;
    TPlace32 Placement;

    // Asks a Yes/No question (caption, text); true for Yes. Replaceable so
    // tests can answer.
    std::function<bool(const QString&, const QString&)> AskYesNo;
    // Reports an error to the user (the program's general error report).
    std::function<void(const QString&)> ReportError;

    // Window state (RunState, ExpertMode and HorizontalSplit live in ProgramData).
    int ViewMode = 0;    // 0 none, 1 all matches, 2 matches of a file, 3 whole file
    int ViewContent = 0; // 0 nothing to render again, 1 one file, 2 all matches
    bool WholeFileView = false;
    int CurrentMatch = -1;
    bool AbortLoad = false;
    bool WindowHidden = false;
    bool LastRunInverted = false; // the last search run was inverted
    bool PrimaryInstance = true;

    QTreeWidget* FileListBox = nullptr;
    QTextBrowser* HTMLWindow = nullptr;
    QSplitter* Splitter = nullptr;
    QProgressBar* ProgressBar = nullptr;

public slots:
    void HorizontalSplitClick();
    void VerticalSplitClick();
    void BeginnerClick();
    void ExpertClick();
    void StopClick();
    void ExitClick();
    void AboutClick();
    void NewWindowClick();
    void EditMenuClick();
    void HTMLWinCopyClick();
    void SelectAllMenuItemClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QToolBar* bar, QMenu* menu, const char* buttonName, const char* buttonHint,
                        const char* menuName, const char* menuCaption, const char* menuHint,
                        const char* shortcut, void (TMainForm::*slot)());
    void BuildMenusAndToolbar(QToolBar* bar);
    void SplitTo(bool horizontal);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    TWindowState CurrentState() const;
    void Enable(const QStringList& names, bool enabled);

    bool Shown = false;
    QMap<QString, QAction*> Commands;
    QMap<QString, bool> Available;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* DetailsPanel0 = nullptr;
    QLabel* DetailsPanel1 = nullptr;
};

} // namespace lintrove
