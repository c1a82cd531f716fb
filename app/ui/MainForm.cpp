// MainForm.cpp - the main window's layout, commands and states.
#include "ui/MainForm.h"

#include "engine/ReplaceEngine.h"
#include "engine/SearchEngine.h"
#include "engine/SearchRun.h"
#include "engine/ZipSearch.h"
#include "output/AllMatches.h"
#include "output/DocumentLinks.h"
#include "output/Export.h"
#include "output/HTMLWin.h"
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

QString ShortHint(const char* hint) {
    return QString::fromUtf8(hint).section('|', 0, 0);
}
QString LongHint(const char* hint) {
    const QString h = QString::fromUtf8(hint);
    return h.contains('|') ? h.section('|', 1) : h;
}

} // namespace

TMainForm::TMainForm(bool primaryInstance, QWidget* parent)
    : QMainWindow(parent), PrimaryInstance(primaryInstance) {
    setObjectName("MainForm");
    AskYesNo = [this](const QString& caption, const QString& text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    ReportError = [this](const QString& text) {
        QMessageBox::critical(this, QString::fromUtf8(ProductName) + " ", text);
    };
    Message = [this](const QString& caption, const QString& title, const QString& text) {
        ShowInfo(*InfoDlg, caption, title, text);
    };
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };
    OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    StartProgram = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    ChooseOpenFile = [this](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    ChooseSaveFile = [this](const QStringList& filters, int& filterIndex) {
        QFileDialog dialog(this, "Save As");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        // The dialog adds the chosen type's extension to a bare name itself,
        // so its overwrite question is asked about the file really written.
        auto suffixOf = [](int i) {
            return QString::fromLatin1(SaveFileTypes[std::clamp(i, 0, 3)].Extension).mid(1);
        };
        dialog.selectNameFilter(filters.value(filterIndex));
        dialog.setDefaultSuffix(suffixOf(filterIndex));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, suffixOf](const QString& filter) {
                             dialog.setDefaultSuffix(suffixOf(int(filters.indexOf(filter))));
                         });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
        return dialog.selectedFiles().first();
    };
    Alert = [this](const QString& title, const QString& text, bool withCancel) {
        QMessageBox box(QMessageBox::NoIcon, title, text,
                        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, this);
        box.exec();
    };
    ConfirmReplace = [this](const std::string& path, int32_t line, const std::string& now,
                            const std::string& candidate) {
        return ReplaceConfirmDlg->Ask(path, line, now, candidate);
    };
    SetUpPrinter = [this](QPrinter& printer) { return PrinterSetup(this, printer); };
    OpenWithProgram = [](const std::string& path) { return OpenWithAssociatedProgram(path); };
    UnzipFolderChooser = [](QWidget* owner, const QString& initial) {
        return ChooseUnzipFolder(owner, initial);
    };
    ReplaceExistingQuestion = [](QWidget* owner) { return ConfirmReplaceExisting(owner); };
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        if (argument != QLatin1String(NewWindowMarker))
            CommandLine.push_back(argument.toStdString());

    // The settings objects read what they remember; the parameters in use
    // when the last window closed are this window's start.
    Host = std::make_unique<TWindowHost>(*this);
    ReplaceData.ReadSettings();
    ProgramData.ReadSettings();
    // The program's read-only files (style sheet, help, icons): beside the
    // executable in the build tree, <prefix>/share/lintrove when installed.
    ProgramData.ProgramFolder = ProgramFilesFolder();
    ProgramData.HelpFile = JoinPath(ProgramData.ProgramFolder, "help");
    ProgramData.RunState = RunStateIdle;
    ProgramData.SelectedItem = nullptr;
    ProgramData.ViewedFile = nullptr;
    DataINI.FileName = DefaultParFileName();
    SearchData.LoadFromProfile(DataINI);
    setWindowTitle(ApplicationTitle());
    {
        QIcon icon;
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString file = QString::fromStdString(JoinPath(
                ProgramData.ProgramFolder, "icons/lintrove-" + std::to_string(size) + ".png"));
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
        panel->setMinimumWidth(1);
        detailsRow->addWidget(panel, 1); // each panel half of the bar
    }
    toolbarColumn->addWidget(details);
    column->addWidget(panelForToolbar);

    Splitter = new QSplitter(Qt::Vertical, central);
    Splitter->setObjectName("Splitter");
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(true);
    FileListBox = new TFileListBox(Splitter);
    HTMLWindow = new THTMLWindow(Splitter);
    HTMLWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(Splitter, 1);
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
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedSize(150, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    statusBar()->setObjectName("StatusBar");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->addPermanentWidget(StatusPanel1);
    statusBar()->addPermanentWidget(ProgressBar);

    // The renderer over the viewer, then the engine and its run driver.
    HTMLWin = std::make_unique<THTMLWin>(HTMLWindow, Host.get());
    Engine = std::make_unique<TSearchEngine>(SearchData, SearchStats, FileList, *Host);
    // Archives are searched by the window's runs exactly as by the console's:
    // search, search again and the counting pass all go through the engine.
    ZipSearch = std::make_unique<TZipSearch>();
    Engine->SetZipSearcher(ZipSearch.get());
    SearchRun = std::make_unique<TSearchRun>(*Engine);
    ReplaceHost = std::make_unique<TWindowReplaceHost>(*this);
    ReplaceEngine = std::make_unique<TReplaceEngine>(ReplaceData, ProgramData, *ReplaceHost);
    Printer = std::make_unique<QPrinter>();

    // The dialogs, made once; they report through the shared message dialog
    // and open their help pages in the program's help window.
    InfoDlg = new TInfoDlg(this);
    SearchDlg = new TSearchDlg(SearchData, this);
    SearchDlg->SetInfoDlg(InfoDlg);
    SearchDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    SearchWizardDlg = new TSearchWizardDlg(SearchData, this);
    SearchWizardDlg->SetInfoDlg(InfoDlg);
    PreferencesDlg = new TPreferencesDlg(ProgramData, this);
    PreferencesDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    // The replace dialogs show what the run that made the list searched for.
    ReplaceDlg = new TReplaceDlg(ReplaceData, LastRunSearch, ProgramData, this);
    ReplaceDlg->Help = [this](const QString& topic) { ShowHelp(topic); };
    ReplaceWizardDlg = new TReplaceWizardDlg(ReplaceData, LastRunSearch, ProgramData, this);
    ReplaceConfirmDlg = new TReplaceConfirmDlg(this);
    PrintDlg = new TPrintDlg(this);
    HelpWindow = new THelpWindow(this);

    SplashTimer = new QTimer(this);
    SplashTimer->setObjectName("SplashTimer");
    SplashTimer->setSingleShot(true);
    SplashTimer->setInterval(1);
    connect(SplashTimer, &QTimer::timeout, this, [this] { Guard([this] { SplashTimerTimer(); }); });

    BuildMenusAndToolbar(toolbar);
    BuildPopupMenus();
    // Escape stops a running search or a loading view; idle, it does nothing.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName("StopShortcut");
    connect(escape, &QShortcut::activated, this, [this] {
        Guard([this] {
            if (ProgramData.RunState != RunStateIdle) StopClick();
        });
    });

    connect(FileListBox, &TFileListBox::Clicked, this,
            [this] { Guard([this] { FileListBoxClick(); }); });
    connect(FileListBox, &TFileListBox::DoubleClicked, this,
            [this] { Guard([this] { PopupLaunchClick(); }); });
    connect(FileListBox, &TFileListBox::KeyReleased, this,
            [this](int key) { Guard([this, key] { FileListBoxKeyUp(key); }); });
    connect(FileListBox, &TFileListBox::HeaderClicked, this,
            [this](int c) { Guard([this, c] { FileListBoxColumnClick(c); }); });
    connect(FileListBox, &TFileListBox::ContextMenuRequested, this,
            [this](const QPoint& p) { Guard([this, p] { FileListBoxContextMenu(p); }); });
    connect(HTMLWindow, &THTMLWindow::HotSpotClick, this,
            [this](const QString& t) { Guard([this, t] { HTMLWindowHotSpotClick(t); }); });
    connect(HTMLWindow, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        Guard([this, p] {
            HTMLPopupMenuPopup();
            HTMLPopupMenu->popup(HTMLWindow->viewport()->mapToGlobal(p));
        });
    });

    SetStatusText("Ready");
    WholeFileView = false;
    ViewContent = 0;
    ViewMode = 0;
    UpdateCommandStates();
    UpdateViewButtons();
    SplitTo(ProgramData.HorizontalSplit);
    HTMLWin->ClearView();
    UpdateCommandStates();
}

