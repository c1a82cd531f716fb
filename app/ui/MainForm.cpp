// MainForm.cpp - the main window's layout, commands and states.
#include "MainForm.h"

#include "Paths.h"
#include "Registry.h"
#include "Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lintrove {
namespace {

// The marker a window started by New Window gets as its only argument.
constexpr const char* NewWindowMarker = "--new-window";

QString ShortHint(const char* hint) { return QString::fromUtf8(hint).section('|', 0, 0); }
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

    // The settings objects read what they remember; the parameters in use
    // when the last window closed are this window's start.
    ReplaceData.ReadSettings();
    ProgramData.ReadSettings();
    ProgramData.ProgramFolder = ExecutableFolder();
    ProgramData.RunState = RunStateIdle;
    DataINI.FileName = DefaultParFileName();
    SearchData.LoadFromProfile(DataINI);
    setWindowTitle(ApplicationTitle());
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
    DetailsPanel1 = new QLabel(details);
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
    FileListBox = new QTreeWidget(Splitter);
    FileListBox->setObjectName("FileListBox");
    FileListBox->setRootIsDecorated(false);
    FileListBox->setHeaderLabels({"Name", "T", "Type", "Folder", "Matches", "Size", "Date/Time"});
    FileListBox->header()->setSectionsMovable(true);
    HTMLWindow = new QTextBrowser(Splitter);
    HTMLWindow->setObjectName("HTMLWindow");
    HTMLWindow->setOpenLinks(false);
    column->addWidget(Splitter, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setTextFormat(Qt::PlainText);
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

    BuildMenusAndToolbar(toolbar);

    SetStatusText("Ready");
    UpdateCommandStates();
    UpdateViewButtons();
    SplitTo(ProgramData.HorizontalSplit);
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
        if (slot) connect(button, &QAction::triggered, this, slot);
        first = button;
    }
    if (menu && menuName) {
        auto* item = menu->addAction(QString::fromUtf8(menuCaption));
        item->setObjectName(menuName);
        if (menuHint) item->setStatusTip(QString::fromUtf8(menuHint));
        if (shortcut) item->setShortcut(QKeySequence(QString::fromUtf8(shortcut)));
        Commands.insert(menuName, item);
        if (slot) connect(item, &QAction::triggered, this, slot);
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
               "OpenSearchMenuItem", "&Open...", "Load previously saved search parameters",
               nullptr, nullptr);
    AddCommand(bar, file, "SaveSearchButton", "Save|Save current search parameters or results",
               "SaveSearchMenuItem", "S&ave As...", "Save current search parameters or results",
               "Ctrl+S", nullptr);
    file->addSeparator();
    AddCommand(bar, file, "PrintButton", "Print|Print contents of window", "PrintMenuItem",
               "&Print...", "Print contents of current window", nullptr, nullptr);
    AddCommand(nullptr, file, nullptr, nullptr, "PrintSetupMenuItem", "P&rint Setup...",
               "Display print setup dialog", nullptr, nullptr);
    file->addSeparator();
    AddCommand(nullptr, file, nullptr, nullptr, "ExitMenuItem", "E&xit", "Exit the program",
               nullptr, &F::ExitClick);
    bar->addSeparator();

    // Edit
    AddCommand(nullptr, edit, nullptr, nullptr, "CopyMenuItem", "&Copy",
               "Copy selected text to clipboard", "Ctrl+C", &F::HTMLWinCopyClick);
    edit->addSeparator();
    AddCommand(nullptr, edit, nullptr, nullptr, "SelectAllMenuItem", "Select &All",
               "Select all text in results window", nullptr, &F::SelectAllMenuItemClick);

    // Search
    AddCommand(bar, search, "NewSearchButton", "Search|Edit search criteria and start a search",
               "NewSearchMenuItem", "Search...", "Edit search criteria and start a search",
               "Ctrl+F", nullptr);
    AddCommand(bar, nullptr, "ReplaceButton", "Replace|Replace in files found in the last search",
               nullptr, nullptr, nullptr, nullptr, nullptr);
    AddCommand(bar, search, "SearchAgainButton",
               "Search again|Search files found last time again", "SearchFilesinListMenuItem",
               "&Search Files in List...", "Search files found last time again", nullptr, nullptr);
    search->addSeparator();
    bar->addSeparator();
    AddCommand(bar, search, "StartButton", "Start|Start the search", "StartMenuItem",
               "&Start Search", "Start the search", nullptr, nullptr);
    AddCommand(bar, search, "StopButton", "Stop|Stop the search", "StopMenuItem", "S&top Search",
               "Stop the search", nullptr, &F::StopClick);
    search->addSeparator();
    AddCommand(nullptr, search, nullptr, nullptr, "ReplaceMenuItem", "&Replace...",
               "Replace in files found in the last search", "Ctrl+R", nullptr);
    bar->addSeparator();

