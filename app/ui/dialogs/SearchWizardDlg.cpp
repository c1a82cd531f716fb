// SearchWizardDlg.cpp - pages, navigation, the include lists and Finish.
#include "ui/dialogs/SearchWizardDlg.h"

#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"
#include "ui/dialogs/DialogWidgets.h"
#include "ui/dialogs/FolderTree.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lintrove {
namespace {

// ShowError passes this pair with every message of FinishClick, so its checks differ only in their
// body text.
const QString ErrorCaption = QStringLiteral("Search Assistant Error");
const QString ErrorTitle = QStringLiteral("Sorry - I can't search yet...");

// Indexes into the page vector built in the constructor, used by FinishClick to jump to the page
// that holds the missing input. They must follow that order: moving a page there without changing
// them sends the user to the wrong page. The options page is reached through LastPage().
constexpr int StringPage = 0;
constexpr int DirectoryPage = 1;
constexpr int FilespecPage = 2;

QToolButton* SmallButton(const QString& text, QWidget* parent, const char* name) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(text);
    button->setMinimumWidth(28);
    return button;
}

// Extended selection lets the user mark several rows with Ctrl or Shift, which is why the button
// handlers walk the whole list instead of taking the current row.
QListWidget* MultiSelectList(QWidget* parent, const char* name) {
    auto* list = Named(new QListWidget(parent), name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Compares whole item texts, one by one. The caller picks the case rule: file specifications are
// looked up without case, so "*.TXT" counts as "*.txt", while folders are looked up with case, so
// "/src" and "/Src" are two entries.
bool Holds(const QListWidget* list, const QString& text, Qt::CaseSensitivity cs) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, cs) == 0) return true;
    return false;
}

// Keeps the list in alphabetical order, letters compared without case.
void AddSorted(QListWidget* list, const QString& text) {
    // Walks down to the first row that belongs after the text and inserts there, so the list must
    // already be in order. With *.c, *.cpp, *.h and the new text *.css, the walk stops at *.h and
    // inserts at row 2. Texts that differ only in case are ordered by the case-sensitive
    // comparison.
    int row = 0;
    while (row < list->count()) {
        const QString other = list->item(row)->text();
        const int order = other.compare(text, Qt::CaseInsensitive);
        if (order > 0 || (order == 0 && other.compare(text) > 0)) break;
        ++row;
    }
    list->insertItem(row, text);
}

// Handlers call this before they change the list and give the result to RestoreSelection, since
// the row can't be found again once the selected items are gone. -1 means that nothing was
// selected.
int FirstSelectedRow(const QListWidget* list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) return i;
    return -1;
}

// A fixed illustration: a page of text under a magnifying glass.
QPixmap SearchPicture() {
    return AssistantPicture(QSize(98, 198), 14, [](QPainter& painter) {
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 6, Qt::SolidLine, Qt::RoundCap));
        // The handle is drawn before the lens. Its upper end lies 20 from the lens centre (12
        // across, 16 down), which is the outer edge of the rim: radius 18 plus half of the pen
        // width 4. The nearly transparent white brush lets the text under the lens show through.
        painter.drawLine(66, 112, 84, 136);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 4));
        painter.setBrush(QColor(255, 255, 255, 90));
        painter.drawEllipse(QPointF(54, 96), 18, 18);
    });
}

} // namespace

TSearchWizardDlg::TSearchWizardDlg(TSearchData& searchData, QWidget* parent)
    : TAssistantDlg(parent), TMessageHost(this), Data(searchData) {
    setObjectName("SearchWizardDlg");
    setWindowTitle(tr("Search Assistant"));
    setModal(true);
    CheckPattern = PatternErrorText;

    // The order of this vector is the page order that StringPage, DirectoryPage and FilespecPage
    // count on. The pages are made first because the code below works on their controls.
    const std::vector<QWidget*> pages{MakeStringPage(), MakeDirectoryPage(), MakeFilespecPage(),
                                      MakeOptionsPage()};
    MakeFrame(SearchPicture(), pages, {"CancelBtn", "BackBtn", "NextBtn", "FinishBtn"});
    ConnectGuarded(BackBtn, &QPushButton::clicked, this, &TSearchWizardDlg::BackClick);
    ConnectGuarded(NextBtn, &QPushButton::clicked, this, &TSearchWizardDlg::NextClick);
    ConnectGuarded(FinishBtn, &QPushButton::clicked, this, &TSearchWizardDlg::FinishClick);
    LayOutFrame();

    // AddChoice fills SrcList, so this must come after MakeFilespecPage. The built-in choices stay
    // in place unless LoadFilespecChoices finds a stored list.
    for (const std::string& choice : BuiltInChoices())
        AddChoice(FromBytes(choice));
    ShowPage(0);
}