TMainForm::~TMainForm() {
    // The rows point at records the list owns, and the list goes before the
    // widgets: the rows go first. The renderer and the engine go before the
    // widgets they point at.
    FileListBox->Model()->Clear();
    ReplaceEngine.reset();
    SearchRun.reset();
    Engine.reset();
    HTMLWin.reset();
    if (BusyDepth > 0) QApplication::restoreOverrideCursor();
}

void TMainForm::Guard(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ReportError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportError("Unknown error");
    }
}

QString TMainForm::ApplicationTitle() {
    return QString::fromUtf8(ProductName) + " " + QString::fromUtf8(ProductVersion) + " ";
}

QAction* TMainForm::AddCommand(QToolBar* bar, QMenu* menu, const char* buttonName,
                               const char* buttonHint, const char* menuName,
                               const char* menuCaption, const char* menuHint, const char* shortcut,
                               void (TMainForm::*slot)()) {
    QAction* first = nullptr;
    if (bar && buttonName) {
        auto* button = new QAction(ShortHint(buttonHint), this);
        button->setObjectName(buttonName);
        button->setToolTip(ShortHint(buttonHint));
        button->setStatusTip(LongHint(buttonHint));
        bar->addAction(button);
        Commands.insert(buttonName, button);
        if (slot)
            connect(button, &QAction::triggered, this,
                    [this, slot] { Guard([this, slot] { (this->*slot)(); }); });
        first = button;
    }
    if (menu && menuName) {
        auto* item = menu->addAction(QString::fromUtf8(menuCaption));
        item->setObjectName(menuName);
        if (menuHint) item->setStatusTip(QString::fromUtf8(menuHint));
        if (shortcut) item->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
        Commands.insert(menuName, item);
        if (slot)
            connect(item, &QAction::triggered, this,
                    [this, slot] { Guard([this, slot] { (this->*slot)(); }); });
        if (!first) first = item;
    }
    return first;
}