    // View
    AddCommand(bar, view, "ViewAllButton", "View search results|View all matches in all files",
               "ViewAllMenuItem", "&All matches", "View all matches in all files", nullptr,
               nullptr);
    AddCommand(bar, view, "MatchesOnlyButton",
               "View matching lines|View matching lines in selected file", "MatchesOnlyMenuItem",
               "&Matches in selected file", "View matches in selected file", nullptr, nullptr);
    AddCommand(bar, view, "WholeFileButton", "View whole file|View all of the selected file",
               "WholefileMenuItem", "&Selected file", "View all of the selected file", nullptr,
               nullptr);
    view->addSeparator();
    bar->addSeparator();
    AddCommand(bar, view, "PreviousFileButton", "Previous file|Go to previous file",
               "PreviousFileMenuItem", "&Previous File", nullptr, "Ctrl+P", nullptr);
    AddCommand(bar, nullptr, "PreviousMatchButton", "Previous match|Go to previous match in file",
               nullptr, nullptr, nullptr, nullptr, nullptr);
    AddCommand(bar, nullptr, "NextMatchButton", "Next match|Go to next match in file", nullptr,
               nullptr, nullptr, nullptr, nullptr);
    AddCommand(bar, view, "NextFileButton", "Next file|Go to next file", "NextFileMenuItem",
               "&Next File", nullptr, "Ctrl+N", nullptr);
    view->addSeparator();
    AddCommand(nullptr, view, nullptr, nullptr, "PreviousMatchMenuItem", "Pr&evious Match",
               nullptr, "Ctrl+E", nullptr);
    AddCommand(nullptr, view, nullptr, nullptr, "NextMatchMenuItem", "Next &Match", nullptr,
               "Ctrl+M", nullptr);
    bar->addSeparator();

    // Options
    AddCommand(nullptr, options, nullptr, nullptr, "PreferencesMenuItem", "&Preferences...",
               "Set program preferences", nullptr, nullptr);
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
               "Contents...", "Show help file contents", nullptr, nullptr);
    help->addSeparator();
    AddCommand(nullptr, help, nullptr, nullptr, "AboutMenuItem", "&About...",
               "Display information about the program", nullptr, &F::AboutClick);

    for (const char* name : {"HorizontalSplitButton", "VerticalSplitButton", "BeginnerMenuItem",
                             "ExpertMenuItem", "HorizontalSplitMenuItem", "VerticalSplitMenuItem",
                             "ViewAllButton", "MatchesOnlyButton", "WholeFileButton",
                             "ViewAllMenuItem", "MatchesOnlyMenuItem", "WholefileMenuItem"})
        Commands[name]->setCheckable(true);

    // What the window carries out today; the rest arrives with its own code.
    for (const char* name :
         {"ExitMenuItem", "AboutMenuItem", "StopButton", "StopMenuItem", "CopyMenuItem",
          "SelectAllMenuItem", "BeginnerMenuItem", "ExpertMenuItem", "HorizontalSplitButton",
          "VerticalSplitButton", "HorizontalSplitMenuItem", "VerticalSplitMenuItem",
          "NewWindowButton", "NewWindowMenuItem"})
        Available[name] = true;

    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
    } icons[] = {{"OpenSearchButton", QStyle::SP_DialogOpenButton},
                 {"SaveSearchButton", QStyle::SP_DialogSaveButton},
                 {"PrintButton", QStyle::SP_FileDialogDetailedView},
                 {"NewSearchButton", QStyle::SP_FileDialogContentsView},
                 {"ReplaceButton", QStyle::SP_BrowserReload},
                 {"SearchAgainButton", QStyle::SP_FileDialogListView},
                 {"StartButton", QStyle::SP_MediaPlay},
                 {"StopButton", QStyle::SP_MediaStop},
                 {"ViewAllButton", QStyle::SP_FileDialogInfoView},
                 {"MatchesOnlyButton", QStyle::SP_FileIcon},
                 {"WholeFileButton", QStyle::SP_FileLinkIcon},
                 {"PreviousFileButton", QStyle::SP_MediaSkipBackward},
                 {"PreviousMatchButton", QStyle::SP_ArrowUp},
                 {"NextMatchButton", QStyle::SP_ArrowDown},
                 {"NextFileButton", QStyle::SP_MediaSkipForward},
                 {"HorizontalSplitButton", QStyle::SP_TitleBarShadeButton},
                 {"VerticalSplitButton", QStyle::SP_TitleBarUnshadeButton},
                 {"NewWindowButton", QStyle::SP_TitleBarNormalButton},
                 {"HelpButton", QStyle::SP_DialogHelpButton}};
    for (const auto& i : icons) Commands[i.name]->setIcon(style()->standardIcon(i.icon));
}