// The starting set for SrcList and also the test for what is built in: a choice listed here never
// enters CustomChoices and so is never dropped when the list is full. An entry added here does not
// appear by itself for a user with stored choices, because loading replaces the list by what was
// stored.
TStringList TSearchWizardDlg::BuiltInChoices() {
    return {"*.*",   "*.c",    "*.cpp",  "*.dll", "*.doc", "*.exe", "*.h",
            "*.htm", "*.html", "*.java", "*.pas", "*.rtf", "*.txt"};
}

QWidget* TSearchWizardDlg::MakeStringPage() {
    auto* page = Named(new QWidget, "0String");
    auto* column = new QVBoxLayout(page);
    column->addWidget(BoldLabel(tr("Welcome to Lintrove Search Assistant"), page));
    column->addWidget(
        MakeLabel(tr("The Search Assistant will help you set up and start a search."), page));
    column->addSpacing(10);
    column->addWidget(BoldLabel(tr("What text do you want to find?"), page));
    SearchString = Named(new QLineEdit(page), "SearchString");
    column->addWidget(SearchString);
    column->addSpacing(10);
    column->addWidget(BoldLabel(tr("What type of search do you want to do?"), page));
    // This call sets the three button pointers, so it must run before they are added to the column
    // below.
    SearchModes = MakeSearchModeButtons(page, NormalSearch, tr("Normal (regular expressions)"),
                                        SoundexSearch, tr("Soundex - 'sounds like'"), QuickSearch,
                                        tr("Quick (no regular expressions)"));
    ConnectGuarded(SearchModes, &QButtonGroup::idClicked, this, &TSearchWizardDlg::SearchModeClick);
    column->addWidget(NormalSearch);
    column->addWidget(SoundexSearch);
    column->addWidget(QuickSearch);
    column->addSpacing(6);
    MatchCase = Named(new QCheckBox(tr("Match case"), page), "MatchCase");
    WholeWordsOnly = Named(new QCheckBox(tr("Find whole words only"), page), "WholeWordsOnly");
    column->addWidget(MatchCase);
    column->addWidget(WholeWordsOnly);
    column->addStretch(1);
    return page;
}

