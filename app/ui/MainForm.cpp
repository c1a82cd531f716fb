// MainForm.cpp - the main window's layout, commands and states.
#include "ui/MainForm.h"

#include "engine/ReplaceEngine.h"
#include "engine/SearchEngine.h"
#include "engine/SearchRun.h"
#include "engine/ZipSearch.h"
#include "output/DocumentLinks.h"
#include "output/Export.h"
#include "output/HTMLWin.h"
#include "output/ViewController.h"
#include "platform/files/Paths.h"
#include "platform/files/ReplaceJournal.h"
#include "platform/files/UndoJournal.h"
#include "platform/persistence/Registry.h"
#include "ui/AppIcons.h"
#include "ui/FileListBox.h"
#include "ui/HTMLWindow.h"
#include "ui/HelpWindow.h"
#include "ui/Version.h"
#include "ui/WindowHost.h"
#include "ui/WindowReplaceHost.h"
#include "ui/dialogs/DialogHooks.h"
#include "ui/dialogs/ExtractTo.h"
#include "ui/dialogs/InfoDlg.h"
#include "ui/dialogs/OpenWith.h"
#include "ui/dialogs/PreferencesDlg.h"
#include "ui/dialogs/PrintDlg.h"
#include "ui/dialogs/ReplaceConfirmDlg.h"
#include "ui/dialogs/ReplaceDlg.h"
#include "ui/dialogs/ReplaceWizardDlg.h"
#include "ui/dialogs/SearchDlg.h"
#include "ui/dialogs/SearchWizardDlg.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace lintrove {
namespace {

// Milliseconds of the system's coarse monotonic clock (a few milliseconds'
// resolution, a fraction of the precise clock's cost): a search asks it
// after every line.
int64_t CoarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // The division drops what is left of a millisecond: 12 s and 345'678'901 ns give 12345.
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The marker a window started by New Window gets as its only argument.
constexpr const char* NewWindowMarker = "--new-window";

// Why a close was refused, shown in the status line for a few seconds.
constexpr const char* CloseRefusedSearching =
    "A search is running: press Stop (or Escape) before closing the window.";
constexpr const char* CloseRefusedLoading =
    "A view is loading: press Stop (or Escape) before closing the window.";
constexpr const char* CloseRefusedReplacing =
    "A replace is running: it must finish before the window can close.";
constexpr int CloseRefusalShownMs = 5000;

// Where a command's control stands: the toolbar or one of the menus, in the
// order of the menu bar.
enum class TPlace { Toolbar, File, Edit, Search, View, Options, Window, Help };
// The places without Toolbar, which has the value 0. A menu's index is its TPlace value less one
// (Edit is 2 and stands at MenuTitles[1]), so the titles and the enumeration must keep the same
// order.
constexpr int MenuCount = 7;
constexpr const char* MenuTitles[MenuCount] = {"&File",    "&Edit",   "&Search", "&View",
                                               "&Options", "&Window", "&Help"};

// One control of a command: a toolbar button or a menu item. The rows of
// one place stand in the order of their controls; a row without a name is a
// separator. A button shows Text as its text and tip and Hint in the status
// line; a menu item shows Text as its caption and Hint (when given) in the
// status line.
struct TCommandRow {
    // Must stay the first member: Separator fills in this one alone.
    TPlace Place;
    // Also the object name of the action and its key in Commands, by which the state and
    // check-mark code finds it. Null marks a separator.
    const char* Name = nullptr;
    const char* Text = nullptr;
    const char* Hint = nullptr;
    const char* Shortcuts = nullptr; // "; " between two key sequences
    const char* Icon = nullptr;      // the freedesktop icon name of a button
    TGlyph Glyph = TGlyph::Open;     // the program's own picture where the theme has none
    bool Checkable = false;
    // A pointer to a member function needs no window yet, so the table can be constant;
    // BuildMenusAndToolbar ties it to its own window when it connects the action.
    void (TMainForm::*Slot)() = nullptr;
};

using F = TMainForm;
constexpr TPlace Bar = TPlace::Toolbar;

// Takes no shortcuts: the keys of a command stand on its menu item alone. Qt treats one key on two
// enabled actions of a window as ambiguous and triggers neither.
constexpr TCommandRow Button(const char* name, const char* text, const char* hint, const char* icon,
                             TGlyph glyph, void (TMainForm::*slot)(), bool checkable = false) {
    return {Bar, name, text, hint, nullptr, icon, glyph, checkable, slot};
}
// The null icon and TGlyph::Open are fillers; pictures are read for toolbar rows only.
constexpr TCommandRow Item(TPlace menu, const char* name, const char* text, const char* hint,
                           const char* shortcuts, void (TMainForm::*slot)(),
                           bool checkable = false) {
    return {menu, name, text, hint, shortcuts, nullptr, TGlyph::Open, checkable, slot};
}
// Leaves Name null, which is how BuildMenusAndToolbar tells a separator from a control.
constexpr TCommandRow Separator(TPlace place) {
    return {place};
}

// Toolbar and menu rows may be mixed, since a row is appended to its own place and only the order
// within one place shows. The names are looked up as strings in UpdateCommandStates,
// UpdateViewButtons, SplitTo and EditMenuClick. Enable passes over a name it does not find, but
// the places that index Commands directly call through the result, so a renamed row must be
// renamed there too.
const TCommandRow CommandRows[] = {
    // File
    Button("OpenSearchButton", "Load", "Load previously saved search parameters", "document-open",
           TGlyph::Open, &F::OpenSearchClick),
    Item(TPlace::File, "OpenSearchMenuItem", "&Open...", "Load previously saved search parameters",
         nullptr, &F::OpenSearchClick),
    Button("SaveSearchButton", "Save", "Save current search parameters or results", "document-save",
           TGlyph::Save, &F::SaveSearchClick),
    Item(TPlace::File, "SaveSearchMenuItem", "S&ave As...",
         "Save current search parameters or results", "Ctrl+S", &F::SaveSearchClick),
    Separator(TPlace::File),
    Button("PrintButton", "Print", "Print contents of window", "document-print", TGlyph::Print,
           &F::PrintClick),
    Item(TPlace::File, "PrintMenuItem", "&Print...", "Print contents of current window", nullptr,
         &F::PrintClick),
    Item(TPlace::File, "PrintSetupMenuItem", "P&rint Setup...", "Display print setup dialog",
         nullptr, &F::PrintSetupClick),
    Separator(TPlace::File),
    Item(TPlace::File, "ExitMenuItem", "E&xit", "Exit the program", nullptr, &F::ExitClick),
    Separator(Bar),

    // Edit
    Item(TPlace::Edit, "UndoReplaceMenuItem", "&Undo Last Replace",
         "Give the files of the last replace their original contents back", nullptr,
         &F::UndoReplaceClick),
    Separator(TPlace::Edit),
    Item(TPlace::Edit, "CopyMenuItem", "&Copy", "Copy selected text to clipboard", "Ctrl+C",
         &F::HTMLWinCopyClick),
    Separator(TPlace::Edit),
    Item(TPlace::Edit, "SelectAllMenuItem", "Select &All", "Select all text in results window",
         nullptr, &F::SelectAllMenuItemClick),

    // Search
    Button("NewSearchButton", "Search", "Edit search criteria and start a search", "edit-find",
           TGlyph::Find, &F::NewSearchClick),
    Item(TPlace::Search, "NewSearchMenuItem", "Search...",
         "Edit search criteria and start a search", "Ctrl+F", &F::NewSearchClick),
    Button("ReplaceButton", "Replace", "Replace in files found in the last search",
           "edit-find-replace", TGlyph::FindReplace, &F::ReplaceClick),
    Button("SearchAgainButton", "Search again", "Search files found last time again",
           "view-refresh", TGlyph::SearchAgain, &F::SearchAgainClick),
    Item(TPlace::Search, "SearchFilesinListMenuItem", "&Search Files in List...",
         "Search files found last time again", nullptr, &F::SearchAgainClick),
    Separator(TPlace::Search),
    Separator(Bar),
    Button("StartButton", "Start", "Start the search", "media-playback-start", TGlyph::Start,
           &F::StartClick),
    Item(TPlace::Search, "StartMenuItem", "St&art Search", "Start the search", nullptr,
         &F::StartClick),
    Button("StopButton", "Stop", "Stop the search", "process-stop", TGlyph::Stop, &F::StopClick),
    Item(TPlace::Search, "StopMenuItem", "S&top Search", "Stop the search", nullptr, &F::StopClick),
    Separator(TPlace::Search),
    Item(TPlace::Search, "ReplaceMenuItem", "&Replace...",
         "Replace in files found in the last search", "Ctrl+R", &F::ReplaceClick),
    Separator(Bar),

    // View
    Button("ViewAllButton", "View search results", "View all matches in all files",
           "view-list-details", TGlyph::AllMatches, &F::ViewAllClick, true),
    Item(TPlace::View, "ViewAllMenuItem", "&All matches", "View all matches in all files", nullptr,
         &F::ViewAllClick, true),
    Button("MatchesOnlyButton", "View matching lines", "View matching lines in selected file",
           "view-filter", TGlyph::MatchingLines, &F::MatchesOnlyClick, true),
    Item(TPlace::View, "MatchesOnlyMenuItem", "&Matches in selected file",
         "View matches in selected file", nullptr, &F::MatchesOnlyClick, true),
    Button("WholeFileButton", "View whole file", "View all of the selected file", "text-x-generic",
           TGlyph::WholeFile, &F::WholeFileClick, true),
    Item(TPlace::View, "WholefileMenuItem", "&Selected file", "View all of the selected file",
         nullptr, &F::WholeFileClick, true),
    Separator(TPlace::View),
    Separator(Bar),
    Button("PreviousFileButton", "Previous file", "Go to previous file", "go-previous",
           TGlyph::PreviousFile, &F::PreviousFileClick),
    Item(TPlace::View, "PreviousFileMenuItem", "&Previous File", nullptr, "Ctrl+P",
         &F::PreviousFileClick),
    Button("PreviousMatchButton", "Previous match", "Go to previous match in file", "go-up",
           TGlyph::PreviousMatch, &F::PreviousMatchButton_Click),
    Button("NextMatchButton", "Next match", "Go to next match in file", "go-down",
           TGlyph::NextMatch, &F::NextMatchButton_Click),
    Button("NextFileButton", "Next file", "Go to next file", "go-next", TGlyph::NextFile,
           &F::NextFileClick),
    Item(TPlace::View, "NextFileMenuItem", "&Next File", nullptr, "Ctrl+N", &F::NextFileClick),
    Separator(TPlace::View),
    // F3 and Shift+F3, the keys users of other search tools reach for, step
    // through the matches beside the menus' own keys.
    Item(TPlace::View, "PreviousMatchMenuItem", "Pr&evious Match", nullptr, "Ctrl+E; Shift+F3",
         &F::PreviousMatchButton_Click),
    Item(TPlace::View, "NextMatchMenuItem", "Ne&xt Match", nullptr, "Ctrl+M; F3",
         &F::NextMatchButton_Click),
    Separator(Bar),

    // Options
    Item(TPlace::Options, "PreferencesMenuItem", "&Preferences...", "Set program preferences",
         nullptr, &F::PreferencesMenuItemClick),
    Separator(TPlace::Options),
    Item(TPlace::Options, "BeginnerMenuItem", "&Beginner Mode",
         "Set user interface to beginner mode", nullptr, &F::BeginnerClick, true),
    Item(TPlace::Options, "ExpertMenuItem", "&Expert Mode", "Set user interface to expert mode",
         nullptr, &F::ExpertClick, true),

    // Window
    Button("HorizontalSplitButton", "Horizontal split", "Split window horizontally",
           "view-split-top-bottom", TGlyph::HorizontalSplit, &F::HorizontalSplitClick, true),
    Button("VerticalSplitButton", "Vertical split", "Split window vertically",
           "view-split-left-right", TGlyph::VerticalSplit, &F::VerticalSplitClick, true),
    Separator(Bar),
    Button("NewWindowButton", "New window", "Open new search window", "window-new",
           TGlyph::NewWindow, &F::NewWindowClick),
    Item(TPlace::Window, "NewWindowMenuItem", "New", "Open new search window", nullptr,
         &F::NewWindowClick),
    Separator(TPlace::Window),
    Item(TPlace::Window, "HorizontalSplitMenuItem", "&Horizontal Split",
         "Split window horizontally", nullptr, &F::HorizontalSplitClick, true),
    Item(TPlace::Window, "VerticalSplitMenuItem", "&Vertical Split", "Split window vertically",
         nullptr, &F::VerticalSplitClick, true),
    Separator(Bar),

    // Help
    Button("HelpButton", "Help", "View help file", "help-contents", TGlyph::Help,
           &F::HelpContentsClick),
    Item(TPlace::Help, "HelpContentsMenuItem", "Contents...", "Show help file contents", nullptr,
         &F::HelpContentsClick),
    Separator(TPlace::Help),
    Item(TPlace::Help, "AboutMenuItem", "&About...", "Display information about the program",
         nullptr, &F::AboutClick),
};

} // namespace