void TMainForm::BuildMenusAndToolbar(QToolBar* bar) {
    QMenu* file = menuBar()->addMenu("&File");
    QMenu* edit = menuBar()->addMenu("&Edit");
    QMenu* search = menuBar()->addMenu("&Search");
    QMenu* view = menuBar()->addMenu("&View");
    QMenu* options = menuBar()->addMenu("&Options");
    QMenu* window = menuBar()->addMenu("&Window");
    QMenu* help = menuBar()->addMenu("&Help");
    connect(edit, &QMenu::aboutToShow, this, &TMainForm::EditMenuClick);

    using F = TMainForm;
    // File
    AddCommand(bar, file, "OpenSearchButton", "Load|Load previously saved search parameters",
               "OpenSearchMenuItem", "&Open...", "Load previously saved search parameters", nullptr,
               &F::OpenSearchClick);
    AddCommand(bar, file, "SaveSearchButton", "Save|Save current search parameters or results",
               "SaveSearchMenuItem", "S&ave As...", "Save current search parameters or results",
               "Ctrl+S", &F::SaveSearchClick);
    file->addSeparator();
    AddCommand(bar, file, "PrintButton", "Print|Print contents of window", "PrintMenuItem",
               "&Print...", "Print contents of current window", nullptr, &F::PrintClick);
    AddCommand(nullptr, file, nullptr, nullptr, "PrintSetupMenuItem", "P&rint Setup...",
               "Display print setup dialog", nullptr, &F::PrintSetupClick);
    file->addSeparator();
    AddCommand(nullptr, file, nullptr, nullptr, "ExitMenuItem", "E&xit", "Exit the program",
               nullptr, &F::ExitClick);
    bar->addSeparator();

    // Edit
    AddCommand(nullptr, edit, nullptr, nullptr, "UndoReplaceMenuItem", "&Undo Last Replace",
               "Give the files of the last replace their original contents back", nullptr,
               &F::UndoReplaceClick);
    edit->addSeparator();
    AddCommand(nullptr, edit, nullptr, nullptr, "CopyMenuItem", "&Copy",
               "Copy selected text to clipboard", "Ctrl+C", &F::HTMLWinCopyClick);
    edit->addSeparator();
    AddCommand(nullptr, edit, nullptr, nullptr, "SelectAllMenuItem", "Select &All",
               "Select all text in results window", nullptr, &F::SelectAllMenuItemClick);

    // Search
    AddCommand(bar, search, "NewSearchButton", "Search|Edit search criteria and start a search",
               "NewSearchMenuItem", "Search...", "Edit search criteria and start a search",
               "Ctrl+F", &F::NewSearchClick);
    AddCommand(bar, nullptr, "ReplaceButton", "Replace|Replace in files found in the last search",
               nullptr, nullptr, nullptr, nullptr, &F::ReplaceClick);
    AddCommand(bar, search, "SearchAgainButton", "Search again|Search files found last time again",
               "SearchFilesinListMenuItem", "&Search Files in List...",
               "Search files found last time again", nullptr, &F::SearchAgainClick);
    search->addSeparator();
    bar->addSeparator();
    AddCommand(bar, search, "StartButton", "Start|Start the search", "StartMenuItem",
               "St&art Search", "Start the search", nullptr, &F::StartClick);
    AddCommand(bar, search, "StopButton", "Stop|Stop the search", "StopMenuItem", "S&top Search",
               "Stop the search", nullptr, &F::StopClick);
    search->addSeparator();
    AddCommand(nullptr, search, nullptr, nullptr, "ReplaceMenuItem", "&Replace...",
               "Replace in files found in the last search", "Ctrl+R", &F::ReplaceClick);
    bar->addSeparator();

    // View
    AddCommand(bar, view, "ViewAllButton", "View search results|View all matches in all files",
               "ViewAllMenuItem", "&All matches", "View all matches in all files", nullptr,
               &F::ViewAllClick);
    AddCommand(bar, view, "MatchesOnlyButton",
               "View matching lines|View matching lines in selected file", "MatchesOnlyMenuItem",
               "&Matches in selected file", "View matches in selected file", nullptr,
               &F::MatchesOnlyClick);
    AddCommand(bar, view, "WholeFileButton", "View whole file|View all of the selected file",
               "WholefileMenuItem", "&Selected file", "View all of the selected file", nullptr,
               &F::WholeFileClick);
    view->addSeparator();
    bar->addSeparator();
    AddCommand(bar, view, "PreviousFileButton", "Previous file|Go to previous file",
               "PreviousFileMenuItem", "&Previous File", nullptr, "Ctrl+P", &F::PreviousFileClick);
    AddCommand(bar, nullptr, "PreviousMatchButton", "Previous match|Go to previous match in file",
               nullptr, nullptr, nullptr, nullptr, &F::PreviousMatchButton_Click);
    AddCommand(bar, nullptr, "NextMatchButton", "Next match|Go to next match in file", nullptr,
               nullptr, nullptr, nullptr, &F::NextMatchButton_Click);
    AddCommand(bar, view, "NextFileButton", "Next file|Go to next file", "NextFileMenuItem",
               "&Next File", nullptr, "Ctrl+N", &F::NextFileClick);
    view->addSeparator();
    AddCommand(nullptr, view, nullptr, nullptr, "PreviousMatchMenuItem", "Pr&evious Match", nullptr,
               "Ctrl+E", &F::PreviousMatchButton_Click);
    AddCommand(nullptr, view, nullptr, nullptr, "NextMatchMenuItem", "Ne&xt Match", nullptr,
               "Ctrl+M", &F::NextMatchButton_Click);
    bar->addSeparator();

    // Options
    AddCommand(nullptr, options, nullptr, nullptr, "PreferencesMenuItem", "&Preferences...",
               "Set program preferences", nullptr, &F::PreferencesMenuItemClick);
    options->addSeparator();
    AddCommand(nullptr, options, nullptr, nullptr, "BeginnerMenuItem", "&Beginner Mode",
               "Set user interface to beginner mode", nullptr, &F::BeginnerClick);
    AddCommand(nullptr, options, nullptr, nullptr, "ExpertMenuItem", "&Expert Mode",
               "Set user interface to expert mode", nullptr, &F::ExpertClick);

    // Window
    AddCommand(bar, nullptr, "HorizontalSplitButton", "Horizontal split|Split window horizontally",
               nullptr, nullptr, nullptr, nullptr, &F::HorizontalSplitClick);
    AddCommand(bar, nullptr, "VerticalSplitButton", "Vertical split|Split window vertically",
               nullptr, nullptr, nullptr, nullptr, &F::VerticalSplitClick);
    bar->addSeparator();
    AddCommand(bar, window, "NewWindowButton", "New window|Open new search window",
               "NewWindowMenuItem", "New", "Open new search window", nullptr, &F::NewWindowClick);
    window->addSeparator();
    AddCommand(nullptr, window, nullptr, nullptr, "HorizontalSplitMenuItem", "&Horizontal Split",
               "Split window horizontally", nullptr, &F::HorizontalSplitClick);
    AddCommand(nullptr, window, nullptr, nullptr, "VerticalSplitMenuItem", "&Vertical Split",
               "Split window vertically", nullptr, &F::VerticalSplitClick);
    bar->addSeparator();

    // Help
    AddCommand(bar, help, "HelpButton", "Help|View help file", "HelpContentsMenuItem",
               "Contents...", "Show help file contents", nullptr, &F::HelpContentsClick);
    help->addSeparator();
    AddCommand(nullptr, help, nullptr, nullptr, "AboutMenuItem", "&About...",
               "Display information about the program", nullptr, &F::AboutClick);

    // The keys users of other search tools reach for, beside the menus' own:
    // F3 and Shift+F3 step through the matches.
    Commands["NextMatchMenuItem"]->setShortcuts({QKeySequence("Ctrl+M"), QKeySequence(Qt::Key_F3)});
    Commands["PreviousMatchMenuItem"]->setShortcuts(
        {QKeySequence("Ctrl+E"), QKeySequence(Qt::SHIFT | Qt::Key_F3)});

    for (const char* name :
         {"HorizontalSplitButton", "VerticalSplitButton", "BeginnerMenuItem", "ExpertMenuItem",
          "HorizontalSplitMenuItem", "VerticalSplitMenuItem", "ViewAllButton", "MatchesOnlyButton",
          "WholeFileButton", "ViewAllMenuItem", "MatchesOnlyMenuItem", "WholefileMenuItem"})
        Commands[name]->setCheckable(true);

    // What the window carries out.
    for (const char* name : {"ExitMenuItem",
                             "SaveSearchButton",
                             "SaveSearchMenuItem",
                             "PrintButton",
                             "PrintMenuItem",
                             "PrintSetupMenuItem",
                             "ReplaceButton",
                             "ReplaceMenuItem",
                             "PopupReplace",
                             "PopupEdit",
                             "PopupExtract",
                             "AboutMenuItem",
                             "StopButton",
                             "StopMenuItem",
                             "CopyMenuItem",
                             "UndoReplaceMenuItem",
                             "SelectAllMenuItem",
                             "BeginnerMenuItem",
                             "ExpertMenuItem",
                             "HorizontalSplitButton",
                             "VerticalSplitButton",
                             "HorizontalSplitMenuItem",
                             "VerticalSplitMenuItem",
                             "NewWindowButton",
                             "NewWindowMenuItem",
                             "OpenSearchButton",
                             "OpenSearchMenuItem",
                             "NewSearchButton",
                             "NewSearchMenuItem",
                             "SearchAgainButton",
                             "SearchFilesinListMenuItem",
                             "StartButton",
                             "StartMenuItem",
                             "PreferencesMenuItem",
                             "ViewAllButton",
                             "MatchesOnlyButton",
                             "WholeFileButton",
                             "ViewAllMenuItem",
                             "MatchesOnlyMenuItem",
                             "WholefileMenuItem",
                             "PreviousFileButton",
                             "PreviousFileMenuItem",
                             "NextFileButton",
                             "NextFileMenuItem",
                             "PreviousMatchButton",
                             "PreviousMatchMenuItem",
                             "NextMatchButton",
                             "NextMatchMenuItem",
                             "HelpButton",
                             "HelpContentsMenuItem"})
        Available[name] = true;

    // The freedesktop icon of each button's command, and the program's own
    // picture where the icon theme has none.
    const struct {
        const char* name;
        const char* themeName;
        TGlyph glyph;
    } icons[] = {{"OpenSearchButton", "document-open", TGlyph::Open},
                 {"SaveSearchButton", "document-save", TGlyph::Save},
                 {"PrintButton", "document-print", TGlyph::Print},
                 {"NewSearchButton", "edit-find", TGlyph::Find},
                 {"ReplaceButton", "edit-find-replace", TGlyph::FindReplace},
                 {"SearchAgainButton", "view-refresh", TGlyph::SearchAgain},
                 {"StartButton", "media-playback-start", TGlyph::Start},
                 {"StopButton", "process-stop", TGlyph::Stop},
                 {"ViewAllButton", "view-list-details", TGlyph::AllMatches},
                 {"MatchesOnlyButton", "view-filter", TGlyph::MatchingLines},
                 {"WholeFileButton", "text-x-generic", TGlyph::WholeFile},
                 {"PreviousFileButton", "go-previous", TGlyph::PreviousFile},
                 {"PreviousMatchButton", "go-up", TGlyph::PreviousMatch},
                 {"NextMatchButton", "go-down", TGlyph::NextMatch},
                 {"NextFileButton", "go-next", TGlyph::NextFile},
                 {"HorizontalSplitButton", "view-split-top-bottom", TGlyph::HorizontalSplit},
                 {"VerticalSplitButton", "view-split-left-right", TGlyph::VerticalSplit},
                 {"NewWindowButton", "window-new", TGlyph::NewWindow},
                 {"HelpButton", "help-contents", TGlyph::Help}};
    for (const auto& i : icons)
        Commands[i.name]->setIcon(ThemeIcon(QString::fromLatin1(i.themeName), i.glyph));
}

QAction* TMainForm::Command(const QString& objectName) const {
    return Commands.value(objectName, nullptr);
}

void TMainForm::SetAvailable(const QString& objectName, bool available) {
    Available[objectName] = available;
    UpdateCommandStates();
}

bool TMainForm::PaintsLater() const {
    return ProgramData.RunState == RunStateSearching;
}

void TMainForm::SetStatusText(const QString& text) {
    StatusValue = text;
    // A search sets the line for every file; it reaches the screen from
    // FlushStatus. Otherwise it shows at once, even inside a long loop.
    if (PaintsLater()) return;
    StatusPanel0->setText(text);
    StatusPanel0->repaint();
}

QString TMainForm::StatusText() const {
    return StatusValue;
}

void TMainForm::SetDetailsText(int panel, const QString& text) {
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
    ProgressPending = false;
    ProgressBar->setValue(position);
}

int TMainForm::ProgressPosition() const {
    return ProgressPending ? ProgressValue : ProgressBar->value();
}