QWidget* TSearchWizardDlg::MakeDirectoryPage() {
    auto* page = Named(new QWidget, "1Directory");
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(tr("Which folders do you want to search in?"), page), 0, 0, 1, 3);
    grid->addWidget(
        MakeLabel(tr("Navigate the folders in the left-hand list, then click on the > button to ") +
                      '\n' + tr("include in the search."),
                  page),
        1, 0, 1, 3);

    CurrentPath = Named(MakeLabel(QString(), page), "CurrentPath");
    // Without an explicit minimum, a label asks for the width of its text, and a long folder path
    // would then push the whole page wider.
    CurrentPath->setMinimumWidth(1);
    grid->addWidget(CurrentPath, 2, 0, 1, 3);

    DirPicker = Named(new TFolderTree(page), "DirPicker");
    DrivePicker = Named(new QComboBox(page), "DrivePicker");
    // The label is more than a display: InclDirBtnClick takes the folder to include from its text,
    // and FormShow reopens the folder it names. It therefore has to follow every change in the
    // tree.
    connect(DirPicker, &TFolderTree::SelectedPathChanged, CurrentPath, &QLabel::setText);
    ConnectGuarded(DrivePicker, &QComboBox::activated, this, &TSearchWizardDlg::DrivePickerChange);
    auto* pickers = new QVBoxLayout;
    pickers->addWidget(DirPicker, 1);
    pickers->addWidget(DrivePicker);
    // The tree and the drive box span rows 3 and 4, because the right-hand column uses row 3 for
    // its "Include" caption and row 4 for the list.
    grid->addLayout(pickers, 3, 0, 2, 1);

    InclDirBtn = SmallButton(QStringLiteral(">"), page, "InclDirBtn");
    ExclDirBtn = SmallButton(QStringLiteral("<"), page, "ExclDirBtn");
    ExclDirBtn->setEnabled(false);
    ConnectGuarded(InclDirBtn, &QToolButton::clicked, this, &TSearchWizardDlg::InclDirBtnClick);
    ConnectGuarded(ExclDirBtn, &QToolButton::clicked, this, &TSearchWizardDlg::ExclDirBtnClick);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(InclDirBtn);
    moves->addWidget(ExclDirBtn);
    moves->addStretch(1);
    grid->addLayout(moves, 4, 1);

    DirectoryList = MultiSelectList(page, "DirectoryList");
    // A double click first selects the row under the mouse, so the button's handler can serve here
    // too and finds that row as its selection.
    ConnectGuarded(DirectoryList, &QListWidget::itemDoubleClicked, this,
                   &TSearchWizardDlg::ExclDirBtnClick);
    grid->addWidget(MakeLabel(tr("Include"), page), 3, 2);
    grid->addWidget(DirectoryList, 4, 2);

    RecurseSubdirs = Named(new QCheckBox(tr("&Search in subfolders"), page), "RecurseSubdirs");
    grid->addWidget(RecurseSubdirs, 5, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* TSearchWizardDlg::MakeFilespecPage() {
    auto* page = Named(new QWidget, "2Filespec");
    auto* grid = new QGridLayout(page);
    grid->addWidget(BoldLabel(tr("What files do you want to search?"), page), 0, 0, 1, 3);
    grid->addWidget(
        MakeLabel(tr("Double-click on the types of files you want to search in the left-hand") +
                      '\n' +
                      tr("list, or type a new extension in the Custom File Specification box."),
                  page),
        1, 0, 1, 3);

    SrcList = MultiSelectList(page, "SrcList");
    ConnectGuarded(SrcList, &QListWidget::itemDoubleClicked, this,
                   &TSearchWizardDlg::IncludeBtnClick);
    grid->addWidget(MakeLabel(tr("File Types"), page), 2, 0);
    grid->addWidget(SrcList, 3, 0);

    IncludeBtn = SmallButton(QStringLiteral(">"), page, "IncludeBtn");
    ExcludeBtn = SmallButton(QStringLiteral("<"), page, "ExcludeBtn");
    ExcludeBtn->setEnabled(false);
    ConnectGuarded(IncludeBtn, &QToolButton::clicked, this, &TSearchWizardDlg::IncludeBtnClick);
    ConnectGuarded(ExcludeBtn, &QToolButton::clicked, this, &TSearchWizardDlg::ExcludeBtnClick);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(IncludeBtn);
    moves->addWidget(ExcludeBtn);
    moves->addStretch(1);
    grid->addLayout(moves, 3, 1);

    FileSpecList = MultiSelectList(page, "FileSpecList");
    ConnectGuarded(FileSpecList, &QListWidget::itemDoubleClicked, this,
                   &TSearchWizardDlg::ExcludeBtnClick);
    grid->addWidget(MakeLabel(tr("Include"), page), 2, 2);
    grid->addWidget(FileSpecList, 3, 2);

    grid->addWidget(MakeLabel(tr("Custom file specification:"), page), 4, 0);
    FileSpecEdit = Named(new QLineEdit(page), "FileSpecEdit");
    FileSpecEditInclButton = SmallButton(QStringLiteral(">"), page, "FileSpecEditInclButton");
    FileSpecEditInclButton->setEnabled(false);
    // Any change of the text enables the button, even one that leaves the box empty.
    // FileSpecEditInclButtonClick therefore has to cope with blank text.
    connect(FileSpecEdit, &QLineEdit::textChanged, FileSpecEditInclButton,
            [this](const QString&) { FileSpecEditInclButton->setEnabled(true); });
    ConnectGuarded(FileSpecEditInclButton, &QToolButton::clicked, this,
                   &TSearchWizardDlg::FileSpecEditInclButtonClick);
    grid->addWidget(FileSpecEdit, 5, 0);
    grid->addWidget(FileSpecEditInclButton, 5, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TSearchWizardDlg::MakeOptionsPage() {
    auto* page = Named(new QWidget, "3Options");
    auto* column = new QVBoxLayout(page);
    column->addWidget(BoldLabel(tr("Congratulations!"), page));
    column->addWidget(
        MakeLabel(tr("You are now ready to search. Press the Finish button to go!"), page));
    column->addStretch(1);
    column->addWidget(
        MakeLabel(tr("When you are familiar with the way Lintrove works, ") + '\n' +
                      tr("you may wish to switch to Expert mode.") + '\n' +
                      tr("You can do this by selecting 'Expert Mode' on the 'Options' menu."),
                  page));
    column->addStretch(1);
    return page;
}

void TSearchWizardDlg::ShowPage(int n) {
    // Only ShowPage decides which button Enter presses.
    n = ShowFramePage(n);
    // Finish can be pressed on every page, not just the last one, so FinishClick cannot assume
    // that the user has visited the other pages and has to check all required input itself.
    FinishBtn->setEnabled(true);
    NextBtn->setDefault(n < LastPage());
    FinishBtn->setDefault(n == LastPage());
}

void TSearchWizardDlg::NextClick() {
    // Search Files in List needs neither folders nor file types.
    ShowPage(Data.SearchFilesInList ? LastPage() : CurrentPage() + 1);
}

void TSearchWizardDlg::BackClick() {
    // Mirrors the jump in NextClick: in list mode Next goes from the first page straight to the
    // last, and Back returns straight to page 0 without passing the folder and file type pages.
    ShowPage(Data.SearchFilesInList ? 0 : CurrentPage() - 1);
}

void TSearchWizardDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow for those would throw the user back to page 0 and overwrite what
    // was typed.
    if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

void TSearchWizardDlg::FormShow() {
    ShowPage(0);
    SearchString->setFocus();

    // Reopen the folder the user last stood on; at the very first showing
    // that is the current folder.
    Drives = DriveList();
    DrivePicker->clear();
    // Filling the box and setting its index from code does not emit activated, which reports user
    // choices only, so DrivePickerChange does not run here and the remembered path is what gets
    // opened.
    DrivePicker->addItems(Drives);
    const QString path = CurrentPath->text().isEmpty() ? QDir::currentPath() : CurrentPath->text();
    DrivePicker->setCurrentIndex(DrivePicker->findText(DriveOf(Drives, path)));
    DirPicker->OpenFolder(path);
    // Reads the path back from the tree, so the label shows the folder the tree really stands on
    // rather than the one that was asked for.
    CurrentPath->setText(DirPicker->SelectedPath());

    FileSpecEditInclButton->setEnabled(false);
    SearchString->setText(FromBytes(Data.SearchString));
    // The include lists are not cleared between showings: entries from an earlier showing stay,
    // and those in Data are added if they are not there yet. An entry the user removed before
    // cancelling comes back as long as Data still holds it.
    for (const std::string& spec : Data.FileSpecs)
        if (!Holds(FileSpecList, FromBytes(spec), Qt::CaseInsensitive))
            FileSpecList->addItem(FromBytes(spec));
    for (const std::string& folder : Data.Folders)
        if (!Holds(DirectoryList, FromBytes(folder), Qt::CaseSensitive))
            DirectoryList->addItem(FromBytes(folder));

    MatchCase->setChecked(Data.MatchCase);
    WholeWordsOnly->setChecked(Data.WholeWordsOnly);
    RecurseSubdirs->setChecked(Data.RecurseSubdirectories);
    CheckSearchMode(SearchModes, Data.SearchMode);
    // Brings the two check boxes in line with the mode just taken from Data, as the handler is
    // otherwise run only by a click on a mode button.
    SearchModeClick();
    UpdateListButtons();
}

void TSearchWizardDlg::SearchModeClick() {
    // The check marks stay; they act in normal mode only.
    const bool normal = NormalSearch->isChecked();
    MatchCase->setEnabled(normal);
    WholeWordsOnly->setEnabled(normal);
}

void TSearchWizardDlg::DrivePickerChange() {
    DirPicker->OpenFolder(DrivePicker->currentText());
    CurrentPath->setText(DirPicker->SelectedPath());
}

void TSearchWizardDlg::InclDirBtnClick() {
    const QString folder = CurrentPath->text();
    // Including a folder twice adds nothing, and an empty path is ignored.
    if (!folder.isEmpty() && !Holds(DirectoryList, folder, Qt::CaseSensitive))
        DirectoryList->addItem(folder);
    UpdateListButtons();
}

void TSearchWizardDlg::ExclDirBtnClick() {
    const int first = FirstSelectedRow(DirectoryList);
    // Goes from the bottom up, so that removing a row does not shift the rows still to be visited.
    // takeItem hands the item over to the caller, so it must be deleted here.
    for (int i = DirectoryList->count() - 1; i >= 0; --i)
        if (DirectoryList->item(i)->isSelected()) delete DirectoryList->takeItem(i);
    RestoreSelection(DirectoryList, first);
}

void TSearchWizardDlg::IncludeBtnClick() {
    const int first = FirstSelectedRow(SrcList);
    // From the last entry to the first: several choices arrive in reverse order.
    for (int i = SrcList->count() - 1; i >= 0; --i) {
        const QListWidgetItem* item = SrcList->item(i);
        // The choice is copied, not moved: it stays in SrcList and can be included again after it
        // was excluded.
        if (item->isSelected() && !Holds(FileSpecList, item->text(), Qt::CaseInsensitive))
            FileSpecList->addItem(item->text());
    }
    RestoreSelection(SrcList, first);
}

void TSearchWizardDlg::ExcludeBtnClick() {
    const int first = FirstSelectedRow(FileSpecList);
    for (int i = FileSpecList->count() - 1; i >= 0; --i) {
        if (!FileSpecList->item(i)->isSelected()) continue;
        const QString text = FileSpecList->item(i)->text();
        // The specification may be absent from the choices, either because it came from Data or
        // because the size limit dropped it. Adding it before it leaves the include list keeps it
        // available on the left; if it is already there, AddChoice does nothing.
        AddChoice(text);
        delete FileSpecList->takeItem(i);
    }
    RestoreSelection(FileSpecList, first);
}

void TSearchWizardDlg::FileSpecEditInclButtonClick() {
    // Blanks around a typed specification are never part of it.
    const QString spec = FileSpecEdit->text().trimmed();
    if (!spec.isEmpty()) {
        if (!Holds(FileSpecList, spec, Qt::CaseInsensitive)) FileSpecList->addItem(spec);
        // A custom specification becomes a stored choice.
        AddChoice(spec);
    }
    // Clearing the box emits textChanged, which enables the button again. The button must
    // therefore be disabled after this, not before.
    FileSpecEdit->clear();
    UpdateListButtons();
    FileSpecEditInclButton->setEnabled(false);
}

static_assert(TSearchWizardDlg::MaxFilespecChoices == StoredListLast + 1,
              "the store reads back values 0 to StoredListLast");

bool TSearchWizardDlg::IsBuiltInChoice(const QString& choice) {
    for (const std::string& builtIn : BuiltInChoices())
        if (choice.compare(FromBytes(builtIn), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Adds a choice once, in sorted position, and keeps SrcList within MaxFilespecChoices.
// CustomChoices holds the custom entries oldest first. If the list is full and "*.abc" is the
// oldest custom choice, adding "*.xyz" briefly makes it one too long, then "*.abc" leaves both
// lists. Adding a choice that is already there does not renew its age.
void TSearchWizardDlg::AddChoice(const QString& choice) {
    if (Holds(SrcList, choice, Qt::CaseInsensitive)) return;
    AddSorted(SrcList, choice);
    if (!IsBuiltInChoice(choice)) CustomChoices.append(choice);
    while (SrcList->count() > MaxFilespecChoices && !CustomChoices.isEmpty()) {
        const QString oldest = CustomChoices.takeFirst();
        for (int i = 0; i < SrcList->count(); ++i) {
            // An exact comparison is enough, because the same string was put into both SrcList and
            // CustomChoices.
            if (SrcList->item(i)->text() == oldest) {
                delete SrcList->takeItem(i);
                break;
            }
        }
    }
}

void TSearchWizardDlg::RestoreSelection(QListWidget* list, int index) {
    list->setFocus();
    if (list->count() > 0) {
        // Selects the row that moved up into the gap, or the last row if the gap was at the end.
        // If rows 3 and 4 of five are removed, index is 3 and count is 3, so row 2 is selected.
        // With nothing selected before, index is -1 and row 0 is taken, so the next press of the
        // button has something to act on.
        const int row = index < 0 ? 0 : std::min(index, list->count() - 1);
        list->setCurrentRow(row, QItemSelectionModel::Select);
    }
    UpdateListButtons();
}

// The buttons depend on whether their list has rows, not on a selection. Code that adds or removes
// rows has to end with this call, directly or through RestoreSelection.
void TSearchWizardDlg::UpdateListButtons() {
    IncludeBtn->setEnabled(SrcList->count() > 0);
    ExcludeBtn->setEnabled(FileSpecList->count() > 0);
    ExclDirBtn->setEnabled(DirectoryList->count() > 0);
}

void TSearchWizardDlg::ShowError(const QString& text, int page, QWidget* focus) {
    Message(ErrorCaption, ErrorTitle, text);
    // The page is switched before the focus is set, because the control to be focused may be on a
    // page that is hidden until then. A null focus leaves the focus where the page switch put it.
    ShowPage(page);
    if (focus) focus->setFocus();
}

// Runs all checks before the first write, so a failed check leaves Data as it was. The first
// failure ends the method, and ShowError moves to the page where the input belongs. Only when
// everything passes are the controls copied into Data and the dialog accepted.
void TSearchWizardDlg::FinishClick() {
    const QString searchText = SearchString->text();
    if (searchText.isEmpty()) {
        ShowError(tr("You haven't entered the text you want to find. Press the OK button below, "
                     "then type the text in."),
                  StringPage, SearchString);
        return;
    }
    // Only normal mode treats the text as a regular expression, so characters such as an unclosed
    // bracket must not be refused in the other two modes. CheckPattern returns an empty string for
    // a valid pattern.
    if (NormalSearch->isChecked()) {
        const std::string error =
            CheckPattern(EnginePatternText(ToBytes(searchText), MatchCase->isChecked()));
        if (!error.empty()) {
            ShowError(tr("There is an error in the regular expression: ") + FromBytes(error) +
                          tr(". Please correct."),
                      StringPage, SearchString);
            return;
        }
    }
    if (FileSpecList->count() == 0) {
        ShowError(tr("You haven't entered which files you want to search. Press the OK button "
                     "below, then pick one or more filespecs from the list on the left."),
                  FilespecPage, nullptr);
        return;
    }
    if (DirectoryList->count() == 0) {
        ShowError(tr("You haven't entered which folders you want to search in. Press the OK "
                     "button below, then pick one or more folders from the box on the left."),
                  DirectoryPage, nullptr);
        return;
    }

    Data.FileSpecs.clear();
    Data.Folders.clear();
    for (int i = 0; i < FileSpecList->count(); ++i) {
        const QString spec = FileSpecList->item(i)->text();
        bool held = false;
        // Uses the same case rule as Holds, so the first spelling in the list wins. The folders
        // below are compared byte for byte instead.
        for (const std::string& s : Data.FileSpecs)
            held = held || FromBytes(s).compare(spec, Qt::CaseInsensitive) == 0;
        if (!held) Data.FileSpecs.push_back(ToBytes(spec));
    }
    for (int i = 0; i < DirectoryList->count(); ++i) {
        const std::string folder = ToBytes(DirectoryList->item(i)->text());
        if (std::find(Data.Folders.begin(), Data.Folders.end(), folder) == Data.Folders.end())
            Data.Folders.push_back(folder);
    }
    Data.SearchString = ToBytes(searchText);
    Data.MatchCase = MatchCase->isChecked();
    Data.WholeWordsOnly = WholeWordsOnly->isChecked();
    Data.RecurseSubdirectories = RecurseSubdirs->isChecked();
    // The assistant has no controls for date and size filters. A filter left in Data from before
    // would otherwise stay active and hide matches without the user seeing why.
    Data.DateFilterMode = TDateFilterMode::None;
    Data.SizeFilterMode = TSizeFilterMode::None;
    Data.CountFilesFirst = true;
    Data.SearchMode = CheckedSearchMode(SearchModes);
    accept();
}

void TSearchWizardDlg::LoadFilespecChoices() {
    TRegistry registry;
    LoadFilespecChoices(registry);
}

void TSearchWizardDlg::LoadFilespecChoices(TRegistry& registry) {
    TStringList choices;
    // If nothing could be read, the method returns before clearing, so the present choices remain.
    if (!ReadFilespecChoices(registry, choices)) return;
    // The stored order is the custom choices' age.
    SrcList->clear();
    CustomChoices.clear();
    // Going through AddChoice sorts the entries, drops duplicates, applies the size limit and
    // rebuilds CustomChoices, with the first stored custom choice as the oldest.
    for (const std::string& choice : choices)
        AddChoice(FromBytes(choice));
    UpdateListButtons();
}

void TSearchWizardDlg::SaveFilespecChoices() const {
    TRegistry registry;
    SaveFilespecChoices(registry);
    // Only this overload flushes; a caller that passes its own registry decides when to do so.
    registry.Flush();
}

void TSearchWizardDlg::SaveFilespecChoices(TRegistry& registry) const {
    TStringList choices;
    // Built-in choices are stored first, in list order, and the custom ones after them, oldest
    // first. Storing SrcList as it is shown would put the custom choices in alphabetical order,
    // and after the next load the wrong one would be dropped first.
    for (int i = 0; i < SrcList->count(); ++i)
        if (!CustomChoices.contains(SrcList->item(i)->text()))
            choices.push_back(ToBytes(SrcList->item(i)->text()));
    for (const QString& custom : CustomChoices)
        choices.push_back(ToBytes(custom));
    WriteFilespecChoices(registry, choices);
}

} // namespace lintrove