// The order of the steps matters. The settings come before MakeLayout, which reads ProgramFolder
// for the icons; the widgets come before MakeCore, whose renderer is given the viewer; the menus
// come before the first UpdateCommandStates, which needs Commands filled. The stored position, the
// histories and the column widths wait for FormShow, and the command line waits for the timer that
// FormShow starts.
TMainForm::TMainForm(bool primaryInstance, QWidget* parent)
    : QMainWindow(parent), FPrimaryInstance(primaryInstance) {
    setObjectName("MainForm");
    SetDefaultServices();
    // The first argument is the program itself and is skipped. The marker is dropped as well, so
    // FCommandLine holds nothing but what SplashTimerTimer parses: started with the marker alone,
    // it is empty.
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        if (argument != QLatin1String(NewWindowMarker))
            FCommandLine.push_back(argument.toStdString());

    // The settings objects read what they remember; the parameters in use
    // when the last window closed are this window's start.
    FHost = std::make_unique<TWindowHost>(*this);
    FView = std::make_unique<TViewController>(FProgramData, *FHost);
    FReplaceData.ReadSettings();
    FProgramData.ReadSettings();
    // The program's read-only files (style sheet, help, icons): beside the
    // executable in the build tree, <prefix>/share/lintrove when installed.
    FProgramData.ProgramFolder = ProgramFilesFolder();
    // A folder in spite of the field's name: ShowHelp passes it on as the help window's
    // HelpFolder.
    FProgramData.HelpFile = JoinPath(FProgramData.ProgramFolder, "help");
    FProgramData.RunState = RunStateIdle;
    FProgramData.SelectedItem = nullptr;
    FProgramData.ViewedFile = nullptr;
    FDataINI.FileName = DefaultParFileName();
    FSearchData.LoadFromProfile(FDataINI);
    QToolBar* toolbar = MakeLayout();
    MakeCore();
    MakeDialogs();
    FSplashTimer = new QTimer(this);
    FSplashTimer->setObjectName("SplashTimer");
    FSplashTimer->setSingleShot(true);
    FSplashTimer->setInterval(1);
    connect(FSplashTimer, &QTimer::timeout, this,
            [this] { Guard([this] { SplashTimerTimer(); }); });

    BuildMenusAndToolbar(toolbar);
    BuildPopupMenus();
    ConnectControls();

    SetStatusText("Ready");
    UpdateCommandStates();
    UpdateViewButtons();
    SplitTo(FProgramData.HorizontalSplit);
    FHTMLWin->ClearView();
    // Computed a second time because CurrentState reads whether the viewer holds a document and
    // which match is current, and the view has just been cleared.
    UpdateCommandStates();
}

// Called before any dialog exists. That works because the lambdas capture only this and read
// FInfoDlg and FReplaceConfirmDlg when they are called; Message and ConfirmReplace must therefore
// not be used before MakeDialogs has run.
void TMainForm::SetDefaultServices() {
    FServices.AskYesNo = [this](const QString& caption, const QString& text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    FServices.ReportError = [this](const QString& text) {
        QMessageBox::critical(this, QString::fromUtf8(ProductName) + " ", text);
    };
    FServices.Message = [this](const QString& caption, const QString& title, const QString& text) {
        ShowInfo(*FInfoDlg, caption, title, text);
    };
    FServices.ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
    FServices.OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    FServices.StartProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    FServices.ChooseOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    // filterIndex goes in as the type to preselect and comes back as the type chosen. On cancel
    // the result is an empty string and filterIndex keeps its value.
    FServices.ChooseSaveFile = [this](const QStringList& filters, int& filterIndex) {
        QFileDialog dialog(this, "Save As");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        // The dialog adds the chosen type's extension to a bare name itself,
        // so its overwrite question is asked about the file really written.
        auto suffixOf = [](int i) {
            // The index is held within 0 to 3, so the -1 that indexOf gives for an unknown filter
            // reads entry 0. mid(1) leaves out the first character of Extension, as the dialog
            // wants the suffix without its dot.
            return QString::fromLatin1(SaveFileTypes[std::clamp(i, 0, 3)].Extension).mid(1);
        };
        dialog.selectNameFilter(filters.value(filterIndex));
        dialog.setDefaultSuffix(suffixOf(filterIndex));
        // Choosing another type in the open dialog must change the suffix too, or a bare name
        // would get the extension of the type chosen first. The references the lambda holds stay
        // good because the dialog, which is the connection's context, ends before this function
        // returns.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, suffixOf](const QString& filter) {
                             dialog.setDefaultSuffix(suffixOf(int(filters.indexOf(filter))));
                         });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        // A filter that is not in the list counts as the first one.
        filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
        return dialog.selectedFiles().first();
    };
    // The pressed button is not handed back: with withCancel set, OK and Cancel both just close
    // the box.
    FServices.Alert = [this](const QString& title, const QString& text, bool withCancel) {
        QMessageBox box(QMessageBox::NoIcon, title, text,
                        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, this);
        box.exec();
    };
    FServices.ConfirmReplace = [this](const std::string& path, int64_t line, const std::string& now,
                                      const std::string& candidate) {
        return FReplaceConfirmDlg->Ask(path, line, now, candidate);
    };
    FServices.SetUpPrinter = [this](QPrinter& printer) { return PrinterSetup(this, printer); };
    FServices.OpenWithProgram = [](const std::string& path) {
        return OpenWithAssociatedProgram(path);
    };
    FServices.UnzipFolderChooser = [](QWidget* owner, const QString& initial) {
        return ChooseUnzipFolder(owner, initial);
    };
    FServices.ReplaceExistingQuestion = [](QWidget* owner) {
        return ConfirmReplaceExisting(owner);
    };
}