void TMainForm::FlushStatus() {
    // Only what changed since the last paint costs a layout.
    if (StatusPanel0->text() != StatusValue) StatusPanel0->setText(StatusValue);
    if (DetailsPanel0->text() != DetailsValue[0]) DetailsPanel0->setText(DetailsValue[0]);
    if (DetailsPanel1->text() != DetailsValue[1]) DetailsPanel1->setText(DetailsValue[1]);
    if (ProgressPending && ProgressBar->value() != ProgressValue)
        ProgressBar->setValue(ProgressValue);
    ProgressPending = false;
    FileListBox->Model()->Flush();
    NextFlushMs = CoarseMilliseconds() + StatusIntervalMs;
}

TWindowState TMainForm::CurrentState() const {
    TWindowState s;
    s.RunState = ProgramData.RunState;
    s.LastRunInverted = LastRunInverted;
    s.N = FileListBox->Model()->Count();
    s.Listed = s.N > 0;
    s.Doc = HTMLWindow->HasDocument();
    s.Whole = DetailsText(1).contains("(Whole file)");
    s.Pos = SelectedPos();
    s.ViewedFileSet = ProgramData.ViewedFile != nullptr;
    s.M = ProgramData.ViewedFile ? ProgramData.ViewedFile->Matches.Count() : 0;
    s.CurrentMatch = CurrentMatch;
    return s;
}

void TMainForm::Enable(const QStringList& names, bool enabled) {
    for (const QString& name : names)
        if (QAction* a = Commands.value(name)) a->setEnabled(enabled && Available.value(name));
}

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
    if (PopupMenu) PopupMenu->setEnabled(ProgramData.RunState == RunStateIdle);
    Commands["BeginnerMenuItem"]->setChecked(!ProgramData.ExpertMode);
    Commands["ExpertMenuItem"]->setChecked(ProgramData.ExpertMode);
    Enable({"BeginnerMenuItem", "ExpertMenuItem"}, true);
}

void TMainForm::UpdateViewButtons() {
    const char* buttons[] = {"ViewAllButton", "MatchesOnlyButton", "WholeFileButton"};
    const char* items[] = {"ViewAllMenuItem", "MatchesOnlyMenuItem", "WholefileMenuItem"};
    for (int i = 0; i < 3; ++i) {
        Commands[buttons[i]]->setChecked(ViewMode == i + 1);
        Commands[items[i]]->setChecked(ViewMode == i + 1);
    }
}

void TMainForm::SplitTo(bool horizontal) {
    ProgramData.HorizontalSplit = horizontal;
    Splitter->setOrientation(horizontal ? Qt::Vertical : Qt::Horizontal);
    // The list gets a third of the height, or half of the width.
    const int total = horizontal ? Splitter->height() : Splitter->width();
    const int list = horizontal ? total / 3 : total / 2;
    Splitter->setSizes({list, std::max(0, total - list - Splitter->handleWidth())});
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

void TMainForm::BeginnerClick() {
    ProgramData.ExpertMode = false;
    UpdateCommandStates();
}

void TMainForm::ExpertClick() {
    ProgramData.ExpertMode = true;
    UpdateCommandStates();
}

void TMainForm::StopClick() {
    if (ProgramData.RunState == RunStateSearching)
        Engine->Stop();
    else if (ProgramData.RunState == RunStateLoadingView)
        AbortLoad = true;
}

void TMainForm::ExitClick() {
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
        Placement.SavePlacement(registry, TPlacement{g.x(), g.y(), g.width(), g.height()});
        registry.Flush();
    }
    StartProgram(QString::fromStdString(JoinPath(ExecutableFolder(), "lintrove32")),
                 {QString::fromUtf8(NewWindowMarker)});
}

void TMainForm::EditMenuClick() {
    Commands["CopyMenuItem"]->setEnabled(HTMLWindow->HasDocument());
    // Another window or a console run may have replaced or undone meanwhile.
    UpdateUndoCommand();
}

void TMainForm::HTMLWinCopyClick() {
    HTMLWindow->copy();
}
void TMainForm::SelectAllMenuItemClick() {
    HTMLWindow->selectAll();
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (Shown) return;
    Shown = true;
    FormShow();
}

void TMainForm::FormShow() {
    TRegistry registry;
    Placement.RegKeyName = SettingsKeyPath(FormPositionsKey);
    Placement.OwnerName = objectName().toStdString();
    const QRect now = geometry();
    TPlacement bounds{now.x(), now.y(), now.width(), now.height()};
    std::string error;
    const bool complete = Placement.RestorePlacement(registry, bounds, error);
    // Each value read is applied, also when a later one is missing, within
    // the screen the stored position lies on (else the window's own).
    QScreen* onScreen = QGuiApplication::screenAt(QPoint(bounds.Left, bounds.Top));
    if (!onScreen) onScreen = screen();
    if (onScreen) {
        // The bounds are the client area's; the frame (as far as it is
        // known yet) must fit too.
        const QRect frame = frameGeometry();
        const QMargins margins(now.left() - frame.left(), now.top() - frame.top(),
                               frame.right() - now.right(), frame.bottom() - now.bottom());
        const QRect area = onScreen->availableGeometry().marginsRemoved(margins);
        bounds = ClampPlacement(bounds, {area.x(), area.y(), area.width(), area.height()});
    }
    setGeometry(bounds.Left, bounds.Top, std::max(1, bounds.Width), std::max(1, bounds.Height));
    if (!PrimaryInstance) {
        // A window of New Window lies one caption height lower and to the right.
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        move(x() + caption, y() + caption);
    }
    if (!complete) ReportError(QString::fromStdString(error));
    // The start-up step runs from the event loop once the window is up.
    SplashTimer->start();
    SearchWizardDlg->LoadFilespecChoices(registry);
    SearchDlg->LoadHistory(registry);
    // The split share is applied once the window has its size.
    SplitTo(ProgramData.HorizontalSplit);
    UpdateCommandStates();
    LoadColumnWidths();
}

bool TMainForm::FormCloseQuery() {
    // Closing waits until the search or the view has been stopped; the
    // status line says why for a while (the search's own status returns).
    const char* refusal = nullptr;
    if (ProgramData.RunState == RunStateSearching)
        refusal = CloseRefusedSearching;
    else if (ProgramData.RunState == RunStateLoadingView)
        refusal = CloseRefusedLoading;
    else if (ReplaceEngine->Running())
        refusal = CloseRefusedReplacing;
    if (refusal) {
        statusBar()->showMessage(QString::fromLatin1(refusal), CloseRefusalShownMs);
        return false;
    }
    if (!ProgramData.ExitConfirm) return true;
    return AskYesNo("Confirm", "Are you sure you want to exit Lintrove?");
}

void TMainForm::FormClose() {
    TRegistry registry;
    const QRect g = geometry();
    Placement.SavePlacement(registry, TPlacement{g.x(), g.y(), g.width(), g.height()});
    // The parameters in use are the next start's defaults, whatever file
    // was opened or saved meanwhile.
    DataINI.FileName = DefaultParFileName();
    SearchData.SaveToProfile(DataINI);
    SearchWizardDlg->SaveFilespecChoices(registry);
    SearchDlg->SaveHistory(registry);
    ProgramData.WriteSettings(registry);
    ReplaceData.WriteSettings(registry);
    SaveColumnWidths(registry);
    registry.Flush();
    // The rows point at records of the list: rows go first.
    FileListBox->Model()->Clear();
    ProgramData.SelectedItem = nullptr;
    ProgramData.ViewedFile = nullptr;
    FileList.ClearAll();
    HTMLWin->SaveSettings();
}

void TMainForm::closeEvent(QCloseEvent* e) {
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
        if (!tip.isEmpty()) SetStatusText(tip);
        return true;
    }
    return QMainWindow::event(e);
}

// ---- Pop-up menus ---------------------------------------------------------

