// MainForm.h - TMainForm, the program's one main window.
//
// Layout from top to bottom: the menu, the toolbar row with DetailsBar under
// it (panel 0: the last search, panel 1: what the view shows), then
// FileListBox and HTMLWindow on either side of Splitter, then StatusBar
// (panel 0: the status line, panel 1) with ProgressBar on its right.
//
// Every command's enabled state comes from ComputeCommandStates through
// UpdateCommandStates, and is recomputed after every change of the state it
// reads.
//
// One thread: a search and the building of a view pump events (PumpMessage),
// so commands run nested inside them; RunState (searching, loading a
// view) keeps every command that would start a second long operation
// disabled, and the list and the links refuse to start a view meanwhile. No
// exception leaves a command or event handler: each is caught at the
// boundary and reported in a message box captioned "Lintrove ".
#pragma once

#include "model/FileList.h"
#include "model/Profile.h"
#include "model/ProgramData.h"
#include "model/ReplaceData.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"
#include "model/StoredSettings.h"
#include "output/RowTexts.h"
#include "platform/process/Launcher.h"
#include "ui/CommandStates.h"
#include "ui/ShellInfo.h"
#include "ui/WindowServices.h"

#include <QMainWindow>

#include <QMap>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QUrl;

namespace lintrove {

class TFileListBox;
class THTMLWin;
class THTMLWindow;
class THelpWindow;
class TInfoDlg;
class TPrintDlg;
class TRegistry;
class TPreferencesDlg;
class TReplaceConfirmDlg;
class TReplaceDlg;
class TReplaceEngine;
class TReplaceWizardDlg;
class TSearchDlg;
class TSearchEngine;
class TSearchRun;
class TSearchWizardDlg;
class TViewController;
class TWindowHost;
class TWindowReplaceHost;
class TZipSearch;
enum class TConfirmAnswer;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(bool primaryInstance = true, QWidget* parent = nullptr);
    ~TMainForm() override;

    // "Lintrove 2.3 ": product name, a blank, version, a blank.
    static QString ApplicationTitle();

    void SetStatusText(const QString& text);
    QString StatusText() const;
    void SetDetailsText(int panel, const QString& text);
    QString DetailsText(int panel) const;
    // The progress bar's position; a search's positions are painted as the
    // status line is. ProgressPosition is the last position set.
    void SetProgressPosition(int position);
    int ProgressPosition() const;
    // While a search runs, the status line, the details bar and the progress
    // bar take every text and position at once (the getters return them)
    // but are painted from here: from PumpMessage at most every status
    // interval, and when the run ends. Also lists the pending rows.
    void FlushStatus();

    void UpdateCommandStates();
    void UpdateViewButtons();
    void SetHorizontalLayout();
    void SetVerticalLayout();

    // The toolbar button or menu item with this object name (tests, wiring).
    QAction* Command(const QString& objectName) const;

    // What the window asks of the user and the desktop (tests replace it).
    TWindowServices& Services() { return FServices; }