// Builds the window from top to bottom: toolbar and details bar in one panel, the splitter with
// list and viewer, then the status bar. The widgets belong to their Qt parents, so the members are
// plain pointers that are not deleted here. The toolbar is returned empty, and
// BuildMenusAndToolbar fills it once the core and the dialogs exist.
QToolBar* TMainForm::MakeLayout() {
    setWindowTitle(ApplicationTitle());
    {
        QIcon icon;
        // Only sizes whose file exists are added. If none does, the icon stays null and is not
        // set, so the window keeps whatever icon it would have had by default.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString file = QString::fromStdString(JoinPath(
                FProgramData.ProgramFolder, "icons/lintrove-" + std::to_string(size) + ".png"));
            if (QFileInfo::exists(file)) icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull()) setWindowIcon(icon);
    }
    resize(862, 556);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* panelForToolbar = new QWidget(central);
    panelForToolbar->setObjectName("PanelForToolbar");
    auto* toolbarColumn = new QVBoxLayout(panelForToolbar);
    toolbarColumn->setContentsMargins(0, 0, 0, 0);
    toolbarColumn->setSpacing(0);
    auto* toolbar = new QToolBar(panelForToolbar);
    toolbar->setObjectName("Toolbar");
    toolbar->setIconSize(QSize(20, 20));
    toolbarColumn->addWidget(toolbar);

    auto* details = new QWidget(panelForToolbar);
    details->setObjectName("DetailsBar");
    auto* detailsRow = new QHBoxLayout(details);
    detailsRow->setContentsMargins(2, 1, 2, 1);
    DetailsPanel0 = new QLabel(details);
    DetailsPanel0->setObjectName("DetailsPanel0");
    DetailsPanel1 = new QLabel(details);
    DetailsPanel1->setObjectName("DetailsPanel1");
    for (QLabel* panel : {DetailsPanel0, DetailsPanel1}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setTextFormat(Qt::PlainText);
        // A label's minimum width otherwise follows its text, and a long text would keep the
        // window from being made narrower. With 1 the text is cut at the panel's edge.
        panel->setMinimumWidth(1);
        detailsRow->addWidget(panel, 1); // each panel half of the bar
    }
    toolbarColumn->addWidget(details);
    column->addWidget(panelForToolbar);

    FSplitter = new QSplitter(Qt::Vertical, central);
    FSplitter->setObjectName("Splitter");
    FSplitter->setHandleWidth(3);
    FSplitter->setChildrenCollapsible(true);
    // The order of creation is the order of the panes: the list is pane 0 and the viewer pane 1,
    // which is how SplitTo hands out the sizes.
    FFileListBox = new TFileListBox(FSplitter);
    FHTMLWindow = new THTMLWindow(FSplitter);
    // Makes a right click arrive as customContextMenuRequested, which ConnectControls answers with
    // the window's own pop-up, in place of the text browser's standard menu.
    FHTMLWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(FSplitter, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setTextFormat(Qt::PlainText);
    // The panel's width does not follow its text: a new text (a long path
    // among them) is cut at the panel's edge and lays nothing out again.
    StatusPanel0->setMinimumWidth(1);
    StatusPanel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setFixedWidth(140);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName("ProgressBar");
    FProgressBar->setFixedSize(150, 17);
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressBar->setTextVisible(false);
    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->addPermanentWidget(StatusPanel1);
    statusBar()->addPermanentWidget(FProgressBar);
    return toolbar;
}

void TMainForm::MakeCore() {
    // The renderer over the viewer, then the engine and its run driver.
    FHTMLWin = std::make_unique<THTMLWin>(FHTMLWindow, FHost.get());
    // The engine is built on the window's own search data, statistics and file list, and reports
    // through FHost, so all of these have to exist while it runs.
    FEngine = std::make_unique<TSearchEngine>(FSearchData, FSearchStats, FFileList, *FHost);
    // Archives are searched by the window's runs exactly as by the console's:
    // search, search again and the counting pass all go through the engine.
    FZipSearch = std::make_unique<TZipSearch>();
    // The engine gets a bare pointer while the window keeps the ownership, so FZipSearch must last
    // as long as the engine may use it.
    FEngine->SetZipSearcher(FZipSearch.get());
    // Built on the engine it drives, which is why the destructor releases this one before the
    // engine.
    FSearchRun = std::make_unique<TSearchRun>(*FEngine);
    FReplaceHost = std::make_unique<TWindowReplaceHost>(*this);
    FReplaceEngine = std::make_unique<TReplaceEngine>(FReplaceData, FProgramData, *FReplaceHost);
    FPrinter = std::make_unique<QPrinter>();
}

void TMainForm::MakeDialogs() {
    // The dialogs, made once; they report through the shared message dialog
    // and open their help pages in the program's help window.
    FInfoDlg = new TInfoDlg(this);
    FSearchDlg = new TSearchDlg(FSearchData, this);
    FSearchDlg->SetInfoDlg(FInfoDlg);
    FSearchDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    FSearchWizardDlg = new TSearchWizardDlg(FSearchData, this);
    FSearchWizardDlg->SetInfoDlg(FInfoDlg);
    FPreferencesDlg = new TPreferencesDlg(FProgramData, this);
    FPreferencesDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    // The replace dialogs show what the run that made the list searched for.
    FReplaceDlg = new TReplaceDlg(FReplaceData, FLastRunSearch, FProgramData, this);
    FReplaceDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    FReplaceWizardDlg = new TReplaceWizardDlg(FReplaceData, FLastRunSearch, FProgramData, this);
    FReplaceConfirmDlg = new TReplaceConfirmDlg(this);
    FPrintDlg = new TPrintDlg(this);
    FHelpWindow = new THelpWindow(this);
}

void TMainForm::ConnectControls() {
    // Escape stops a running search or a loading view; idle, it does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName("StopShortcut");
    connect(escape, &QShortcut::activated, this, [this] {
        Guard([this] {
            if (FProgramData.RunState != RunStateIdle) StopClick();
        });
    });

    connect(FFileListBox, &TFileListBox::Clicked, this,
            [this] { Guard([this] { FileListBoxClick(); }); });
    connect(FFileListBox, &TFileListBox::DoubleClicked, this,
            [this] { Guard([this] { PopupLaunchClick(); }); });
    connect(FFileListBox, &TFileListBox::KeyReleased, this,
            [this](int key) { Guard([this, key] { FileListBoxKeyUp(key); }); });
    connect(FFileListBox, &TFileListBox::HeaderClicked, this,
            [this](int c) { Guard([this, c] { FileListBoxColumnClick(c); }); });
    connect(FFileListBox, &TFileListBox::ContextMenuRequested, this,
            [this](const QPoint& p) { Guard([this, p] { FileListBoxContextMenu(p); }); });
    connect(FHTMLWindow, &THTMLWindow::HotSpotClick, this,
            [this](const QString& t) { Guard([this, t] { HTMLWindowHotSpotClick(t); }); });
    // The items are brought up to date before the menu opens. For a scroll area Qt gives the
    // position in the viewport's coordinates, hence the mapping through viewport() and not through
    // FHTMLWindow itself.
    connect(FHTMLWindow, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        Guard([this, p] {
            HTMLPopupMenuPopup();
            FHTMLPopupMenu->popup(FHTMLWindow->viewport()->mapToGlobal(p));
        });
    });
}

TMainForm::~TMainForm() {
    // The rows point at records the list owns, and the list goes before the
    // widgets: the rows go first. The renderer and the engine go before the
    // widgets they point at.
    FFileListBox->Model()->Clear();
    FReplaceEngine.reset();
    FSearchRun.reset();
    FEngine.reset();
    FHTMLWin.reset();
    // The override cursor belongs to the application and would outlive the window. SetBusyCursor
    // pushes a single cursor however deep the nesting goes, so one restore is enough for any
    // BusyDepth above zero.
    if (BusyDepth > 0) QApplication::restoreOverrideCursor();
}

// Wraps the command handlers where signals call them, because Qt does not support an exception
// that leaves a slot and passes through its event loop. The error is reported and the event loop
// goes on, but the handler has ended at the throw: what it had changed until then stays changed,
// and the steps after it are not made up for.
void TMainForm::Guard(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        FServices.ReportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        FServices.ReportError("Unknown error");
    }
}

QString TMainForm::ApplicationTitle() {
    return QString::fromUtf8(ProductName) + " " + QString::fromUtf8(ProductVersion) + " ";
}