void TMainForm::BuildPopupMenus() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption,
                      const std::function<void()>& command) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        PopupItems.insert(name, item);
        if (command) connect(item, &QAction::triggered, this, [this, command] { Guard(command); });
        return item;
    };

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName("PopupMenu");
    QMenu* view = PopupMenu->addMenu("View");
    view->menuAction()->setObjectName("PopupView");
    PopupItems.insert("PopupView", view->menuAction());
    auto* styles = new QActionGroup(view);
    const char* styleNames[] = {"PopupLargeIcons", "PopupSmallIcons", "PopupList", "PopupDetails"};
    const char* styleCaptions[] = {"Large Icons", "Small Icons", "List", "Details"};
    for (int style = 0; style < 4; ++style) {
        QAction* item = add(view, styleNames[style], styleCaptions[style],
                            [this, style] { PopupChangeViewClick(style); });
        item->setCheckable(true);
        styles->addAction(item);
    }
    PopupItems.insert("PopupViewSeparator0", PopupMenu->addSeparator());
    add(PopupMenu, "PopupSearchAgain", "Search these files...", [this] { SearchAgainClick(); });
    add(PopupMenu, "PopupReplace", "Replace...", [this] { ReplaceClick(); });
    QAction* separator = PopupMenu->addSeparator();
    separator->setObjectName("PopupViewSeparator");
    PopupItems.insert("PopupViewSeparator", separator);
    add(PopupMenu, "PopupViewMatches", "Show Matches", [this] { ViewMatchesClick(); });
    add(PopupMenu, "PopupViewFile", "Show Whole File", [this] { ViewFileClick(); });
    separator = PopupMenu->addSeparator();
    separator->setObjectName("PopupEditSeparator");
    PopupItems.insert("PopupEditSeparator", separator);
    add(PopupMenu, "PopupExtract", "Extract...", [this] { PopupExtractClick(); });
    add(PopupMenu, "PopupEdit", "Edit ", [this] { PopupEditClick(); });

    HTMLPopupMenu = new QMenu(this);
    HTMLPopupMenu->setObjectName("HTMLPopupMenu");
    add(HTMLPopupMenu, "HTMLSelectAll", "Select All", [this] { SelectAllMenuItemClick(); });
    add(HTMLPopupMenu, "HTMLWinCopy", "Copy", [this] { HTMLWinCopyClick(); });
    HTMLPopupMenu->addSeparator();
    add(HTMLPopupMenu, "HTMLTitle", "Show Title && Menu", [this] {
        HTMLTitleClick();
    })->setCheckable(true);
    HTMLPopupMenu->addSeparator();
    add(HTMLPopupMenu, "OpenInBrowser", "Open In Browser", [this] { OpenInBrowserClick(); });
}

QAction* TMainForm::PopupItem(const QString& objectName) const {
    return PopupItems.value(objectName, nullptr);
}

// ---- Host services --------------------------------------------------------