QAction* TMainForm::Command(const QString& objectName) const {
    return Commands.value(objectName, nullptr);
}

void TMainForm::SetAvailable(const QString& objectName, bool available) {
    Available[objectName] = available;
    UpdateCommandStates();
}

void TMainForm::SetStatusText(const QString& text) {
    StatusPanel0->setText(text);
    StatusPanel0->repaint(); // shows at once, even inside a long loop
}

QString TMainForm::StatusText() const { return StatusPanel0->text(); }

void TMainForm::SetDetailsText(int panel, const QString& text) {
    (panel == 0 ? DetailsPanel0 : DetailsPanel1)->setText(text);
}

QString TMainForm::DetailsText(int panel) const {
    return (panel == 0 ? DetailsPanel0 : DetailsPanel1)->text();
}

TWindowState TMainForm::CurrentState() const {
    TWindowState s;
    s.RunState = ProgramData.RunState;
    s.LastRunInverted = LastRunInverted;
    s.N = FileListBox->topLevelItemCount();
    s.Listed = s.N > 0;
    s.Doc = !HTMLWindow->source().isEmpty();
    s.Whole = DetailsText(1).contains("(Whole file)");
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
    // Always available: New Window, Help, the split commands, Copy.
    Enable({"NewWindowButton", "NewWindowMenuItem", "HelpButton", "HelpContentsMenuItem",
            "HorizontalSplitButton", "VerticalSplitButton", "HorizontalSplitMenuItem",
            "VerticalSplitMenuItem"},
           true);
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

void TMainForm::SetHorizontalLayout() { SplitTo(true); }
void TMainForm::SetVerticalLayout() { SplitTo(false); }
void TMainForm::HorizontalSplitClick() { SetHorizontalLayout(); }
void TMainForm::VerticalSplitClick() { SetVerticalLayout(); }

void TMainForm::BeginnerClick() {
    ProgramData.ExpertMode = false;
    UpdateCommandStates();
}

void TMainForm::ExpertClick() {
    ProgramData.ExpertMode = true;
    UpdateCommandStates();
}

void TMainForm::StopClick() {
    if (ProgramData.RunState == RunStateLoadingView) AbortLoad = true;
    // RunState 1 stops the engine once the search run is wired in.
}

void TMainForm::ExitClick() { close(); }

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
    QProcess::startDetached(QString::fromStdString(JoinPath(ExecutableFolder(), "lintrove32")),
                            {QString::fromUtf8(NewWindowMarker)});
}

void TMainForm::EditMenuClick() {
    Commands["CopyMenuItem"]->setEnabled(!HTMLWindow->source().isEmpty());
}

void TMainForm::HTMLWinCopyClick() { HTMLWindow->copy(); }
void TMainForm::SelectAllMenuItemClick() { HTMLWindow->selectAll(); }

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
    // Each value read is applied, also when a later one is missing.
    setGeometry(bounds.Left, bounds.Top, std::max(1, bounds.Width), std::max(1, bounds.Height));
    if (!PrimaryInstance) {
        // A window of New Window lies one caption height lower and to the right.
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        move(x() + caption, y() + caption);
    }
    if (!complete) ReportError(QString::fromStdString(error));
    // The split share is applied once the window has its size.
    SplitTo(ProgramData.HorizontalSplit);
    UpdateCommandStates();
}

bool TMainForm::FormCloseQuery() {
    // Closing waits until the search or the view has been stopped.
    if (ProgramData.RunState != RunStateIdle) return false;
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
    ProgramData.WriteSettings(registry);
    ReplaceData.WriteSettings(registry);
    registry.Flush();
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

} // namespace lintrove