    // The window's data and parts.
    TSearchData& SearchData() { return FSearchData; }
    TReplaceData& ReplaceData() { return FReplaceData; }
    TProgramData& ProgramData() { return FProgramData; }
    const TProgramData& ProgramData() const { return FProgramData; }
    TSearchStats& SearchStats() { return FSearchStats; }
    TFileList& FileList() { return FFileList; }
    // The parameter file opened or saved last.
    TProfile& DataINI() { return FDataINI; }
    TWindowHost* Host() const { return FHost.get(); }
    TViewController& View() { return *FView; }
    THTMLWin* HTMLWin() const { return FHTMLWin.get(); }
    QPrinter* Printer() const { return FPrinter.get(); }
    TFileListBox* FileListBox() const { return FFileListBox; }
    THTMLWindow* HTMLWindow() const { return FHTMLWindow; }
    QSplitter* Splitter() const { return FSplitter; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QTimer* SplashTimer() const { return FSplashTimer; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    TPreferencesDlg* PreferencesDlg() const { return FPreferencesDlg; }
    TReplaceDlg* ReplaceDlg() const { return FReplaceDlg; }
    TReplaceConfirmDlg* ReplaceConfirmDlg() const { return FReplaceConfirmDlg; }
    TPrintDlg* PrintDlg() const { return FPrintDlg; }
    THelpWindow* HelpWindow() const { return FHelpWindow; }

    // The command-line parameters the start-up step reads (program name
    // and New Window marker left out).
    TStringList& CommandLine() { return FCommandLine; }
    // How often at most PumpMessage lets events through (20 ms), and how
    // often at most a search's status texts, progress and new rows are
    // painted (50 ms).
    void SetPumpIntervalMs(int ms) { FPumpIntervalMs = ms; }
    void SetStatusIntervalMs(int ms) { FStatusIntervalMs = ms; }
    // Minimised: a finished search leaves a tray notice.
    bool WindowHidden() const { return FWindowHidden; }
    void SetWindowHidden(bool hidden) { FWindowHidden = hidden; }
    // The tip of the last tray notice ("" when none shown).
    QString TaskIconTip() const { return FTaskIconTip; }
    // The last search run was inverted.
    bool LastRunInverted() const { return FLastRunInverted; }

    // The list pop-up's and the viewer pop-up's items by name (tests).
    QAction* PopupItem(const QString& objectName) const;

    // Host services.
    void SetBusyCursor(bool busy);
    void PumpMessage();
    void ShowTrayNotice(const QString& tip);
    // The progress bar's range; a range without room shows an empty bar.
    void SetProgressRange(int minimum, int maximum);

    // Search.
    void RunSearch();
    // Results list.
    void ClearResults();
    void AddFileRow(TFileData* record);
    void SortFileList(int key);
    void FindSelectedFile();
    void LoadColumnWidths();
    void SaveColumnWidths(TRegistry& registry);
    int SelectedPos() const;
    // Views.
    void ShowFile(int kind);
    void ShowAllMatches();
    void GotoMatch();
    void ShowHelp(const QString& topic);
    // Starts the editor on path; line and column 0 mean "at the first match
    // of the selected file".
    void RunEditor(const std::string& path, int64_t line, int64_t column);
    // Runs body, reporting what it throws ("Lintrove " message box).
    void Guard(const std::function<void()>& body);

public slots:
    void SplashTimerTimer();
    void StartClick();
    void NewSearchClick();
    void ReplaceClick();
    // "Undo Last Replace": enabled while idle with a run in the undo journal.
    void UndoReplaceClick();
    void UpdateUndoCommand();
    void SaveSearchClick();
    void PrintClick();
    void PrintSetupClick();
    void PopupLaunchClick();
    void PopupEditClick();
    void PopupExtractClick();
    void SearchAgainClick();
    void OpenSearchClick();
    void PreferencesMenuItemClick();
    void HelpContentsClick();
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

    void FileListBoxColumnClick(int column);
    void FileListBoxClick();
    void FileListBoxKeyUp(int key);
    void FileListBoxContextMenu(const QPoint& globalPos);
    void PopupMenuPopup();
    void PopupChangeViewClick(int style);

    void ViewAllClick();
    void MatchesOnlyClick();
    void WholeFileClick();
    void ViewMatchesClick();
    void ViewFileClick();
    void PreviousFileClick();
    void NextFileClick();
    void PreviousMatchButton_Click();
    void NextMatchButton_Click();
    void HTMLWindowHotSpotClick(const QString& target);
    void HTMLPopupMenuPopup();
    void HTMLTitleClick();
    void OpenInBrowserClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TWindowHost;
    friend class TWindowReplaceHost;

    // What the window owns, in the order it makes them (F: a field behind
    // an accessor of the same name).
    TReplaceData FReplaceData;
    TSearchData FSearchData;
    TProgramData FProgramData;
    TSearchStats FSearchStats;
    std::unique_ptr<TWindowHost> FHost;
    // What the view shows and the moves between views, files and matches.
    std::unique_ptr<TViewController> FView;
    std::unique_ptr<THTMLWin> FHTMLWin;
    std::unique_ptr<TSearchEngine> FEngine;
    // The archive searcher of the window's runs ("Look in ZIPs").
    std::unique_ptr<TZipSearch> FZipSearch;
    std::unique_ptr<TSearchRun> FSearchRun;
    std::unique_ptr<TWindowReplaceHost> FReplaceHost;
    std::unique_ptr<TReplaceEngine> FReplaceEngine;
    // The window's printer settings, chosen in Print Setup (or in the print
    // dialog a Print without a destination shows). Never printed on: each
    // job prints on a printer of its own made from these settings, so a job
    // that failed cannot leave a printer that refuses the next one.
    std::unique_ptr<QPrinter> FPrinter;
    // The folder of the last file printed to through Print's dialog, where
    // the next such file is proposed ("" until then: the documents folder).
    QString FPrintFolder;
    TFileList FFileList;
    TProfile FDataINI;
    TPlace32 FPlacement;
    TShellInfo FShell;

    // The dialogs, made once with the window.
    TInfoDlg* FInfoDlg = nullptr;
    TSearchDlg* FSearchDlg = nullptr;
    TSearchWizardDlg* FSearchWizardDlg = nullptr;
    TPreferencesDlg* FPreferencesDlg = nullptr;
    TReplaceDlg* FReplaceDlg = nullptr;
    TReplaceWizardDlg* FReplaceWizardDlg = nullptr;
    TReplaceConfirmDlg* FReplaceConfirmDlg = nullptr;
    TPrintDlg* FPrintDlg = nullptr;
    THelpWindow* FHelpWindow = nullptr;

    // The command-line parameters the start-up step reads (program name
    // and New Window marker left out).
    TStringList FCommandLine;
    // PumpMessage lets events through at most this often.
    int FPumpIntervalMs = 20;
    // A search's status texts, progress and new rows are painted at most this often.
    int FStatusIntervalMs = 50;

    // Window state (RunState, ExpertMode and HorizontalSplit live in ProgramData).
    bool FWindowHidden = false;
    bool FLastRunInverted = false; // the last search run was inverted
    // The parameters of the run that made the list: what a replace
    // replaces and what the editor is told to find, whatever was opened or
    // edited since.
    TSearchData FLastRunSearch;
    bool FPrimaryInstance = true;
    bool FListPopupEnabled = true; // the list's pop-up opens on a right click
    int FLastSortKey = 0;          // 0: not sorted yet
    bool FSortReversed = false;

    TFileListBox* FFileListBox = nullptr;
    THTMLWindow* FHTMLWindow = nullptr;
    QSplitter* FSplitter = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QTimer* FSplashTimer = nullptr;
    QMenu* FPopupMenu = nullptr;
    QMenu* FHTMLPopupMenu = nullptr;
    QSystemTrayIcon* FTaskIcon = nullptr;
    QString FTaskIconTip; // the tip of the last tray notice ("" when none shown)

    // The steps of making the window, in their order.
    void SetDefaultServices();
    QToolBar* MakeLayout();
    void MakeCore();
    void MakeDialogs();
    void ConnectControls();
    void BuildMenusAndToolbar(QToolBar* bar);
    void BuildPopupMenus();
    void SplitTo(bool horizontal);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    TWindowState CurrentState() const;
    void Enable(const QStringList& names, bool enabled);
    bool RunSearchDialog();
    void OpenDocumentInBrowser();
    // Shows the desktop's print dialog for a job that has nowhere to print
    // to, proposing a PDF file named for what is printed (the list or the
    // view); false when the user cancelled.
    bool ChoosePrintDestination(QPrinter& job, bool view);
    void FocusList();
    // The selected row's file on disk: its path, or for a ZIP member a copy
    // extracted to a folder the user chooses. False (reported) when none.
    bool SelectedFileOnDisk(std::string& path);
    std::vector<TRowTexts> ListedRowTexts() const;

    TWindowServices FServices;
    bool Shown = false;
    bool Closed = false;
    int BusyDepth = 0;
    // When PumpMessage next lets events through and next paints (coarse
    // clock milliseconds).
    int64_t NextPumpMs = 0;
    int64_t NextFlushMs = 0;
    // True while what is set is painted later (a search runs).
    bool PaintsLater() const;
    QString StatusValue;
    QString DetailsValue[2];
    int ProgressValue = 0;
    bool ProgressPending = false; // ProgressValue is still to be painted
    QMap<QString, QAction*> Commands;
    QMap<QString, QAction*> PopupItems;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* DetailsPanel0 = nullptr;
    QLabel* DetailsPanel1 = nullptr;
};

} // namespace lintrove