void TMainForm::SetBusyCursor(bool busy) {
    if (busy) {
        if (BusyDepth++ == 0) QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (BusyDepth > 0 && --BusyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::SetProgressRange(int minimum, int maximum) {
    // Qt draws a range without room (maximum equal to minimum) as an endless
    // busy animation that also keeps the window painting; such a range is
    // an empty bar.
    ProgressBar->setRange(minimum, std::max(minimum + 1, maximum));
}

void TMainForm::WhileLoadingView(const std::function<void()>& load) {
    ProgramData.RunState = RunStateLoadingView;
    UpdateCommandStates();
    // Idle again however the load ends, a failure included.
    struct TIdleAgain {
        TMainForm& Form;
        ~TIdleAgain() {
            Form.ProgramData.RunState = RunStateIdle;
            Form.UpdateCommandStates();
        }
    } idleAgain{*this};
    load();
}

void TMainForm::PumpMessage() {
    // Letting events through costs far more than a line of a file: at most
    // every PumpIntervalMs. The loops still test their stop flags every step.
    const int64_t now = CoarseMilliseconds();
    if (now < NextPumpMs) return;
    // What the run set since the last paint reaches the screen at most
    // every StatusIntervalMs, with the rows listed meanwhile.
    if (now >= NextFlushMs) FlushStatus();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    NextPumpMs = CoarseMilliseconds() + PumpIntervalMs;
    if (OnPump) OnPump();
}

void TMainForm::ShowTrayNotice(const QString& tip) {
    TaskIconTip = tip;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    if (!TaskIcon) {
        TaskIcon = new QSystemTrayIcon(windowIcon(), this);
        TaskIcon->setObjectName("TaskIcon");
    }
    TaskIcon->setToolTip(tip);
    TaskIcon->show();
}

void TMainForm::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    // "Hidden" is minimised; the tray notice goes when the window is back.
    WindowHidden = isMinimized();
    if (!WindowHidden) {
        TaskIconTip.clear();
        if (TaskIcon) TaskIcon->hide();
    }
}

// ---- Start-up and search commands ----------------------------------------

void TMainForm::SplashTimerTimer() {
    SplashTimer->stop();
    // In-place rewrites that a killed replace left half done come first.
    QStringList recovered;
    for (const std::string& line : RecoverInterruptedReplaces())
        recovered << QString::fromStdString(line);
    if (!recovered.isEmpty())
        Message(QString::fromUtf8(ProductName), "Interrupted replace", recovered.join("\n\n"));
    if (!PrimaryInstance) return; // a New Window opens idle
    SearchData.SearchFilesInList = false;
    std::string parFile;
    const int code = SearchData.ParseCommandLine(CommandLine, parFile, CurrentDirectory());
    switch (code) {
    case TSearchData::StartIdle:
        if (!ProgramData.ExpertMode) {
            if (ExecDialog(*SearchWizardDlg) == QDialog::Accepted) RunSearch();
        } else if (ProgramData.ShowDlgOnStart) {
            if (ExecDialog(*SearchDlg) == QDialog::Accepted) RunSearch();
        }
        break;
    case TSearchData::StartParFile:
        if (parFile.empty()) break;
        DataINI.FileName = parFile;
        SearchData.LoadFromProfile(DataINI);
        RunSearch();
        break;
    case TSearchData::StartFolderDialog:
        if (ExecDialog(*SearchDlg) == QDialog::Accepted) RunSearch();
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
    if (ProgramData.RunState != RunStateIdle || SearchRun->Running() || ReplaceEngine->Running())
        return;
    // Replace is gated by the run that made the list, not by later edits,
    // and replaces what that run searched for.
    LastRunSearch = SearchData;
    LastRunInverted = SearchData.Invert;
    CurrentMatch = -1;
    Engine->Threads = ProgramData.SearchThreads;
    Engine->RecordMemoryLimit = ProgramData.RecordMemoryLimitBytes();
    SearchRun->RunSearch();
}

bool TMainForm::RunSearchDialog() {
    QDialog& dialog = ProgramData.ExpertMode ? static_cast<QDialog&>(*SearchDlg)
                                             : static_cast<QDialog&>(*SearchWizardDlg);
    return ExecDialog(dialog) == QDialog::Accepted;
}

void TMainForm::StartClick() {
    SearchData.SearchFilesInList = false;
    RunSearch();
}

void TMainForm::NewSearchClick() {
    SearchData.SearchFilesInList = false;
    if (RunSearchDialog()) RunSearch();
}

void TMainForm::SearchAgainClick() {
    SearchData.SearchFilesInList = true;
    if (RunSearchDialog()) RunSearch();
}

void TMainForm::OpenSearchClick() {
    const QString file = ChooseOpenFile("Open", "Search parameters (*.par *.PAR)");
    if (file.isEmpty()) return;
    DataINI.FileName = file.toStdString();
    SearchData.LoadFromProfile(DataINI);
}

void TMainForm::PreferencesMenuItemClick() {
    ExecDialog(*PreferencesDlg);
}

void TMainForm::HelpContentsClick() {
    ShowHelp(QString());
}

void TMainForm::ShowHelp(const QString& topic) {
    HelpWindow->HelpFolder = QString::fromStdString(ProgramData.HelpFile);
    HelpWindow->ShowTopic(topic);
}

// ---- Results list ---------------------------------------------------------

void TMainForm::ClearResults() {
    // The records are about to go: nothing may point at them.
    FileListBox->Model()->Clear();
    ProgramData.SelectedItem = nullptr;
    ProgramData.ViewedFile = nullptr;
    CurrentMatch = -1;
}

void TMainForm::AddFileRow(TFileData* record) {
    if (!record) return;
    record->SetShellInfo(Shell);
    FileListBox->Model()->AddRow(record);
}

int TMainForm::SelectedPos() const {
    return FileListBox->Model()->RowOf(ProgramData.SelectedItem);
}

void TMainForm::FindSelectedFile() {
    ProgramData.SelectedItem = FileListBox->Model()->Record(FileListBox->SelectedRow());
    UpdateCommandStates();
}

void TMainForm::SortFileList(int key) {
    if (key == LastSortKey)
        SortReversed = !SortReversed;
    else
        SortReversed = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FileListBox->Model()->Flush();
    SortFileRecords(FileList, key, SortReversed);
    FileListBox->Model()->Reset(FileList);
    FileListBox->ShowSortIndicator(key, SortReversed);
    QApplication::restoreOverrideCursor();
    UpdateCommandStates();
    LastSortKey = key;
}

void TMainForm::FileListBoxColumnClick(int column) {
    if (ProgramData.RunState != RunStateIdle) return;
    TFileData* selected = ProgramData.SelectedItem;
    const QStringList captions = ResultsColumnCaptions();
    if (column < 0 || column >= captions.size()) return;
    const int key = SortKeyForCaption(captions[column]);
    if (key == SortNone) return;
    SortFileList(key);
    if (selected) {
        FileListBox->SelectRow(FileListBox->Model()->RowOf(selected));
        ProgramData.SelectedItem = selected;
        UpdateCommandStates();
    }
}

void TMainForm::FileListBoxClick() {
    if (ProgramData.RunState != RunStateIdle) return;
    TFileData* before = ProgramData.SelectedItem;
    FindSelectedFile();
    if (ProgramData.SelectedItem != before && ProgramData.SelectedItem) {
        if (ViewMode == 0 || ViewMode == 1) ViewMode = 2;
        if (ViewMode == 2) {
            ShowFile(ViewMatches);
        } else if (ViewMode == 3) {
            ShowFile(ViewWholeFile);
            GotoMatch();
        }
    }
    UpdateViewButtons();
    FocusList();
}

void TMainForm::FileListBoxKeyUp(int key) {
    if (ProgramData.RunState == RunStateLoadingView) return;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: {
        if (ProgramData.RunState != RunStateIdle) return;
        TFileData* before = ProgramData.SelectedItem;
        FindSelectedFile();
        if (ProgramData.SelectedItem != before) ShowFile(ViewAsLast);
        return;
    }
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
    if (ProgramData.RunState != RunStateIdle || !ListPopupEnabled) return;
    PopupMenuPopup();
    PopupMenu->popup(globalPos);
}

void TMainForm::PopupMenuPopup() {
    FindSelectedFile();
    const bool listed = FileListBox->Model()->Count() > 0;
    PopupItems["PopupSearchAgain"]->setEnabled(listed);
    // Replacing the lines of an inverted run would replace non-matches.
    PopupItems["PopupReplace"]->setEnabled(listed && !LastRunInverted &&
                                           Available.value("PopupReplace"));
    const TFileData* file = ProgramData.SelectedItem;
    const QString name = file ? QString::fromStdString(file->FileName) : QString();
    PopupItems["PopupViewSeparator"]->setVisible(file);
    PopupItems["PopupViewMatches"]->setVisible(file);
    PopupItems["PopupViewFile"]->setVisible(file);
    PopupItems["PopupEditSeparator"]->setVisible(file);
    PopupItems["PopupExtract"]->setVisible(file && file->InZip);
    PopupItems["PopupEdit"]->setVisible(file && !file->InZip);
    PopupItems["PopupExtract"]->setEnabled(Available.value("PopupExtract"));
    PopupItems["PopupEdit"]->setEnabled(Available.value("PopupEdit"));
    if (file) {
        PopupItems["PopupViewMatches"]->setText("View matches in " + name);
        PopupItems["PopupViewFile"]->setText("View " + name);
        PopupItems["PopupExtract"]->setText("Extract " + name + " from ZIP...");
        PopupItems["PopupEdit"]->setText("Edit " + name);
    }
    const char* styleNames[] = {"PopupLargeIcons", "PopupSmallIcons", "PopupList", "PopupDetails"};
    PopupItems[styleNames[FileListBox->ViewStyle()]]->setChecked(true);
}

void TMainForm::PopupChangeViewClick(int style) {
    FileListBox->SetViewStyle(style);
    if (ProgramData.SelectedItem)
        FileListBox->SelectRow(FileListBox->Model()->RowOf(ProgramData.SelectedItem));
}

void TMainForm::LoadColumnWidths() {
    TRegistry registry;
    std::vector<TColumnWidth> columns;
    const QStringList captions = ResultsColumnCaptions();
    for (int c = 0; c < ColumnDateTime; ++c)
        columns.push_back({captions[c].toStdString(), FileListBox->ColumnWidth(c)});
    ReadColumnWidths(registry, columns);
    for (int c = 0; c < ColumnDateTime; ++c)
        if (columns[static_cast<std::size_t>(c)].Width > 0)
            FileListBox->SetColumnWidth(c, columns[static_cast<std::size_t>(c)].Width);
}

void TMainForm::SaveColumnWidths(TRegistry& registry) {
    // By caption, so a column moved elsewhere keeps its width.
    std::vector<TColumnWidth> columns;
    const QStringList captions = ResultsColumnCaptions();
    for (int c = 0; c < ColumnDateTime; ++c)
        columns.push_back({captions[c].toStdString(), FileListBox->ColumnWidth(c)});
    WriteColumnWidths(registry, columns);
}

void TMainForm::FocusList() {
    FileListBox->CurrentView()->setFocus();
}

// ---- Views ----------------------------------------------------------------

namespace {
constexpr int64_t WholeFileLimit = 1'000'000;
const char* TooLargeTitle = "Results file is over 1Gb in size.";
} // namespace

void TMainForm::OpenDocumentInBrowser() {
    const QString name = QString::fromStdString(HTMLWin->DocumentFileName());
    if (name.isEmpty()) return;
    if (!OpenUrl(QUrl::fromLocalFile(name)))
        Message(QString::fromUtf8(ProductName), "Execution Error",
                "There is no application associated with the given filename extension.");
}

void TMainForm::ShowFile(int kind) {
    if (ProgramData.RunState != RunStateIdle || !ProgramData.SelectedItem) return;
    TFileData* file = ProgramData.SelectedItem;
    const int row = FileListBox->Model()->RowOf(file);
    const QString name = QString::fromStdString(file->FileName);
    const bool whole = kind == ViewWholeFile || (kind == ViewAsLast && WholeFileView);
    if (whole && file->Size > WholeFileLimit) {
        Message("Can't load file", "The file is too large",
                "Lintrove cannot load " + name + " because it is over 1 Mb in size.");
        FileListBox->SelectRow(row);
        return;
    }
    FileListBox->SelectRow(row);
    SetDetailsText(1, name + (whole ? " (Whole file)" : " (Matches only)"));
    SetStatusText("Loading file. Press Stop button to abort...");
    SetProgressRange(0, static_cast<int>(std::min<int64_t>(file->Size / 1000, INT32_MAX)));
    ProgressBar->setValue(0);
    AbortLoad = false;
    WhileLoadingView([&] {
        HTMLWin->BeginDocument();
        HTMLWin->WriteTitle(ResultsDocumentTitle, std::string());
        HTMLWin->RenderFileLines(*file, kind, false);
    });
    CurrentMatch = -1;
    ProgramData.ViewedFile = file;
    HTMLWin->EndDocument();
    if (HTMLWin->IsTooLarge() &&
        AskYesNo(TooLargeTitle, "There are too many results to display efficiently in Lintrove. "
                                "Would you like to load it into your browser?"))
        OpenDocumentInBrowser();
    ViewContent = 1;
    if (HTMLWin->IsTooLarge()) ViewNotShown();
    SetStatusText(QString());
    ProgressBar->setValue(0);
    UpdateCommandStates();
    if (whole && ProgramData.ViewedFile) {
        CurrentMatch = 0;
        GotoMatch();
        UpdateCommandStates();
    }
}

void TMainForm::ShowAllMatches() {
    ViewMode = 1;
    TResultsModel* model = FileListBox->Model();
    if (ProgramData.RunState == RunStateIdle && model->Count() > 0) {
        if (ProgramData.SelectedItem) {
            FileListBox->ClearSelection();
            ProgramData.SelectedItem = nullptr;
        }
        SetDetailsText(1, "All matches in all files");
        SetStatusText("Loading files. Press Stop button to abort...");
        AbortLoad = false;
        SetProgressRange(0, model->Count() - 1);
        ProgressBar->setValue(0);
        std::vector<const TFileData*> files;
        files.reserve(static_cast<std::size_t>(model->Count()));
        for (int i = 0; i < model->Count(); ++i)
            files.push_back(model->Record(i));
        WhileLoadingView([&] {
            WriteAllMatches(*HTMLWin, files, DetailsText(0).toStdString(),
                            [this](int i) { ProgressBar->setValue(i); });
        });
        ViewContent = 2;
        SetStatusText(QString());
        ProgressBar->setValue(0);
        if (HTMLWin->IsTooLarge()) {
            if (AskYesNo(TooLargeTitle, "There are too many results to display efficiently in "
                                        "Lintrove. Would you like to view them into your browser?"))
                OpenDocumentInBrowser();
            ViewNotShown();
        }
    }
    UpdateCommandStates();
    UpdateViewButtons();
}

void TMainForm::ViewNotShown() {
    // The document was too large for the view: the view shows nothing and
    // the details bar says so, rather than the earlier view under the new
    // view's name. The document file stays for the browser and Save As.
    HTMLWindow->Unload();
    SetDetailsText(1, QString());
    ViewContent = 0;
    ProgramData.ViewedFile = nullptr;
    CurrentMatch = -1;
}

void TMainForm::GotoMatch() {
    const TFileData* file = ProgramData.ViewedFile;
    if (!file || CurrentMatch < 0 || CurrentMatch >= file->Matches.Count()) return;
    HTMLWindow->PositionTo(
        "#" + QString::fromStdString(LineAnchorName(file->Matches[CurrentMatch].LineNumber)));
}

void TMainForm::SelectFirstRowIfNone() {
    if (ProgramData.RunState == RunStateIdle && !ProgramData.SelectedItem &&
        FileListBox->Model()->Count() > 0) {
        FileListBox->SelectRow(0);
        FindSelectedFile();
    }
}

void TMainForm::ViewAllClick() {
    ShowAllMatches();
}

void TMainForm::MatchesOnlyClick() {
    ViewMode = 2;
    SelectFirstRowIfNone();
    ShowFile(ViewMatches);
    UpdateCommandStates();
    UpdateViewButtons();
    FocusList();
}

void TMainForm::WholeFileClick() {
    ViewMode = 3;
    SelectFirstRowIfNone();
    HTMLWin->ShowMatchesOnly = false; // whole lines, not only the matched text
    ShowFile(ViewWholeFile);
    UpdateViewButtons();
    FocusList();
}

void TMainForm::ViewMatchesClick() {
    ShowFile(ViewMatches);
    ViewMode = 2;
    UpdateCommandStates();
    UpdateViewButtons();
}

void TMainForm::ViewFileClick() {
    ShowFile(ViewWholeFile);
    ViewMode = 3;
    UpdateCommandStates();
    UpdateViewButtons();
}

void TMainForm::NextFileClick() {
    const int n = FileListBox->Model()->Count();
    if (n == 0) return;
    const int pos = SelectedPos();
    const int target = pos < 0 ? 0 : std::min(pos + 1, n - 1);
    ProgramData.SelectedItem = FileListBox->Model()->Record(target);
    if (ViewMode == 0 || ViewMode == 1) ViewMode = 2;
    ShowFile(ViewAsLast);
    UpdateViewButtons();
    FocusList();
}

void TMainForm::PreviousFileClick() {
    const int pos = SelectedPos();
    if (pos <= 0) return;
    ProgramData.SelectedItem = FileListBox->Model()->Record(pos - 1);
    ShowFile(ViewAsLast);
    FocusList();
}

void TMainForm::NextMatchButton_Click() {
    const TFileData* file = ProgramData.ViewedFile;
    if (file && CurrentMatch < file->Matches.Count() - 1) ++CurrentMatch;
    GotoMatch();
    UpdateCommandStates();
    FocusList();
}

void TMainForm::PreviousMatchButton_Click() {
    if (CurrentMatch > 0) --CurrentMatch;
    GotoMatch();
    UpdateCommandStates();
    FocusList();
}

void TMainForm::RenderAgain() {
    if (ViewContent == 1)
        ShowFile(ViewAsLast);
    else if (ViewContent == 2)
        ShowAllMatches();
}

void TMainForm::HTMLWindowHotSpotClick(const QString& target) {
    const std::string t = target.toStdString();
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
            HTMLWin.get()->*toggle.Setting = !(HTMLWin.get()->*toggle.Setting);
            handled = true;
            break;
        }
    }
    if (!handled && t.rfind(LinkSetMatchWindow, 0) == 0) {
        const char digit = t.size() > 3 ? t[3] : '\0';
        ProgramData.MatchWindow = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        handled = true;
    }
    if (!handled && t.rfind("openfile", 0) == 0) {
        // The editor at the match; the document is not rendered again.
        if (const auto link = DecodeOpenFileLink(t))
            RunEditor(link->Path, link->Line, link->Column);
        return;
    }
    if (handled) RenderAgain();
}

void TMainForm::HTMLPopupMenuPopup() {
    PopupItems["HTMLWinCopy"]->setEnabled(HTMLWindow->SelectionLength() != 0);
    PopupItems["HTMLSelectAll"]->setEnabled(HTMLWindow->HasDocument());
    PopupItems["HTMLTitle"]->setChecked(HTMLWin->Title);
}

void TMainForm::HTMLTitleClick() {
    HTMLWin->Title = !HTMLWin->Title;
    RenderAgain();
}

void TMainForm::OpenInBrowserClick() {
    OpenDocumentInBrowser();
}

// ---- Replace ---------------------------------------------------------------

void TMainForm::ReplaceClick() {
    // The same gate as the commands' states: a replace works on the records
    // of a finished, not inverted run.
    if (ProgramData.RunState != RunStateIdle || FileListBox->Model()->Count() == 0 ||
        LastRunInverted || ReplaceEngine->Running())
        return;
    QDialog& dialog = ProgramData.ExpertMode ? static_cast<QDialog&>(*ReplaceDlg)
                                             : static_cast<QDialog&>(*ReplaceWizardDlg);
    static_assert(TReplaceDlg::PreviewResult == TReplaceWizardDlg::PreviewResult);
    const int result = ExecDialog(dialog);
    if (result == TReplaceDlg::PreviewResult) {
        // The same run over the same records, changing nothing.
        ReplaceEngine->Preview(FileList, ProgramData.SelectedItem);
    } else if (result == QDialog::Accepted) {
        ReplaceEngine->KeepUndo = true;
        ReplaceEngine->SearchText = LastRunSearch.SearchString;
        ReplaceEngine->Run(FileList, ProgramData.SelectedItem);
        UpdateUndoCommand();
    } else {
        return;
    }
    if (HTMLWin->IsTooLarge()) {
        if (AskYesNo(TooLargeTitle, "There are too many results to display efficiently in "
                                    "Lintrove. Would you like to load it into your browser?"))
            OpenDocumentInBrowser();
        ViewNotShown();
    }
}

void TMainForm::UpdateUndoCommand() {
    if (QAction* undo = Commands.value("UndoReplaceMenuItem"))
        undo->setEnabled(ProgramData.RunState == RunStateIdle && ReplaceEngine &&
                         !ReplaceEngine->Running() && HasUndoRun());
}

void TMainForm::UndoReplaceClick() {
    if (ProgramData.RunState != RunStateIdle || ReplaceEngine->Running() || !HasUndoRun()) return;
    UndoLastReplace(*ReplaceHost);
    UpdateCommandStates();
}

// ---- Save and print ----------------------------------------------------------

std::vector<TRowTexts> TMainForm::ListedRowTexts() const {
    // The rows as the list shows them, top to bottom.
    const TResultsModel* model = FileListBox->Model();
    const int n = model->Count();
    std::vector<TRowTexts> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(RowTexts(*model->Record(i)));
    return rows;
}

void TMainForm::SaveSearchClick() {
    QStringList filters;
    for (const TSaveFileType& type : SaveFileTypes)
        filters << QString::fromLatin1(type.Filter);
    int index = 0;
    const QString chosen = ChooseSaveFile(filters, index);
    if (chosen.isEmpty()) return;
    const std::string name = WithDefaultExtension(ToBytes(chosen), index);
    const QString title = QString::fromLatin1(SaveFailedTitle);
    switch (SaveKindOf(name)) {
    case TSaveKind::Parameters: {
        // One write of the whole file, so a failure is seen and reported.
        DataINI.FileName = name;
        DataINI.BeginUpdate();
        SearchData.SaveToProfile(DataINI);
        if (!DataINI.EndUpdate()) Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    }
    case TSaveKind::FileList:
        if (!SaveCsv(name, ListedRowTexts()))
            Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    case TSaveKind::Html:
        if (!HTMLWin->SaveCopy(name)) Alert(title, QString::fromLatin1(SaveFailedText), true);
        break;
    case TSaveKind::PlainText:
        if (!SavePlainText(name, ToBytes(HTMLWindow->toPlainText())))
            Alert(title, QString::fromLatin1(WriteFailedText), false);
        break;
    case TSaveKind::Nothing:
        break;
    }
}

void TMainForm::PrintClick() {
    PrintDlg->SetViewAvailable(HTMLWindow->HasDocument());
    if (ExecDialog(*PrintDlg) != QDialog::Accepted) return;
    const bool view = PrintDlg->ViewWindowChosen();
    // A printer of this job's own: one left active by a failed job would
    // refuse this one.
    QPrinter job;
    CopyPrinterSettings(*Printer, job);
    job.setDocName(QString::fromLatin1(PrintedListTitle));
    if (!HasPrintDestination(job) && !ChoosePrintDestination(job, view)) return;
    bool done = false;
    if (view) {
        // The viewer reports nothing: the printer's state tells.
        HTMLWindow->print(&job);
        done = PrintJobDone(job);
    } else {
        done = PrintTextLines(job, PrintedListLines(ToBytes(DetailsText(0)), ListedRowTexts()));
    }
    if (!done) Alert("Error", PrintErrorMessage(job), false);
}

bool TMainForm::ChoosePrintDestination(QPrinter& job, bool view) {
    if (job.outputFormat() == QPrinter::PdfFormat)
        job.setOutputFileName(
            ProposedPrintFile(PrintFolder, view ? PrintedViewFileStem : PrintedListFileStem));
    QPrintDialog dialog(&job, this);
    dialog.setObjectName("PrintDestinationDlg");
    SetUpPrintDialog(dialog, tr("Print"));
    if (ExecDialog(dialog) != QDialog::Accepted) return false;
    // The printer and its settings stay the window's, as Print Setup's
    // would; a file is this job's only, so the next Print asks for its own
    // instead of writing over this one.
    CopyPrinterSettings(job, *Printer);
    if (job.outputFormat() == QPrinter::PdfFormat) {
        PrintFolder = QFileInfo(job.outputFileName()).absolutePath();
        Printer->setOutputFileName(QString());
        Printer->setOutputFormat(QPrinter::PdfFormat);
    }
    return true;
}

void TMainForm::PrintSetupClick() {
    // Printing to a file not named yet, the dialog proposes one after this.
    Printer->setDocName(QString::fromLatin1(PrintedListTitle));
    SetUpPrinter(*Printer);
}

// ---- Open, edit, extract ---------------------------------------------------

bool TMainForm::SelectedFileOnDisk(std::string& path) {
    const TFileData* file = ProgramData.SelectedItem;
    if (!file) return false;
    if (!file->InZip) {
        path = file->FullPath;
        return true;
    }
    if (ChooseFolderAndExtract(this, *file, path, UnzipFolderChooser, ReplaceExistingQuestion))
        return true;
    Alert(QString::fromLatin1(NotExtractedTitle), QString::fromLatin1(NotExtractedText), false);
    return false;
}

void TMainForm::PopupLaunchClick() {
    FindSelectedFile();
    std::string path;
    if (!ProgramData.SelectedItem || !SelectedFileOnDisk(path)) return;
    const int result = OpenWithProgram(path);
    if (result <= 32)
        Message(QString::fromUtf8(ProductName), QString::fromLatin1(ExecutionErrorTitle),
                FromBytes(ShellErrorText(result)));
}

void TMainForm::PopupEditClick() {
    // A running search does not stop it; a loading view does.
    if (ProgramData.RunState == RunStateLoadingView) return;
    FindSelectedFile();
    std::string path;
    if (!ProgramData.SelectedItem || !SelectedFileOnDisk(path)) return;
    RunEditor(path, 0, 0);
}

void TMainForm::PopupExtractClick() {
    FindSelectedFile();
    const TFileData* file = ProgramData.SelectedItem;
    if (!file || !file->InZip) return;
    std::string path;
    if (!ChooseFolderAndExtract(this, *file, path, UnzipFolderChooser, ReplaceExistingQuestion))
        Alert(QString::fromLatin1(NotExtractedTitle), QString::fromLatin1(NotExtractedText), false);
}

void TMainForm::RunEditor(const std::string& path, int32_t line, int32_t column) {
    const TFileData* file = ProgramData.SelectedItem;
    const bool matched = file && file->Matches.Count() > 0;
    const TEditorPosition pos =
        EditorPosition(line, column, matched ? file->Matches[0].LineNumber : 0,
                       matched ? file->Matches[0].StartPos : 0);
    // The record the position belongs to: the selected file's first match,
    // or the listed file a link names. A text file's numbering counts the
    // pieces of long lines; the editor gets the file's own line.
    const TFileData* owner = line == 0 ? file : nullptr;
    for (int i = 0; !owner && i < FileList.Count(); ++i)
        if (FileList[i]->FullPath == path) owner = FileList[i];
    TEditorRequest request{path, pos.Line, pos.Column, LastRunSearch.SearchString};
    request.TextReaderLines = owner && owner->FileClass == FileClassText;
    const TEditorStart started =
        RunEditorCommand(ProgramData.EditorCommand, request, EditorStarter);
    // A start that failed is not reported (the user's template may name
    // anything); a temporary ZIP copy is.
    if (started == TEditorStart::RefusedZipCopy)
        Message(QString::fromLatin1(ZipCopyInfoCaption), QString::fromLatin1(ZipCopyInfoTitle),
                QString::fromLatin1(ZipCopyInfoText));
}

} // namespace lintrove