// Turns CommandRows into actions in a single pass and fills Commands on the way. To be run once,
// after MakeLayout has made the bar and before anything looks a command up.
void TMainForm::BuildMenusAndToolbar(QToolBar* bar) {
    QMenu* menus[MenuCount] = {};
    for (int i = 0; i < MenuCount; ++i)
        menus[i] = menuBar()->addMenu(MenuTitles[i]);
    connect(menus[int(TPlace::Edit) - 1], &QMenu::aboutToShow, this, &TMainForm::EditMenuClick);

    for (const TCommandRow& row : CommandRows) {
        // A toolbar row has no menu. For the others the value less one is the index: Help is 7 and
        // gives menus[6], the last.
        QMenu* menu = row.Place == Bar ? nullptr : menus[int(row.Place) - 1];
        if (!row.Name) {
            if (menu)
                menu->addSeparator();
            else
                bar->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (menu) {
            action = menu->addAction(QString::fromUtf8(row.Text));
            if (row.Hint) action->setStatusTip(QString::fromUtf8(row.Hint));
            // The list form splits at the semicolon: "Ctrl+M; F3" becomes two sequences, and
            // either of them triggers the action.
            if (row.Shortcuts)
                action->setShortcuts(
                    QKeySequence::listFromString(QString::fromUtf8(row.Shortcuts)));
        } else {
            action = new QAction(QString::fromUtf8(row.Text), this);
            action->setToolTip(QString::fromUtf8(row.Text));
            action->setStatusTip(QString::fromUtf8(row.Hint));
            // The theme's icon is asked for by name, with the row's own glyph given along for a
            // theme that has none.
            action->setIcon(ThemeIcon(QString::fromLatin1(row.Icon), row.Glyph));
            bar->addAction(action);
        }
        action->setObjectName(row.Name);
        action->setCheckable(row.Checkable);
        const auto slot = row.Slot;
        // Tied to triggered and not to toggled: UpdateViewButtons, SplitTo and UpdateCommandStates
        // call setChecked on these actions, and with toggled each such call would run the command
        // again.
        connect(action, &QAction::triggered, this,
                [this, slot] { Guard([this, slot] { (this->*slot)(); }); });
        // An item and a button of the same command are two actions under two names, which is why
        // their states are set in pairs.
        Commands.insert(row.Name, action);
    }
}

QAction* TMainForm::Command(const QString& objectName) const {
    return Commands.value(objectName, nullptr);
}

// True during a search alone. Status, details and progress values are then only stored, and
// FlushStatus paints them; in every other state they go straight to the widgets.
bool TMainForm::PaintsLater() const {
    return FProgramData.RunState == RunStateSearching;
}

void TMainForm::SetStatusText(const QString& text) {
    // Stored in either case, so StatusText gives the newest text even while the label still shows
    // an older one.
    StatusValue = text;
    // A search sets the line for every file; it reaches the screen from
    // FlushStatus. Otherwise it shows at once, even inside a long loop.
    if (PaintsLater()) return;
    StatusPanel0->setText(text);
    // setText only asks for a paint event, which a loop that does not return to the event loop
    // would hold back; repaint draws at once.
    StatusPanel0->repaint();
}

QString TMainForm::StatusText() const {
    return StatusValue;
}

void TMainForm::SetDetailsText(int panel, const QString& text) {
    // Any panel number but 0 means the second panel, here and in DetailsText, so the index stays
    // within 0 and 1.
    DetailsValue[panel == 0 ? 0 : 1] = text;
    if (!PaintsLater()) (panel == 0 ? DetailsPanel0 : DetailsPanel1)->setText(text);
}

QString TMainForm::DetailsText(int panel) const {
    return DetailsValue[panel == 0 ? 0 : 1];
}

void TMainForm::SetProgressPosition(int position) {
    // The bar repaints itself on every visible change: a search's positions
    // reach it from FlushStatus.
    if (PaintsLater()) {
        ProgressValue = position;
        ProgressPending = true;
        return;
    }
    // A position set directly cancels a stored one. Without this a later FlushStatus would put the
    // old position of a finished search back on the bar.
    ProgressPending = false;
    FProgressBar->setValue(position);
}

int TMainForm::ProgressPosition() const {
    // While a position is waiting it is the answer, so a caller reads back what it has set: after
    // setting 40 during a search it gets 40, though the bar may still show 35.
    return ProgressPending ? ProgressValue : FProgressBar->value();
}

void TMainForm::FlushStatus() {
    // Only what changed since the last paint costs a layout.
    if (StatusPanel0->text() != StatusValue) StatusPanel0->setText(StatusValue);
    if (DetailsPanel0->text() != DetailsValue[0]) DetailsPanel0->setText(DetailsValue[0]);
    if (DetailsPanel1->text() != DetailsValue[1]) DetailsPanel1->setText(DetailsValue[1]);
    if (ProgressPending && FProgressBar->value() != ProgressValue)
        FProgressBar->setValue(ProgressValue);
    ProgressPending = false;
    // Brings in the rows that were listed since the last flush, together with the texts, so list
    // and status line move on in step.
    FFileListBox->Model()->Flush();
    // Counted from the end of this flush, not from its start: a slow layout then does not use up
    // the pause before the next one.
    NextFlushMs = CoarseMilliseconds() + FStatusIntervalMs;
}

// Gathers in one value what ComputeCommandStates is given to decide on. It is taken afresh on each
// call, and nothing in it is kept between two updates. A command that is to depend on something
// new needs a field filled in here.
TWindowState TMainForm::CurrentState() const {
    TWindowState s;
    s.RunState = FProgramData.RunState;
    s.LastRunInverted = FLastRunInverted;
    s.N = FFileListBox->Model()->Count();
    s.Listed = s.N > 0;
    s.Doc = FHTMLWindow->HasDocument();
    // Whether a whole file is shown is read from the text of the second details panel, so whoever
    // sets that text must keep these words exactly, capital letter included. The stored text is
    // asked, not the label, which may lag behind during a search.
    s.Whole = DetailsText(1).contains("(Whole file)");
    s.Pos = SelectedPos();
    s.ViewedFileSet = FProgramData.ViewedFile != nullptr;
    // Zero without a viewed file, so the match commands are decided on a count in every case and
    // no null pointer is followed.
    s.M = FProgramData.ViewedFile ? FProgramData.ViewedFile->Matches.Count() : 0;
    s.CurrentMatch = FView->CurrentMatch();
    return s;
}

// A name that is not in Commands is skipped silently: a misspelt one shows only as a control that
// keeps its old state.
void TMainForm::Enable(const QStringList& names, bool enabled) {
    for (const QString& name : names)
        if (QAction* a = Commands.value(name)) a->setEnabled(enabled);
}

// The states are not bound to the data they depend on: a change of the run state, the list, the
// selection or the view shows only after another call. Code that changes one of these calls this
// afterwards, as FindSelectedFile and SortFileList do.
void TMainForm::UpdateCommandStates() {
    const TCommandStates c = ComputeCommandStates(CurrentState());
    Enable({"NewSearchButton", "NewSearchMenuItem"}, c.NewSearch);
    Enable({"OpenSearchButton", "OpenSearchMenuItem"}, c.OpenSearch);
    Enable({"SaveSearchButton", "SaveSearchMenuItem"}, c.SaveSearch);
    Enable({"StartButton", "StartMenuItem"}, c.Start);
    Enable({"StopButton", "StopMenuItem"}, c.Stop);
    Enable({"PreferencesMenuItem"}, c.Preferences);
    Enable({"ReplaceButton", "ReplaceMenuItem"}, c.Replace);
    Enable({"ExitMenuItem"}, c.Exit);
    Enable({"AboutMenuItem"}, c.About);
    Enable({"SearchAgainButton", "SearchFilesinListMenuItem"}, c.SearchAgain);
    Enable({"PrintButton", "PrintMenuItem"}, c.Print);
    Enable({"PrintSetupMenuItem"}, c.PrintSetup);
    Enable({"PreviousFileButton", "PreviousFileMenuItem"}, c.PreviousFile);
    Enable({"NextFileButton", "NextFileMenuItem"}, c.NextFile);
    Enable({"PreviousMatchButton", "PreviousMatchMenuItem"}, c.PreviousMatch);
    Enable({"NextMatchButton", "NextMatchMenuItem"}, c.NextMatch);
    Enable({"ViewAllButton", "MatchesOnlyButton", "WholeFileButton", "ViewAllMenuItem",
            "MatchesOnlyMenuItem", "WholefileMenuItem"},
           c.Views);
    Enable({"SelectAllMenuItem"}, c.SelectAll);
    UpdateUndoCommand();
    // Always available: New Window, Help, the split commands, Copy.
    Enable({"NewWindowButton", "NewWindowMenuItem", "HelpButton", "HelpContentsMenuItem",
            "HorizontalSplitButton", "VerticalSplitButton", "HorizontalSplitMenuItem",
            "VerticalSplitMenuItem"},
           true);
    // The list's pop-up opens only while idle.
    if (FPopupMenu) FPopupMenu->setEnabled(FProgramData.RunState == RunStateIdle);
    // Both marks are set from the one flag, so exactly one of the two modes is ticked, even after
    // a click on the mode already in force, which Qt has just unticked.
    Commands["BeginnerMenuItem"]->setChecked(!FProgramData.ExpertMode);
    Commands["ExpertMenuItem"]->setChecked(FProgramData.ExpertMode);
    Enable({"BeginnerMenuItem", "ExpertMenuItem"}, true);
}

// The two arrays stand in the order of the view modes 1, 2 and 3: all matches, matching lines,
// whole file. Mode 2 ticks the middle button and item and clears the other four; a mode outside 1
// to 3 clears all six. Since Qt toggles a checkable action by itself when it is clicked, this also
// puts the marks right when a click did not change the mode.
void TMainForm::UpdateViewButtons() {
    const char* buttons[] = {"ViewAllButton", "MatchesOnlyButton", "WholeFileButton"};
    const char* items[] = {"ViewAllMenuItem", "MatchesOnlyMenuItem", "WholefileMenuItem"};
    for (int i = 0; i < 3; ++i) {
        Commands[buttons[i]]->setChecked(FView->ViewMode() == i + 1);
        Commands[items[i]]->setChecked(FView->ViewMode() == i + 1);
    }
}

void TMainForm::SplitTo(bool horizontal) {
    FProgramData.HorizontalSplit = horizontal;
    // The two names turn round here: a horizontal split has its dividing line lying flat, with the
    // panes one above the other, which Qt calls a vertical orientation.
    FSplitter->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    // The list gets a third of the height, or half of the width.
    const int total = horizontal ? FSplitter->height() : FSplitter->width();
    const int list = horizontal ? total / 3 : total / 2;
    // The handle's width is taken off the viewer's share: a splitter 600 high with a handle of 3
    // gives 200 to the list and 397 to the viewer. The lower limit of 0 matters while the splitter
    // has hardly any size, as it may during construction.
    FSplitter->setSizes({list, std::max(0, total - list - FSplitter->handleWidth())});
    // All four marks are set, not only those of the new split. A click on the split already in
    // force has just unticked its own action, and the menu item and the button of one command do
    // not follow each other.
    Commands["HorizontalSplitButton"]->setChecked(horizontal);
    Commands["VerticalSplitButton"]->setChecked(!horizontal);
    Commands["HorizontalSplitMenuItem"]->setChecked(horizontal);
    Commands["VerticalSplitMenuItem"]->setChecked(!horizontal);
}

void TMainForm::SetHorizontalLayout() {
    SplitTo(true);
}
void TMainForm::SetVerticalLayout() {
    SplitTo(false);
}
void TMainForm::HorizontalSplitClick() {
    SetHorizontalLayout();
}
void TMainForm::VerticalSplitClick() {
    SetVerticalLayout();
}

// The mode decides which dialog opens: the wizards for a beginner, the full dialogs for an expert,
// as chosen in RunSearchDialog, ReplaceClick and SplashTimerTimer. The dialogs of either kind
// exist already, so the change holds from the next command on.
void TMainForm::BeginnerClick() {
    FProgramData.ExpertMode = false;
    UpdateCommandStates();
}

void TMainForm::ExpertClick() {
    FProgramData.ExpertMode = true;
    UpdateCommandStates();
}

// Passes the wish on to whichever loop is running, the engine's or the view's. During a run this
// handler is itself called from within that loop, through PumpMessage, so the loop can end only
// after this has returned. In any other state nothing happens.
void TMainForm::StopClick() {
    if (FProgramData.RunState == RunStateSearching)
        FEngine->Stop();
    else if (FProgramData.RunState == RunStateLoadingView)
        FView->StopLoad();
}

void TMainForm::ExitClick() {
    // Goes through closeEvent like the title bar's close button, so the refusals and the
    // confirmation of FormCloseQuery hold for the menu too.
    close();
}

void TMainForm::AboutClick() {
    QMessageBox box(this);
    box.setWindowTitle("About");
    box.setIconPixmap(windowIcon().pixmap(41, 41));
    box.setText(QString("<b>%1</b><br><b> Version: %2</b>")
                    .arg(QString::fromUtf8(ProductName), QString::fromUtf8(FileVersion)));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText("&OK");
    box.exec();
}

void TMainForm::NewWindowClick() {
    // A detached process of the same program, never through a shell.
    {
        // The new process restores the current position (then moves itself).
        TRegistry registry;
        const QRect g = geometry();
        // FPlacement got its key and owner name in FormShow, so this relies on the window having
        // been shown.
        FPlacement.SavePlacement(registry, TPlacement{g.x(), g.y(), g.width(), g.height()});
        // Written out before the process starts; otherwise the new window could read the position
        // of an earlier save.
        registry.Flush();
    }
    FServices.StartProgram(QString::fromStdString(JoinPath(ExecutableFolder(), "lintrove32")),
                           {QString::fromUtf8(NewWindowMarker)});
}

void TMainForm::EditMenuClick() {
    Commands["CopyMenuItem"]->setEnabled(FHTMLWindow->HasDocument());
    // Another window or a console run may have replaced or undone meanwhile.
    UpdateUndoCommand();
}

void TMainForm::HTMLWinCopyClick() {
    FHTMLWindow->copy();
}
void TMainForm::SelectAllMenuItemClick() {
    FHTMLWindow->selectAll();
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Qt sends a show event again when a hidden or minimised window comes back. The flag keeps the
    // restoring of the position and the start-up step to the first time.
    if (Shown) return;
    Shown = true;
    FormShow();
}

void TMainForm::FormShow() {
    TRegistry registry;
    FPlacement.RegKeyName = SettingsKeyPath(FormPositionsKey);
    FPlacement.OwnerName = objectName().toStdString();
    const QRect now = geometry();
    // Starts as the window's present place, which therefore stands for whatever RestorePlacement
    // cannot read.
    TPlacement bounds{now.x(), now.y(), now.width(), now.height()};
    std::string error;
    const bool complete = FPlacement.RestorePlacement(registry, bounds, error);
    // Each value read is applied, also when a later one is missing, within
    // the screen the stored position lies on (else the window's own).
    QScreen* onScreen = QGuiApplication::screenAt(QPoint(bounds.Left, bounds.Top));
    if (!onScreen) onScreen = screen();
    if (onScreen) {
        // The bounds are the client area's; the frame (as far as it is
        // known yet) must fit too.
        const QRect frame = frameGeometry();
        // With the client area at 100,130 and the frame at 96,100 the left margin is 4 and the top
        // margin 30. Taking the margins off the screen's free area leaves the part in which the
        // client area may lie with its frame still visible.
        const QMargins margins(now.left() - frame.left(), now.top() - frame.top(),
                               frame.right() - now.right(), frame.bottom() - now.bottom());
        const QRect area = onScreen->availableGeometry().marginsRemoved(margins);
        bounds = ClampPlacement(bounds, {area.x(), area.y(), area.width(), area.height()});
    }
    // A stored width or height of zero or less would make an unusable window, so each is at least
    // 1.
    setGeometry(bounds.Left, bounds.Top, std::max(1, bounds.Width), std::max(1, bounds.Height));
    if (!FPrimaryInstance) {
        // A window of New Window lies one caption height lower and to the right.
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // x(), y() and move() all count from the frame's corner, while setGeometry above places
        // the client area. Using the same kind of position on both sides moves the window by
        // exactly one caption height.
        move(x() + caption, y() + caption);
    }
    if (!complete) FServices.ReportError(QString::fromStdString(error));
    // The start-up step runs from the event loop once the window is up.
    FSplashTimer->start();
    FSearchWizardDlg->LoadFilespecChoices(registry);
    FSearchDlg->LoadHistory(registry);
    // The split share is applied once the window has its size.
    SplitTo(FProgramData.HorizontalSplit);
    UpdateCommandStates();
    LoadColumnWidths();
}

bool TMainForm::FormCloseQuery() {
    // Closing waits until the search or the view has been stopped; the
    // status line says why for a while (the search's own status returns).
    const char* refusal = nullptr;
    // A close request can arrive in the middle of a run, through PumpMessage. Closing then would
    // free the records and the engine while the loop that called PumpMessage is still using them.
    if (FProgramData.RunState == RunStateSearching)
        refusal = CloseRefusedSearching;
    else if (FProgramData.RunState == RunStateLoadingView)
        refusal = CloseRefusedLoading;
    else if (FReplaceEngine->Running())
        refusal = CloseRefusedReplacing;
    if (refusal) {
        statusBar()->showMessage(QString::fromLatin1(refusal), CloseRefusalShownMs);
        return false;
    }
    // Asked after the refusals, so the user is not made to confirm a close that would then be
    // turned down.
    if (!FProgramData.ExitConfirm) return true;
    return FServices.AskYesNo("Confirm", "Are you sure you want to exit Lintrove?");
}

// Called only when FormCloseQuery has agreed, so no search, loading view or replace is using the
// records that are freed at the end. The settings are written first and flushed together.
void TMainForm::FormClose() {
    TRegistry registry;
    const QRect g = geometry();
    FPlacement.SavePlacement(registry, TPlacement{g.x(), g.y(), g.width(), g.height()});
    // The parameters in use are the next start's defaults, whatever file
    // was opened or saved meanwhile.
    FDataINI.FileName = DefaultParFileName();
    FSearchData.SaveToProfile(FDataINI);
    FSearchWizardDlg->SaveFilespecChoices(registry);
    FSearchDlg->SaveHistory(registry);
    FProgramData.WriteSettings(registry);
    FReplaceData.WriteSettings(registry);
    SaveColumnWidths(registry);
    registry.Flush();
    // The rows point at records of the list: rows go first.
    FFileListBox->Model()->Clear();
    // Cleared before ClearAll frees the records, so a state update that comes later finds null and
    // not a stale pointer.
    FProgramData.SelectedItem = nullptr;
    FProgramData.ViewedFile = nullptr;
    FFileList.ClearAll();
    FHTMLWin->SaveSettings();
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Without ignore() Qt would go on to close the window, as a close event starts out accepted.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

bool TMainForm::event(QEvent* e) {
    // The long hint of the control under the mouse goes into the status line.
    if (e->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
        // Qt sends an empty tip when the mouse leaves a control. It is passed over, so the last
        // hint stays until something else sets the line.
        if (!tip.isEmpty()) SetStatusText(tip);
        // Handled here in either case: QMainWindow would show the tip as a temporary status bar
        // message, and that hides the panels added with addWidget.
        return true;
    }
    return QMainWindow::event(e);
}

// ---- Pop-up menus ---------------------------------------------------------

void TMainForm::BuildPopupMenus() {
    // Every item made here goes into PopupItems under its name, where the two routines that
    // prepare the menus look it up, and its command runs under Guard. The command is copied into
    // the connection, so a temporary lambda may be passed. An empty command gives an item that
    // does nothing.
    auto add = [this](QMenu* menu, const char* name, const QString& caption,
                      const std::function<void()>& command) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        PopupItems.insert(name, item);
        if (command) connect(item, &QAction::triggered, this, [this, command] { Guard(command); });
        return item;
    };

    FPopupMenu = new QMenu(this);
    FPopupMenu->setObjectName("PopupMenu");
    QMenu* view = FPopupMenu->addMenu("View");
    view->menuAction()->setObjectName("PopupView");
    PopupItems.insert("PopupView", view->menuAction());
    // An action group is exclusive by default: ticking one style unticks the others, so
    // PopupMenuPopup needs to tick only the one in use.
    auto* styles = new QActionGroup(view);
    const char* styleNames[] = {"PopupLargeIcons", "PopupSmallIcons", "PopupList", "PopupDetails"};
    const char* styleCaptions[] = {"Large Icons", "Small Icons", "List", "Details"};
    // The loop index is the style number that goes to SetViewStyle and comes back from ViewStyle.
    // The list of names in PopupMenuPopup has to keep this same order.
    for (int style = 0; style < 4; ++style) {
        QAction* item = add(view, styleNames[style], styleCaptions[style],
                            [this, style] { PopupChangeViewClick(style); });
        item->setCheckable(true);
        styles->addAction(item);
    }
    PopupItems.insert("PopupViewSeparator0", FPopupMenu->addSeparator());
    add(FPopupMenu, "PopupSearchAgain", "Search these files...", [this] { SearchAgainClick(); });
    add(FPopupMenu, "PopupReplace", "Replace...", [this] { ReplaceClick(); });
    QAction* separator = FPopupMenu->addSeparator();
    separator->setObjectName("PopupViewSeparator");
    PopupItems.insert("PopupViewSeparator", separator);
    // The captions of the file commands are only a start. PopupMenuPopup puts the selected file's
    // name into them and hides those that do not apply.
    add(FPopupMenu, "PopupViewMatches", "Show Matches", [this] { ViewMatchesClick(); });
    add(FPopupMenu, "PopupViewFile", "Show Whole File", [this] { ViewFileClick(); });
    separator = FPopupMenu->addSeparator();
    separator->setObjectName("PopupEditSeparator");
    PopupItems.insert("PopupEditSeparator", separator);
    add(FPopupMenu, "PopupExtract", "Extract...", [this] { PopupExtractClick(); });
    add(FPopupMenu, "PopupEdit", "Edit ", [this] { PopupEditClick(); });

    FHTMLPopupMenu = new QMenu(this);
    FHTMLPopupMenu->setObjectName("HTMLPopupMenu");
    add(FHTMLPopupMenu, "HTMLSelectAll", "Select All", [this] { SelectAllMenuItemClick(); });
    add(FHTMLPopupMenu, "HTMLWinCopy", "Copy", [this] { HTMLWinCopyClick(); });
    FHTMLPopupMenu->addSeparator();
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    add(FHTMLPopupMenu, "HTMLTitle", "Show Title && Menu", [this] {
        HTMLTitleClick();
    })->setCheckable(true);
    FHTMLPopupMenu->addSeparator();
    add(FHTMLPopupMenu, "OpenInBrowser", "Open In Browser", [this] { OpenInBrowserClick(); });
}

QAction* TMainForm::PopupItem(const QString& objectName) const {
    return PopupItems.value(objectName, nullptr);
}

// ---- Host services --------------------------------------------------------

void TMainForm::SetBusyCursor(bool busy) {
    // Calls may be nested: busy, busy, idle, idle sets the cursor at the first call and takes it
    // off at the last. An idle call too many is ignored, so the count cannot fall below zero and
    // no cursor that someone else has set is removed.
    if (busy) {
        if (BusyDepth++ == 0) QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (BusyDepth > 0 && --BusyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

// A range of 0 to 0 is set as 0 to 1, which at position 0 shows nothing.
void TMainForm::SetProgressRange(int minimum, int maximum) {
    // Qt draws a range without room (maximum equal to minimum) as an endless
    // busy animation that also keeps the window painting; such a range is
    // an empty bar.
    FProgressBar->setRange(minimum, std::max(minimum + 1, maximum));
}

void TMainForm::PumpMessage() {
    // Letting events through costs far more than a line of a file: at most
    // every PumpIntervalMs. The loops still test their stop flags every step.
    const int64_t now = CoarseMilliseconds();
    // The usual way out: most of the calls from a loop end here at the price of one clock reading.
    // Since events are handled below, any handler may run inside the caller's loop, and so the
    // commands test the run state themselves and do not rely on their controls being disabled.
    if (now < NextPumpMs) return;
    // What the run set since the last paint reaches the screen at most
    // every StatusIntervalMs, with the rows listed meanwhile.
    if (now >= NextFlushMs) FlushStatus();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The clock is read again because handling the events may have taken long. Counted from the
    // time above, the next call could already be due, and the loop would get little work done in
    // between.
    NextPumpMs = CoarseMilliseconds() + FPumpIntervalMs;
    if (FServices.OnPump) FServices.OnPump();
}

void TMainForm::ShowTrayNotice(const QString& tip) {
    // Kept even where the desktop has no tray, so the text of the notice is known whether or not
    // an icon can show it.
    FTaskIconTip = tip;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The icon is made at the first notice and then reused; changeEvent only hides it when the
    // window comes back.
    if (!FTaskIcon) {
        FTaskIcon = new QSystemTrayIcon(windowIcon(), this);
        FTaskIcon->setObjectName("TaskIcon");
    }
    FTaskIcon->setToolTip(tip);
    FTaskIcon->show();
}

void TMainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // "Hidden" is minimised; the tray notice goes when the window is back.
    FWindowHidden = isMinimized();
    if (!FWindowHidden) {
        FTaskIconTip.clear();
        if (FTaskIcon) FTaskIcon->hide();
    }
}

// ---- Start-up and search commands ----------------------------------------

void TMainForm::SplashTimerTimer() {
    FSplashTimer->stop();
    // In-place rewrites that a killed replace left half done come first.
    QStringList recovered;
    // Done in every window, before the return for those of New Window and before any search, so
    // that no search reads a file that is still half rewritten.
    for (const std::string& line : RecoverInterruptedReplaces())
        recovered << QString::fromStdString(line);
    if (!recovered.isEmpty())
        FServices.Message(QString::fromUtf8(ProductName), "Interrupted replace",
                          recovered.join("\n\n"));
    if (!FPrimaryInstance) return; // a New Window opens idle
    // A window that has just started has no listed files to search again, whatever the loaded
    // parameters say.
    FSearchData.SearchFilesInList = false;
    std::string parFile;
    // Fills FSearchData or parFile from the arguments. The code it returns alone decides below
    // whether a dialog opens or a search starts at once.
    const int code = FSearchData.ParseCommandLine(FCommandLine, parFile, CurrentDirectory());
    switch (code) {
    case TSearchData::StartIdle:
        // A beginner gets the wizard at every plain start. An expert gets the search dialog only
        // when the preference asks for it, and otherwise an idle window.
        if (!FProgramData.ExpertMode) {
            if (FServices.ExecDialog(*FSearchWizardDlg) == QDialog::Accepted) RunSearch();
        } else if (FProgramData.ShowDlgOnStart) {
            if (FServices.ExecDialog(*FSearchDlg) == QDialog::Accepted) RunSearch();
        }
        break;
    case TSearchData::StartParFile:
        // Without a name nothing is loaded and no search starts: the window stays idle.
        if (parFile.empty()) break;
        FDataINI.FileName = parFile;
        FSearchData.LoadFromProfile(FDataINI);
        RunSearch();
        break;
    case TSearchData::StartFolderDialog:
        // The full dialog in both modes, unlike the plain start above.
        if (FServices.ExecDialog(*FSearchDlg) == QDialog::Accepted) RunSearch();
        break;
    case TSearchData::StartSearch:
        RunSearch();
        break;
    default:
        break;
    }
}

void TMainForm::RunSearch() {
    // A search would free the records a replace run walks.
    if (FProgramData.RunState != RunStateIdle || FSearchRun->Running() || FReplaceEngine->Running())
        return;
    // Replace is gated by the run that made the list, not by later edits,
    // and replaces what that run searched for.
    FLastRunSearch = FSearchData;
    FLastRunInverted = FSearchData.Invert;
    FView->ForgetMatch();
    // The preferences as they are now: a change made since the last run
    // applies to this one.
    FEngine->Threads = FProgramData.SearchThreads;
    FEngine->RecordMemoryLimit = FProgramData.RecordMemoryLimitBytes();
    FZipSearch->ExtractLimit = FProgramData.ZipExtractLimit;
    FSearchRun->RunSearch();
}

bool TMainForm::RunSearchDialog() {
    // The casts give both branches the common type the conditional operator needs. Both dialogs
    // were made on FSearchData, so after a true result the caller can start the search without
    // fetching anything from them.
    QDialog& dialog = FProgramData.ExpertMode ? static_cast<QDialog&>(*FSearchDlg)
                                              : static_cast<QDialog&>(*FSearchWizardDlg);
    return FServices.ExecDialog(dialog) == QDialog::Accepted;
}

void TMainForm::StartClick() {
    // Starts with the parameters as they stand, without a dialog. The flag is cleared because
    // SearchAgainClick leaves it set, also when its dialog was cancelled.
    FSearchData.SearchFilesInList = false;
    RunSearch();
}

void TMainForm::NewSearchClick() {
    FSearchData.SearchFilesInList = false;
    if (RunSearchDialog()) RunSearch();
}

void TMainForm::SearchAgainClick() {
    FSearchData.SearchFilesInList = true;
    if (RunSearchDialog()) RunSearch();
}

void TMainForm::OpenSearchClick() {
    const QString file = FServices.ChooseOpenFile("Open", "Search parameters (*.par *.PAR)");
    if (file.isEmpty()) return;
    // Loads the parameters and stops there; the search begins only with Start or a dialog.
    // FDataINI goes on naming the opened file until something else sets it, which is why FormClose
    // names the default file again before it saves.
    FDataINI.FileName = file.toStdString();
    FSearchData.LoadFromProfile(FDataINI);
}

void TMainForm::PreferencesMenuItemClick() {
    FServices.ExecDialog(*FPreferencesDlg);
}

void TMainForm::HelpContentsClick() {
    // An empty topic makes the help window open its default page.
    ShowHelp(QString());
}

void TMainForm::ShowHelp(const QString& topic) {
    FHelpWindow->HelpFolder = QString::fromStdString(FProgramData.HelpFile);
    FHelpWindow->ShowTopic(topic);
}

// ---- Results list ---------------------------------------------------------

void TMainForm::ClearResults() {
    // The records are about to go: nothing may point at them.
    FFileListBox->Model()->Clear();
    // Code such as RunEditor and CurrentState follows these pointers after a mere null test, so
    // they may not be left pointing at freed records.
    FProgramData.SelectedItem = nullptr;
    FProgramData.ViewedFile = nullptr;
    FView->ForgetMatch();
}

void TMainForm::AddFileRow(TFileData* record) {
    if (!record) return;
    // The model keeps the pointer and the record stays with its list, so the row must be cleared
    // before the record is freed, as ClearResults does. During a search the new rows reach the
    // screen with FlushStatus.
    record->SetShellInfo(FShell);
    FFileListBox->Model()->AddRow(record);
}

int TMainForm::SelectedPos() const {
    return FFileListBox->Model()->RowOf(FProgramData.SelectedItem);
}

void TMainForm::FindSelectedFile() {
    // The pop-up, launch, edit and extract handlers act on SelectedItem, so they first bring it in
    // line with the row marked in the list. They test it for null afterwards, as there may be no
    // such row.
    FProgramData.SelectedItem = FFileListBox->Model()->Record(FFileListBox->SelectedRow());
    UpdateCommandStates();
}

void TMainForm::SortFileList(int key) {
    // The same key twice running turns the order round; another key starts in normal order again.
    // Clicks on name, name, size thus give normal, reversed, normal.
    if (key == FLastSortKey)
        FSortReversed = !FSortReversed;
    else
        FSortReversed = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rows still waiting are taken in first, so that none of them is left over to be added after
    // the reset.
    FFileListBox->Model()->Flush();
    // The records themselves change places in FFileList, and the model is then rebuilt from it.
    // Later passes over the list, such as a replace, therefore meet the files in the order shown.
    SortFileRecords(FFileList, key, FSortReversed);
    FFileListBox->Model()->Reset(FFileList);
    FFileListBox->ShowSortIndicator(key, FSortReversed);
    QApplication::restoreOverrideCursor();
    UpdateCommandStates();
    FLastSortKey = key;
}

void TMainForm::FileListBoxColumnClick(int column) {
    if (FProgramData.RunState != RunStateIdle) return;
    // Remembered as a record and not as a row number, since sorting moves it: the row is looked up
    // again afterwards, and the same file stays selected.
    TFileData* selected = FProgramData.SelectedItem;
    const QStringList captions = ResultsColumnCaptions();
    if (column < 0 || column >= captions.size()) return;
    // The key is found through the caption, not the column number, so it goes along with a column
    // that is moved. SortNone means that this column cannot be sorted by.
    const int key = SortKeyForCaption(captions[column]);
    if (key == SortNone) return;
    SortFileList(key);
    if (selected) {
        FFileListBox->SelectRow(FFileListBox->Model()->RowOf(selected));
        // Set once more, since the reset and the new selection may have changed it on the way.
        FProgramData.SelectedItem = selected;
        UpdateCommandStates();
    }
}

void TMainForm::FileListBoxClick() {
    FView->RowClicked();
}

void TMainForm::FileListBoxKeyUp(int key) {
    // A key released while a view is loading reaches this handler from within the loading loop;
    // acting on it would begin another view inside the first.
    if (FProgramData.RunState == RunStateLoadingView) return;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The list has moved its mark when the key went down, so at the release the view can work
        // from the new row.
        FView->RowMoved();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Also during a search: the editor is a process of its own.
        PopupEditClick();
        return;
    default:
        return;
    }
}

void TMainForm::FileListBoxContextMenu(const QPoint& globalPos) {
    if (FProgramData.RunState != RunStateIdle || !FListPopupEnabled) return;
    PopupMenuPopup();
    FPopupMenu->popup(globalPos);
}

void TMainForm::PopupMenuPopup() {
    // The items depend on the row the menu was opened on, so the selection is read first. With no
    // file selected the file commands and their separators disappear, and only the commands for
    // the whole list remain.
    FindSelectedFile();
    const bool listed = FFileListBox->Model()->Count() > 0;
    PopupItems["PopupSearchAgain"]->setEnabled(listed);
    // Replacing the lines of an inverted run would replace non-matches.
    PopupItems["PopupReplace"]->setEnabled(listed && !FLastRunInverted);
    const TFileData* file = FProgramData.SelectedItem;
    const QString name = file ? QString::fromStdString(file->FileName) : QString();
    PopupItems["PopupViewSeparator"]->setVisible(file);
    PopupItems["PopupViewMatches"]->setVisible(file);
    PopupItems["PopupViewFile"]->setVisible(file);
    PopupItems["PopupEditSeparator"]->setVisible(file);
    // A ZIP member can be extracted but not edited in place, and a plain file the other way round,
    // so one of the two items shows for a selected file and never both.
    PopupItems["PopupExtract"]->setVisible(file && file->InZip);
    PopupItems["PopupEdit"]->setVisible(file && !file->InZip);
    if (file) {
        PopupItems["PopupViewMatches"]->setText("View matches in " + name);
        PopupItems["PopupViewFile"]->setText("View " + name);
        PopupItems["PopupExtract"]->setText("Extract " + name + " from ZIP...");
        PopupItems["PopupEdit"]->setText("Edit " + name);
    }
    const char* styleNames[] = {"PopupLargeIcons", "PopupSmallIcons", "PopupList", "PopupDetails"};
    PopupItems[styleNames[FFileListBox->ViewStyle()]]->setChecked(true);
}

void TMainForm::PopupChangeViewClick(int style) {
    FFileListBox->SetViewStyle(style);
    // The new style may be shown by another view widget, so the selected record is marked again in
    // the one now in use.
    if (FProgramData.SelectedItem)
        FFileListBox->SelectRow(FFileListBox->Model()->RowOf(FProgramData.SelectedItem));
}

void TMainForm::LoadColumnWidths() {
    TRegistry registry;
    std::vector<TColumnWidth> columns;
    const QStringList captions = ResultsColumnCaptions();
    // Stops before ColumnDateTime, here and in SaveColumnWidths: the width of that column is
    // neither stored nor restored.
    for (int c = 0; c < ColumnDateTime; ++c)
        columns.push_back({captions[c].toStdString(), FFileListBox->ColumnWidth(c)});
    // The columns go in with their present widths. A width that comes back as zero or less is not
    // applied below, so a bad entry cannot make a column disappear.
    ReadColumnWidths(registry, columns);
    for (int c = 0; c < ColumnDateTime; ++c)
        if (columns[static_cast<std::size_t>(c)].Width > 0)
            FFileListBox->SetColumnWidth(c, columns[static_cast<std::size_t>(c)].Width);
}

void TMainForm::SaveColumnWidths(TRegistry& registry) {
    // By caption, so a column moved elsewhere keeps its width.
    std::vector<TColumnWidth> columns;
    const QStringList captions = ResultsColumnCaptions();
    for (int c = 0; c < ColumnDateTime; ++c)
        columns.push_back({captions[c].toStdString(), FFileListBox->ColumnWidth(c)});
    WriteColumnWidths(registry, columns);
}

void TMainForm::FocusList() {
    FFileListBox->CurrentView()->setFocus();
}

// ---- Views ----------------------------------------------------------------

void TMainForm::OpenDocumentInBrowser() {
    const QString name = QString::fromStdString(FHTMLWin->DocumentFileName());
    // Without a document there is nothing to open, and the command does nothing.
    if (name.isEmpty()) return;
    if (!FServices.OpenUrl(QUrl::fromLocalFile(name)))
        FServices.Message(QString::fromUtf8(ProductName), "Execution Error",
                          "There is no application associated with the given filename extension.");
}

void TMainForm::ShowFile(int kind) {
    // This and the view commands after it only hand over to FView, which holds the view mode and
    // the current match. A change to how viewing works belongs there, so that buttons, menu items
    // and pop-up items keep acting alike.
    FView->ShowFile(kind);
}
void TMainForm::ShowAllMatches() {
    FView->ShowAllMatches();
}
void TMainForm::GotoMatch() {
    FView->GotoMatch();
}
void TMainForm::ViewAllClick() {
    FView->ViewAll();
}
void TMainForm::MatchesOnlyClick() {
    FView->MatchesOnly();
}
void TMainForm::WholeFileClick() {
    FView->WholeFile();
}
void TMainForm::ViewMatchesClick() {
    FView->ViewMatches();
}
void TMainForm::ViewFileClick() {
    FView->ViewFile();
}
void TMainForm::NextFileClick() {
    FView->NextFile();
}
void TMainForm::PreviousFileClick() {
    FView->PreviousFile();
}
void TMainForm::NextMatchButton_Click() {
    FView->NextMatch();
}
void TMainForm::PreviousMatchButton_Click() {
    FView->PreviousMatch();
}

void TMainForm::HTMLWindowHotSpotClick(const QString& target) {
    // The links at the head of the document are commands for the program and not addresses: some
    // flip a setting of the renderer, one sets the match window and one opens the editor. The
    // setting is changed first and the document then rendered again from it. A target that fits
    // none of them is ignored.
    const std::string t = target.toStdString();
    // Pairs each link with the member of THTMLWin it flips, so another switch needs one more row
    // here and its link in the document.
    struct {
        std::string_view Link;
        bool THTMLWin::*Setting;
    } const toggles[] = {{LinkTogglePlain, &THTMLWin::Fancy},
                         {LinkToggleFilenames, &THTMLWin::Filenames},
                         {LinkToggleFileContents, &THTMLWin::ShowFileContents},
                         {LinkToggleLineNumbers, &THTMLWin::LineNumbers},
                         {LinkToggleWordWrap, &THTMLWin::WordWrap},
                         {LinkToggleFixedFont, &THTMLWin::FixedFont},
                         {LinkToggleMatchesOnly, &THTMLWin::ShowMatchesOnly}};
    bool handled = false;
    for (const auto& toggle : toggles) {
        if (t == toggle.Link) {
            FHTMLWin.get()->*toggle.Setting = !(FHTMLWin.get()->*toggle.Setting);
            handled = true;
            break;
        }
    }
    if (!handled && t.rfind(LinkSetMatchWindow, 0) == 0) {
        // The number is the single character after the first three. A '5' there gives 5; a letter,
        // or a target that ends earlier, gives 0.
        const char digit = t.size() > 3 ? t[3] : '\0';
        FProgramData.MatchWindow = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        handled = true;
    }
    if (!handled && t.rfind("openfile", 0) == 0) {
        // The editor at the match; the document is not rendered again.
        if (const auto link = DecodeOpenFileLink(t))
            RunEditor(link->Path, link->Line, link->Column);
        // Leaves without rendering, also when the link could not be decoded, in which case no
        // editor starts either.
        return;
    }
    if (handled) FView->RenderAgain();
}

void TMainForm::HTMLPopupMenuPopup() {
    // Worked out each time the menu opens, as a changed text selection does not call
    // UpdateCommandStates.
    PopupItems["HTMLWinCopy"]->setEnabled(FHTMLWindow->SelectionLength() != 0);
    PopupItems["HTMLSelectAll"]->setEnabled(FHTMLWindow->HasDocument());
    PopupItems["HTMLTitle"]->setChecked(FHTMLWin->Title);
}

void TMainForm::HTMLTitleClick() {
    FHTMLWin->Title = !FHTMLWin->Title;
    FView->RenderAgain();
}

void TMainForm::OpenInBrowserClick() {
    OpenDocumentInBrowser();
}

// ---- Replace ---------------------------------------------------------------

void TMainForm::ReplaceClick() {
    // The same gate as the commands' states: a replace works on the records
    // of a finished, not inverted run.
    if (FProgramData.RunState != RunStateIdle || FFileListBox->Model()->Count() == 0 ||
        FLastRunInverted || FReplaceEngine->Running())
        return;
    QDialog& dialog = FProgramData.ExpertMode ? static_cast<QDialog&>(*FReplaceDlg)
                                              : static_cast<QDialog&>(*FReplaceWizardDlg);
    // The comparison below uses the code of TReplaceDlg for either dialog. Should the two codes
    // ever differ, the build stops here, where otherwise a preview asked for in the wizard would
    // be missed.
    static_assert(TReplaceDlg::PreviewResult == TReplaceWizardDlg::PreviewResult);
    const int result = FServices.ExecDialog(dialog);
    if (result == TReplaceDlg::PreviewResult) {
        // The same run over the same records, changing nothing.
        FReplaceEngine->Preview(FFileList, FProgramData.SelectedItem);
    } else if (result == QDialog::Accepted) {
        FReplaceEngine->KeepUndo = true;
        FReplaceEngine->SearchText = FLastRunSearch.SearchString;
        FReplaceEngine->Run(FFileList, FProgramData.SelectedItem);
        // The run may have left something to undo, and the Edit command should offer it without
        // waiting for the menu to be opened.
        UpdateUndoCommand();
    } else {
        // Cancelled: nothing was produced, so the question about a document too large to load is
        // left out as well.
        return;
    }
    FView->OfferBrowserIfTooLarge(TooLargeLoadQuestion);
}

void TMainForm::UpdateUndoCommand() {
    // The engine pointer is tested before it is followed, as it is null until MakeCore has run and
    // again once the destructor has released it. HasUndoRun is asked last, only when this window
    // is free to undo.
    if (QAction* undo = Commands.value("UndoReplaceMenuItem"))
        undo->setEnabled(FProgramData.RunState == RunStateIdle && FReplaceEngine &&
                         !FReplaceEngine->Running() && HasUndoRun());
}

void TMainForm::UndoReplaceClick() {
    // Asked again at the click, because another window may have undone the same replace since the
    // command was last enabled.
    if (FProgramData.RunState != RunStateIdle || FReplaceEngine->Running() || !HasUndoRun()) return;
    UndoLastReplace(*FReplaceHost);
    UpdateCommandStates();
}

// ---- Save and print ----------------------------------------------------------

std::vector<TRowTexts> TMainForm::ListedRowTexts() const {
    // The rows as the list shows them, top to bottom.
    const TResultsModel* model = FFileListBox->Model();
    const int n = model->Count();
    std::vector<TRowTexts> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(RowTexts(*model->Record(i)));
    return rows;
}

void TMainForm::SaveSearchClick() {
    QStringList filters;
    // The filters keep the order of SaveFileTypes, so the index the dialog returns also picks the
    // right extension.
    for (const TSaveFileType& type : SaveFileTypes)
        filters << QString::fromLatin1(type.Filter);
    int index = 0;
    const QString chosen = FServices.ChooseSaveFile(filters, index);
    if (chosen.isEmpty()) return;
    // A name typed without an extension gets that of the chosen type. From here on the name
    // decides what is written, not the filter.
    const std::string name = WithDefaultExtension(ToBytes(chosen), index);
    const QString title = QString::fromLatin1(SaveFailedTitle);
    switch (SaveKindOf(name)) {
    case TSaveKind::Parameters: {
        // One write of the whole file, so a failure is seen and reported.
        FDataINI.FileName = name;
        FDataINI.BeginUpdate();
        // Between BeginUpdate and EndUpdate the values are only collected, so the result of
        // EndUpdate is the one that tells whether the file was written.
        FSearchData.SaveToProfile(FDataINI);
        if (!FDataINI.EndUpdate())
            FServices.Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    }
    case TSaveKind::FileList:
        if (!SaveCsv(name, ListedRowTexts()))
            FServices.Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    case TSaveKind::Html:
        if (!FHTMLWin->SaveCopy(name))
            FServices.Alert(title, QString::fromLatin1(SaveFailedText), true);
        break;
    case TSaveKind::PlainText:
        if (!SavePlainText(name, ToBytes(FHTMLWindow->toPlainText())))
            FServices.Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    case TSaveKind::Nothing:
        break;
    }
}

void TMainForm::PrintClick() {
    // Set at every opening, because the dialog is made once and the document may have come or gone
    // since the last print.
    FPrintDlg->SetViewAvailable(FHTMLWindow->HasDocument());
    if (FServices.ExecDialog(*FPrintDlg) != QDialog::Accepted) return;
    const bool view = FPrintDlg->ViewWindowChosen();
    // A printer of this job's own: one left active by a failed job would
    // refuse this one.
    QPrinter job;
    CopyPrinterSettings(*FPrinter, job);
    job.setDocName(QString::fromLatin1(PrintedListTitle));
    // The destination is asked for only when the settings name none. Cancelling that question ends
    // the job quietly, with no error shown.
    if (!HasPrintDestination(job) && !ChoosePrintDestination(job, view)) return;
    bool done = false;
    if (view) {
        // The viewer reports nothing: the printer's state tells.
        FHTMLWindow->print(&job);
        done = PrintJobDone(job);
    } else {
        done = PrintTextLines(job, PrintedListLines(ToBytes(DetailsText(0)), ListedRowTexts()));
    }
    if (!done) FServices.Alert("Error", PrintErrorMessage(job), false);
}

bool TMainForm::ChoosePrintDestination(QPrinter& job, bool view) {
    // Only printing to a file needs a proposed name; it is made in the folder used last and from a
    // stem that tells the view from the list.
    if (job.outputFormat() == QPrinter::PdfFormat)
        job.setOutputFileName(
            ProposedPrintFile(FPrintFolder, view ? PrintedViewFileStem : PrintedListFileStem));
    QPrintDialog dialog(&job, this);
    dialog.setObjectName("PrintDestinationDlg");
    SetUpPrintDialog(dialog, tr("Print"));
    // Cancelled before anything is copied back, so the window's printer keeps its settings.
    if (FServices.ExecDialog(dialog) != QDialog::Accepted) return false;
    // The printer and its settings stay the window's, as Print Setup's
    // would; a file is this job's only, so the next Print asks for its own
    // instead of writing over this one.
    CopyPrinterSettings(job, *FPrinter);
    if (job.outputFormat() == QPrinter::PdfFormat) {
        // Remembered for the next proposal: after printing to "/tmp/out/a.pdf" it is "/tmp/out".
        FPrintFolder = QFileInfo(job.outputFileName()).absolutePath();
        FPrinter->setOutputFileName(QString());
        // Has to follow the line above: emptying the file name makes QPrinter fall back to its
        // native format, and this sets the choice of PDF again.
        FPrinter->setOutputFormat(QPrinter::PdfFormat);
    }
    return true;
}

void TMainForm::PrintSetupClick() {
    // Printing to a file not named yet, the dialog proposes one after this.
    FPrinter->setDocName(QString::fromLatin1(PrintedListTitle));
    FServices.SetUpPrinter(*FPrinter);
}

// ---- Open, edit, extract ---------------------------------------------------

bool TMainForm::SelectedFileOnDisk(std::string& path) {
    // On true, path is a file that can be opened: the listed file itself, or the copy just
    // extracted from its archive. On false it must not be used, and where an extraction did not
    // take place the user has already been told.
    const TFileData* file = FProgramData.SelectedItem;
    if (!file) return false;
    if (!file->InZip) {
        path = file->FullPath;
        return true;
    }
    if (ChooseFolderAndExtract(this, *file, path, FServices.UnzipFolderChooser,
                               FServices.ReplaceExistingQuestion))
        return true;
    FServices.Alert(QString::fromLatin1(NotExtractedTitle), QString::fromLatin1(NotExtractedText),
                    false);
    return false;
}

void TMainForm::PopupLaunchClick() {
    FindSelectedFile();
    std::string path;
    if (!FProgramData.SelectedItem || !SelectedFileOnDisk(path)) return;
    const int result = FServices.OpenWithProgram(path);
    // Results up to 32 are error codes, after the convention of ShellExecute: 31 is reported, 33
    // counts as started.
    if (result <= 32)
        FServices.Message(QString::fromUtf8(ProductName), QString::fromLatin1(ExecutionErrorTitle),
                          FromBytes(ShellErrorText(result)));
}

void TMainForm::PopupEditClick() {
    // A running search does not stop it; a loading view does.
    if (FProgramData.RunState == RunStateLoadingView) return;
    FindSelectedFile();
    std::string path;
    if (!FProgramData.SelectedItem || !SelectedFileOnDisk(path)) return;
    RunEditor(path, 0, 0);
}

void TMainForm::PopupExtractClick() {
    FindSelectedFile();
    const TFileData* file = FProgramData.SelectedItem;
    // The menu shows Extract for ZIP members only; the test guards against a selection that has
    // changed since it opened.
    if (!file || !file->InZip) return;
    std::string path;
    if (!ChooseFolderAndExtract(this, *file, path, FServices.UnzipFolderChooser,
                                FServices.ReplaceExistingQuestion))
        FServices.Alert(QString::fromLatin1(NotExtractedTitle),
                        QString::fromLatin1(NotExtractedText), false);
}

void TMainForm::RunEditor(const std::string& path, int64_t line, int64_t column) {
    const TFileData* file = FProgramData.SelectedItem;
    // Decides whether the first match may be read: Matches[0] exists only when the count is above
    // zero. Otherwise zeros stand in for its line and column.
    const bool matched = file && file->Matches.Count() > 0;
    const TEditorPosition pos =
        EditorPosition(line, column, matched ? file->Matches[0].LineNumber : 0,
                       matched ? file->Matches[0].StartPos : 0);
    // The record the position belongs to: the selected file's first match,
    // or the listed file a link names. A text file's numbering counts the
    // pieces of long lines; the editor gets the file's own line.
    const TFileData* owner = line == 0 ? file : nullptr;
    // Runs only while no owner is known. A link names its file by path and need not mean the
    // selected one, so the list is walked until the first record with that full path. If none
    // fits, owner stays null and TextReaderLines becomes false.
    for (int i = 0; !owner && i < FFileList.Count(); ++i)
        if (FFileList[i]->FullPath == path) owner = FFileList[i];
    // The search text is that of the run that made the list, so it fits the position even if the
    // parameters have been edited since.
    TEditorRequest request{path, pos.Line, pos.Column, FLastRunSearch.SearchString};
    request.TextReaderLines = owner && owner->FileClass == FileClassText;
    const TEditorStart started =
        RunEditorCommand(FProgramData.EditorCommand, request, FServices.EditorStarter);
    // A start that failed is not reported (the user's template may name
    // anything); a temporary ZIP copy is.
    if (started == TEditorStart::RefusedZipCopy)
        FServices.Message(QString::fromLatin1(ZipCopyInfoCaption),
                          QString::fromLatin1(ZipCopyInfoTitle),
                          QString::fromLatin1(ZipCopyInfoText));
}

} // namespace lintrove
