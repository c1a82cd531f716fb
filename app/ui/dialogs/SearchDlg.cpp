// SearchDlg.cpp - pages, show step, enabling rules and the checks of OK.
#include "ui/dialogs/SearchDlg.h"

#include "model/StoredSettings.h"
#include "platform/persistence/Registry.h"
#include "ui/dialogs/DialogWidgets.h"
#include "ui/dialogs/InfoDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lintrove {
namespace {

// ShowError uses this caption and title for every failed check of OK; only the text below them
// differs.
const QString ErrorCaption = QStringLiteral("Search Criteria Error");
const QString ErrorTitle = QStringLiteral("Invalid Criteria:");

// Sizes are shown and edited in thousands of bytes.
constexpr int32_t SizeUnit = 1000;

// Makes an editable list box whose typed text and item list are separate: the text is what a
// search uses, the items are the history read by Items and filled by SetItems and RememberText.
QComboBox* HistoryBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    // Items enter the list only through an accepted OK, and the typed text
    // is never completed behind the user's back.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    // The width follows a fixed 30 characters rather than the longest item, so one long folder
    // list in the history cannot stretch the dialog.
    box->setMinimumContentsLength(30);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// The range also limits values set by the program: QSpinBox moves an outside value to the nearest
// end. A stored FieldNumber of 0 is therefore shown as 1, and OK writes 1 back.
QSpinBox* SpinField(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    spin->setWrapping(false);
    spin->setMinimumWidth(64);
    return spin;
}

QFrame* Rule(QWidget* parent, const char* name) {
    auto* rule = Named(new QFrame(parent), name);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

// Returns the items from top to bottom. Text that was typed but not yet remembered is not among
// them.
TStringList Items(const QComboBox* box) {
    TStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ToBytes(box->itemText(i)));
    return items;
}

void SetItems(QComboBox* box, const TStringList& items) {
    // The text is saved first because clear() empties the edit field, and adding the first item to
    // an empty box makes it current and copies it into the field. Putting the text back lets a
    // history load leave the user's entry alone.
    const QString text = box->currentText();
    box->clear();
    for (const std::string& item : items)
        box->addItem(FromBytes(item));
    box->setEditText(text);
}

// The current text becomes the list's first item unless the list already
// holds it (compared without case, or with case for folder texts).
void RememberText(QComboBox* box, bool caseSensitive) {
    const QString text = box->currentText();
    // MatchFixedString compares whole strings and ignores case unless told otherwise. With "Foo"
    // in the list, "foo" adds nothing, while "/Src" and "/src" both stay in the folder list, where
    // case counts.
    Qt::MatchFlags flags = Qt::MatchFixedString;
    if (caseSensitive) flags |= Qt::MatchCaseSensitive;
    // A text that is found keeps its old place; it is not moved to the top.
    if (box->findText(text, flags) >= 0) return;
    box->insertItem(0, text);
    box->setEditText(text);
}

// The ways a control holds a field of TSearchData.
TFieldBinding CheckBinding(TSearchData& data, QCheckBox* box, bool TSearchData::*field) {
    // The first function is the binding's Show (data to control), the second its Take (control to
    // data). The data is captured by reference and the box by pointer, so the box must already
    // exist when the binding is made.
    return {[&data, box, field] { box->setChecked(data.*field); },
            [&data, box, field] { data.*field = box->isChecked(); }};
}

// A spin control shows the field divided by unit.
TFieldBinding SpinBinding(TSearchData& data, QSpinBox* spin, int32_t TSearchData::*field,
                          int32_t unit = 1) {
    // The division drops the remainder: with a unit of 1000, a stored 1500 is shown as 1 and taken
    // back as 1000. The largest size field, 1000 times 1000, fits easily in 32 bits.
    return {[&data, spin, field, unit] { spin->setValue(data.*field / unit); },
            [&data, spin, field, unit] { data.*field = spin->value() * unit; }};
}

TFieldBinding TextBinding(TSearchData& data, QComboBox* box, std::string TSearchData::*field) {
    // The text goes over as it stands, so a separator picked as "Tab" is stored as that word, not
    // as a tab character.
    return {[&data, box, field] { box->setEditText(FromBytes(data.*field)); },
            [&data, box, field] { data.*field = ToBytes(box->currentText()); }};
}

// A mode chosen by one of its radio buttons; a value without a button, or
// no button checked, is the first button's.
template <class Mode>
TFieldBinding ChoiceBinding(TSearchData& data, Mode TSearchData::*field,
                            std::vector<std::pair<QRadioButton*, Mode>> buttons) {
    // Both functions capture the button list by value because the parameter is gone once this
    // function returns. The list must hold at least one entry, since its front is the fallback.
    auto show = [&data, field, buttons] {
        QRadioButton* chosen = buttons.front().first;
        for (const auto& [button, value] : buttons)
            if (data.*field == value) chosen = button;
        // Checking one button is enough: the others in its exclusive set are unchecked by Qt.
        chosen->setChecked(true);
    };
    auto take = [&data, field, buttons] {
        // The fallback is written first and then replaced by the checked button's value, so the
        // field ends up with one of the listed values whatever it held before.
        data.*field = buttons.front().second;
        for (const auto& [button, value] : buttons)
            if (button->isChecked()) data.*field = value;
    };
    return {show, take};
}

} // namespace

// Builds the pages, then the buttons, then the bindings. The data is held by reference and must
// outlive the dialog. Nothing is loaded into the controls here; FormShow does that at each
// showing.
TSearchDlg::TSearchDlg(TSearchData& searchData, QWidget* parent)
    : QDialog(parent), TMessageHost(this), Data(searchData) {
    setObjectName("SearchDlg");
    setWindowTitle(tr("Search Criteria"));
    setModal(true);

    // Both steps go through replaceable function members: OKClick calls CheckPattern and
    // PickFolderClick calls ChooseFolder. These are the defaults, and another function can be
    // assigned after construction.
    CheckPattern = PatternErrorText;
    ChooseFolder = ChooseFolderDialog;

    PageControl = Named(new QTabWidget(this), "PageControl");
    General = MakeGeneralPage();
    TextFileFormat = MakeTextFileFormatPage();
    Filters = MakeFiltersPage();
    RegExpHelp = MakeRegExpHelpPage();
    PageControl->addTab(General, tr("General"));
    PageControl->addTab(TextFileFormat, tr("Text file format"));
    PageControl->addTab(Filters, tr("Filters"));
    PageControl->addTab(RegExpHelp, tr("Regular expression lookup"));

    OKButton = Named(new QPushButton(tr("&OK"), this), "OKButton");
    CancelButton = Named(new QPushButton(tr("Cancel"), this), "CancelButton");
    HelpButton = Named(new QPushButton(tr("&Help"), this), "HelpButton");
    for (QPushButton* button : {OKButton, CancelButton, HelpButton})
        button->setAutoDefault(false);
    OKButton->setDefault(true);
    ConnectGuarded(OKButton, &QPushButton::clicked, this, &TSearchDlg::OKClick);
    // Cancel goes straight to reject and runs none of OKClick, so pressing it writes nothing to
    // the data.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(HelpButton, &QPushButton::clicked, this, &TSearchDlg::HelpClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl, 1);
    column->addLayout(buttons);
    // Must stay after the page makers: the bindings copy the control pointers, which are null
    // until the pages exist.
    MakeBindings();
}

// Lays the page out on a four-column grid: search text in row 0, modes and options in row 1, files
// in rows 3 and 4, folders in rows 6 and 7, with a rule between the blocks. Controls that FormShow
// hides are kept as members.
QWidget* TSearchDlg::MakeGeneralPage() {
    auto* page = Named(new QWidget, "General");
    auto* grid = new QGridLayout(page);

    SearchString = HistoryBox(page, "SearchString");
    QLabel* searchLabel = MakeLabel(tr("&Search String:"), page, "SearchStringLabel");
    searchLabel->setBuddy(SearchString);
    grid->addWidget(searchLabel, 0, 0);
    grid->addWidget(SearchString, 0, 1, 1, 3);

    SearchModes = MakeSearchModeButtons(page, NormalSearch, tr("&Normal (Regular expressions)"),
                                        SoundexSearch, tr("Sounde&x"), QuickSearch,
                                        tr("&Quick (No regular expressions)"));
    // idClicked comes from clicks, not from setChecked, so loading a mode does not reach this
    // slot. FormShow has to set the enabled states itself.
    ConnectGuarded(SearchModes, &QButtonGroup::idClicked, this, &TSearchDlg::SearchModeClick);

    WholeWordsOnly = Named(new QCheckBox(tr("&Whole Words Only"), page), "WholeWordsOnly");
    MatchCase = Named(new QCheckBox(tr("&Match Case"), page), "MatchCase");
    Invert = Named(new QCheckBox(tr("In&vert match (-v)"), page), "Invert");
    StopAfterFirst = Named(new QCheckBox(tr("Sto&p after first match"), page), "StopAfterFirst");

    auto* modeColumn = new QVBoxLayout;
    modeColumn->addWidget(NormalSearch);
    modeColumn->addWidget(SoundexSearch);
    modeColumn->addWidget(QuickSearch);
    modeColumn->addStretch(1);
    auto* optionColumn = new QVBoxLayout;
    optionColumn->addWidget(WholeWordsOnly);
    optionColumn->addWidget(MatchCase);
    optionColumn->addWidget(Invert);
    optionColumn->addWidget(StopAfterFirst);
    grid->addLayout(modeColumn, 1, 0, 1, 2);
    grid->addLayout(optionColumn, 1, 2, 1, 2);

    BevelOne = Rule(page, "BevelOne");
    grid->addWidget(BevelOne, 2, 0, 1, 4);

    FileSpec = HistoryBox(page, "FileSpec");
    FileSpecLabel = MakeLabel(tr("&File Specifications:"), page, "FileSpecLabel");
    FileSpecLabel->setBuddy(FileSpec);
    // The note takes the place of the file specification row while that row
    // is hidden.
    ZIPNote =
        MakeLabel(tr("Please note that files within ZIPs will not be included in this search."),
                  page, "ZIPNote");
    ZIPNote->setWordWrap(true);
    // Starts hidden because it shares row 3 with the file specification; FormShow shows one or the
    // other.
    ZIPNote->hide();
    grid->addWidget(FileSpecLabel, 3, 0);
    grid->addWidget(FileSpec, 3, 1, 1, 3);
    grid->addWidget(ZIPNote, 3, 0, 1, 4);

    SkipText = Named(new QCheckBox(tr("Skip &Text Files"), page), "SkipText");
    SkipBinary = Named(new QCheckBox(tr("Skip &Binary Files"), page), "SkipBinary");
    SearchZIPs = Named(new QCheckBox(tr("Look in &ZIPs"), page), "SearchZIPs");
    auto* fileOptions = new QHBoxLayout;
    fileOptions->addWidget(SkipText);
    fileOptions->addWidget(SkipBinary);
    fileOptions->addWidget(SearchZIPs);
    fileOptions->addStretch(1);
    grid->addLayout(fileOptions, 4, 0, 1, 4);

    BevelTwo = Rule(page, "BevelTwo");
    grid->addWidget(BevelTwo, 5, 0, 1, 4);

    Folders = HistoryBox(page, "Folders");
    FolderLabel = MakeLabel(tr("Fol&ders:"), page, "FolderLabel");
    FolderLabel->setBuddy(Folders);
    // The button replaces the whole folder text with the folder picked; see PickFolderClick.
    PickFolder = Named(new QToolButton(page), "PickFolder");
    PickFolder->setText(QStringLiteral("..."));
    ConnectGuarded(PickFolder, &QToolButton::clicked, this, &TSearchDlg::PickFolderClick);
    grid->addWidget(FolderLabel, 6, 0);
    grid->addWidget(Folders, 6, 1, 1, 2);
    grid->addWidget(PickFolder, 6, 3);

    RecurseSubdirs = Named(new QCheckBox(tr("&Recurse folders"), page), "RecurseSubdirs");
    CountFilesFirst = Named(new QCheckBox(tr("&Count Files First"), page), "CountFilesFirst");
    SkipUnderscoreDirs = Named(new QCheckBox(tr("S&kip _vti*"), page), "SkipUnderscoreDirs");
    auto* folderOptions = new QHBoxLayout;
    folderOptions->addWidget(RecurseSubdirs);
    folderOptions->addWidget(CountFilesFirst);
    folderOptions->addWidget(SkipUnderscoreDirs);
    folderOptions->addStretch(1);
    grid->addLayout(folderOptions, 7, 0, 1, 4);

    // Extra width goes to column 2, which the edit fields span. Row 8 holds nothing and takes the
    // extra height, which keeps the rows above together at the top.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(8, 1);
    return page;
}

// Three formats, each with its own fields beneath it. TextFileFormatClick enables only the fields
// of the chosen one, so a new field must be added there as well as to the bindings.
QWidget* TSearchDlg::MakeTextFileFormatPage() {
    auto* page = Named(new QWidget, "TextFileFormat");
    auto* column = new QVBoxLayout(page);
    auto* group = new QGroupBox(tr("&Text file format:"), page);
    column->addWidget(group);
    column->addStretch(1);
    auto* grid = new QGridLayout(group);

    NormalFormat = Named(new QRadioButton(tr("&Normal (unformatted)"), group), "NormalFormat");
    NormalFormat->setChecked(true);
    NormalLabel1 = MakeLabel(tr("Treat each line of text files as plain, unformatted, text"), group,
                             "NormalLabel1");
    NormalLabel2 = BoldLabel(tr("If in doubt, leave this selected"), group);
    NormalLabel2->setObjectName("NormalLabel2");
    grid->addWidget(NormalFormat, 0, 0, 1, 3);
    grid->addWidget(NormalLabel1, 1, 1, 1, 2);
    grid->addWidget(NormalLabel2, 2, 1, 1, 2);

    DelimitedFormat = Named(new QRadioButton(tr("&Delimited list"), group), "DelimitedFormat");
    SeparatorChar = Named(new QComboBox(group), "SeparatorChar");
    SeparatorChar->setEditable(true);
    // Unlike the history boxes this list is fixed: a separator typed by hand is used and stored,
    // but does not become an item.
    SeparatorChar->setInsertPolicy(QComboBox::NoInsert);
    SeparatorChar->setCompleter(nullptr);
    SeparatorChar->addItems(
        {QStringLiteral(","), QStringLiteral(";"), QStringLiteral("Tab"), QStringLiteral("Space")});
    SeparatorLabel =
        MakeLabel(tr("Text files are delimited lists separated by a:"), group, "SeparatorLabel");
    SeparatorLabel->setBuddy(SeparatorChar);
    // Field numbers and positions count from 1, so the lower end of these ranges is 1, not 0.
    FieldNumber = SpinField(group, "FieldNumber", 1, 100);
    FieldNumberLabel = MakeLabel(tr("Search in field number:"), group, "FieldNumberLabel");
    FieldNumberLabel->setBuddy(FieldNumber);
    grid->addWidget(DelimitedFormat, 3, 0, 1, 3);
    grid->addWidget(SeparatorLabel, 4, 1);
    grid->addWidget(SeparatorChar, 4, 2);
    grid->addWidget(FieldNumberLabel, 5, 1);
    grid->addWidget(FieldNumber, 5, 2);

    FixedWidthFormat = Named(new QRadioButton(tr("&Fixed-width list"), group), "FixedWidthFormat");
    FieldStart = SpinField(group, "FieldStart", 1, 1000);
    FieldStartLabel =
        MakeLabel(tr("Search the field beginning at position:"), group, "FieldStartLabel");
    FieldStartLabel->setBuddy(FieldStart);
    FieldWidth = SpinField(group, "FieldWidth", 1, 1000);
    FieldWidthLabel = MakeLabel(tr("Width of this field:"), group, "FieldWidthLabel");
    FieldWidthLabel->setBuddy(FieldWidth);
    grid->addWidget(FixedWidthFormat, 6, 0, 1, 3);
    grid->addWidget(FieldStartLabel, 7, 1);
    grid->addWidget(FieldStart, 7, 2);
    grid->addWidget(FieldWidthLabel, 8, 1);
    grid->addWidget(FieldWidth, 8, 2);
    // The radio buttons start in column 0 and span three columns, while their fields start in
    // column 1. The minimum width of column 0 is therefore the indent of the fields.
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(3, 1);

    // The ids are the enum values, but the slot reads the buttons and ignores the id. The choice
    // is stored through the ChoiceBinding in MakeBindings, which pairs each button with its value
    // again.
    auto* formats = new QButtonGroup(page);
    formats->addButton(NormalFormat, static_cast<int>(TTextFileFormat::WholeLine));
    formats->addButton(DelimitedFormat, static_cast<int>(TTextFileFormat::Delimited));
    formats->addButton(FixedWidthFormat, static_cast<int>(TTextFileFormat::FixedWidth));
    ConnectGuarded(formats, &QButtonGroup::idClicked, this, &TSearchDlg::TextFileFormatClick);
    return page;
}

// No value here is enabled or disabled by the choice of filter. All of them stay editable, and OK
// stores the numbers even when their filter is not chosen.
QWidget* TSearchDlg::MakeFiltersPage() {
    auto* page = Named(new QWidget, "Filters");
    auto* column = new QVBoxLayout(page);

    auto* dateGroup = new QGroupBox(tr("Date"), page);
    auto* dates = new QGridLayout(dateGroup);
    // No QButtonGroup is needed on this page: radio buttons exclude each other within one parent,
    // and the date and size buttons have different group boxes as parents. Moving them to a common
    // parent would join the two questions.
    DateNone = Named(new QRadioButton(tr("No date filter"), dateGroup), "DateNone");
    DateLess = Named(new QRadioButton(tr("Less than"), dateGroup), "DateLess");
    DateGreater = Named(new QRadioButton(tr("Greater than"), dateGroup), "DateGreater");
    DateBetween = Named(new QRadioButton(tr("Between dates"), dateGroup), "DateBetween");
    DateNone->setChecked(true);
    DateLessEdit = SpinField(dateGroup, "DateLessEdit", 0, 100);
    DateGreaterEdit = SpinField(dateGroup, "DateGreaterEdit", 0, 100);
    // The dates are plain text fields, so unlike the spin fields they can hold anything; OKClick
    // parses them when a date filter is chosen.
    DateMinEdit = Named(new QLineEdit(dateGroup), "DateMinEdit");
    DateMaxEdit = Named(new QLineEdit(dateGroup), "DateMaxEdit");
    dates->addWidget(DateNone, 0, 0);
    dates->addWidget(DateLess, 1, 0);
    dates->addWidget(DateLessEdit, 1, 1);
    dates->addWidget(MakeLabel(tr("days old"), dateGroup), 1, 2, 1, 2);
    dates->addWidget(DateGreater, 2, 0);
    dates->addWidget(DateGreaterEdit, 2, 1);
    dates->addWidget(MakeLabel(tr("days old"), dateGroup), 2, 2, 1, 2);
    dates->addWidget(DateBetween, 3, 0);
    dates->addWidget(DateMinEdit, 3, 1);
    dates->addWidget(MakeLabel(QStringLiteral("---"), dateGroup), 3, 2);
    dates->addWidget(DateMaxEdit, 3, 3);
    dates->setColumnStretch(4, 1);

    auto* sizeGroup = new QGroupBox(tr("Size"), page);
    auto* sizes = new QGridLayout(sizeGroup);
    SizeNone = Named(new QRadioButton(tr("No size filter"), sizeGroup), "SizeNone");
    SizeLess = Named(new QRadioButton(tr("Less than"), sizeGroup), "SizeLess");
    SizeGreater = Named(new QRadioButton(tr("Greater than"), sizeGroup), "SizeGreater");
    SizeBetween = Named(new QRadioButton(tr("Between sizes"), sizeGroup), "SizeBetween");
    SizeNone->setChecked(true);
    // These fields hold thousands of bytes. An entry of 250 is stored as 250000 through SizeUnit,
    // and the upper end of 1000 means 1000000 bytes.
    SizeLessEdit = SpinField(sizeGroup, "SizeLessEdit", 0, 1000);
    SizeGreaterEdit = SpinField(sizeGroup, "SizeGreaterEdit", 0, 1000);
    SizeMinEdit = SpinField(sizeGroup, "SizeMinEdit", 0, 1000);
    SizeMaxEdit = SpinField(sizeGroup, "SizeMaxEdit", 0, 1000);
    sizes->addWidget(SizeNone, 0, 0);
    sizes->addWidget(SizeLess, 1, 0);
    sizes->addWidget(SizeLessEdit, 1, 1);
    sizes->addWidget(MakeLabel(tr("Kbytes"), sizeGroup), 1, 2, 1, 3);
    sizes->addWidget(SizeGreater, 2, 0);
    sizes->addWidget(SizeGreaterEdit, 2, 1);
    sizes->addWidget(MakeLabel(tr("Kbytes"), sizeGroup), 2, 2, 1, 3);
    sizes->addWidget(SizeBetween, 3, 0);
    sizes->addWidget(SizeMinEdit, 3, 1);
    sizes->addWidget(MakeLabel(QStringLiteral("---"), sizeGroup), 3, 2);
    sizes->addWidget(SizeMaxEdit, 3, 3);
    sizes->addWidget(MakeLabel(tr("Kbytes"), sizeGroup), 3, 4);
    sizes->setColumnStretch(5, 1);

    column->addWidget(dateGroup);
    column->addWidget(sizeGroup);
    column->addStretch(1);
    return page;
}

// A static reference table. It has no bindings and no members for its cells, so neither FormShow
// nor OKClick touches it.
QWidget* TSearchDlg::MakeRegExpHelpPage() {
    auto* page = Named(new QWidget, "RegExpHelp");
    auto* column = new QVBoxLayout(page);
    column->addWidget(
        MakeLabel(tr("Lintrove supports the following regular expression characters:"), page));

    struct Row {
        const char* Character;
        const char* Meaning;
        const char* Example;
        const char* WillMatch;
    };
    static const Row rows[] = {
        {"^", "Constrain to start of line", "^Windows", ""},
        {"$", "Constrain to end of line", "Windows$", ""},
        {".", "Match any character", "Win.", "Wind, Wine..."},
        {"*", "Match 0 or more", "10*", "1, 10, 100..."},
        {"+", "Match 1 or more", "10+", "10, 100, 1000..."},
        {"?", "Optionally match", "10?", "1 and 10"},
        {"( )", "Expression group", "b(an)*a", "ba, bana, banana"},
        {"[ ]", "Character group", "[0-9]", "0 to 9 inclusive"},
        {"\\", "Quote next character", "\\?", "?"},
        {"|", "Logical OR", "hello|world", "hello or world"},
    };
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(16);
    // Headings start at column 1, as the column of the characters themselves has none. They fill
    // row 0, which is why the rows below start at 1.
    table->addWidget(BoldLabel(tr("Meaning"), page, true), 0, 1);
    table->addWidget(BoldLabel(tr("Example"), page, true), 0, 2);
    table->addWidget(BoldLabel(tr("Will match"), page, true), 0, 3);
    int r = 1;
    for (const Row& row : rows) {
        // The order of this array sets the table columns and has to match the headings above.
        const char* cells[] = {row.Character, row.Meaning, row.Example, row.WillMatch};
        for (int c = 0; c < 4; ++c) {
            QLabel* cell = MakeLabel(QString::fromLatin1(cells[c]), page);
            // Plain text keeps Qt from guessing at rich text, so pattern characters appear exactly
            // as written.
            cell->setTextFormat(Qt::PlainText);
            table->addWidget(cell, r, c);
        }
        ++r;
    }
    table->setColumnStretch(4, 1);
    column->addLayout(table);

    auto* andRow = new QHBoxLayout;
    andRow->addWidget(MakeLabel(tr("Logical AND can be achieved using"), page));
    // The pattern spells out both orders: the left half matches worda before wordb, the right half
    // wordb before worda. A line holding only one of the words matches neither.
    QLabel* andExample = BoldLabel(QStringLiteral("worda.*wordb|wordb.*worda"), page);
    andExample->setTextFormat(Qt::PlainText);
    andRow->addWidget(andExample);
    andRow->addStretch(1);
    column->addLayout(andRow);
    column->addWidget(MakeLabel(tr("(This works at a line level, not at a file level)"), page));
    column->addStretch(1);
    return page;
}

// Pairs controls with data fields so that FormShow and OKClick walk the same lists; a field added
// here is both loaded and stored. The search text, file specifications, folders and dates are
// absent because they need joining, splitting or checking, and are handled by name.
void TSearchDlg::MakeBindings() {
    using D = TSearchData;
    // These helpers only shorten the lists below. The bindings they return refer to Data and the
    // control, not to the helpers, so they stay valid after this method ends.
    const auto check = [this](QCheckBox* box, bool D::*field) {
        return CheckBinding(Data, box, field);
    };
    const auto spin = [this](QSpinBox* box, int32_t D::*field, int32_t unit = 1) {
        return SpinBinding(Data, box, field, unit);
    };
    // In the order OK writes them.
    BeforeDates = {
        check(MatchCase, &D::MatchCase),
        check(WholeWordsOnly, &D::WholeWordsOnly),
        check(RecurseSubdirs, &D::RecurseSubdirectories),
        check(StopAfterFirst, &D::StopAfterFirstMatch),
        check(Invert, &D::Invert),
        check(CountFilesFirst, &D::CountFilesFirst),
        check(SearchZIPs, &D::SearchZips),
        check(SkipUnderscoreDirs, &D::SkipUnderscoreDirs),
        check(SkipText, &D::SkipTextFiles),
        check(SkipBinary, &D::SkipBinaryFiles),
        spin(FieldNumber, &D::FieldNumber),
        spin(FieldStart, &D::FieldStart),
        spin(FieldWidth, &D::FieldWidth),
        TextBinding(Data, SeparatorChar, &D::SeparatorChar),
        ChoiceBinding(Data, &D::SearchMode,
                      {{NormalSearch, TSearchMode::Regex},
                       {SoundexSearch, TSearchMode::Soundex},
                       {QuickSearch, TSearchMode::Quick}}),
        ChoiceBinding(Data, &D::TextFileFormat,
                      {{NormalFormat, TTextFileFormat::WholeLine},
                       {DelimitedFormat, TTextFileFormat::Delimited},
                       {FixedWidthFormat, TTextFileFormat::FixedWidth}}),
    };
    // Kept apart because OKClick reads the dates between the two lists: these fields are stored
    // only after that step has passed. Note the pairing of days with age: "Greater than" 30 days
    // old means OlderThan, and "Less than" means NewerThan.
    AfterDates = {
        spin(DateGreaterEdit, &D::GreaterThanDays),
        spin(DateLessEdit, &D::LessThanDays),
        spin(SizeGreaterEdit, &D::GreaterThanSize, SizeUnit),
        spin(SizeLessEdit, &D::LessThanSize, SizeUnit),
        spin(SizeMinEdit, &D::MinSize, SizeUnit),
        spin(SizeMaxEdit, &D::MaxSize, SizeUnit),
        ChoiceBinding(Data, &D::DateFilterMode,
                      {{DateNone, TDateFilterMode::None},
                       {DateGreater, TDateFilterMode::OlderThan},
                       {DateLess, TDateFilterMode::NewerThan},
                       {DateBetween, TDateFilterMode::Between}}),
        ChoiceBinding(Data, &D::SizeFilterMode,
                      {{SizeNone, TSizeFilterMode::None},
                       {SizeGreater, TSizeFilterMode::LargerThan},
                       {SizeLess, TSizeFilterMode::SmallerThan},
                       {SizeBetween, TSizeFilterMode::Between}}),
    };
}

void TSearchDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window manager's re-show (after minimising) is not a new showing.
    if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

// Brings every control in line with the data, so edits left over from a cancelled showing
// disappear. The data is only read here.
void TSearchDlg::FormShow() {
    PageControl->setCurrentWidget(General);

    // Search Files in List searches the listed files: nothing about which
    // files to take applies, and the note says that archives are left out.
    const bool walk = !Data.SearchFilesInList;
    for (QWidget* w : std::initializer_list<QWidget*>{
             FileSpec, FileSpecLabel, Folders, FolderLabel, PickFolder, BevelOne, BevelTwo,
             CountFilesFirst, RecurseSubdirs, SkipText, SkipBinary, SkipUnderscoreDirs, SearchZIPs})
        w->setVisible(walk);
    // The tab is hidden, not removed, so its controls live on and the bindings can still load and
    // store them.
    PageControl->setTabVisible(PageControl->indexOf(Filters), walk);
    ZIPNote->setVisible(!walk);

    SearchString->setEditText(FromBytes(Data.SearchString));
    // The lists are shown as one line joined by blanks; OKClick hands the edited line back to
    // SetFileSpecs and SetFolders.
    FileSpec->setEditText(FromBytes(Data.JoinFileSpecs(" ")));
    Folders->setEditText(FromBytes(Data.JoinFolders(" ")));
    DateMinEdit->setText(FromBytes(DateTimeToStr(Data.MinDate)));
    DateMaxEdit->setText(FromBytes(DateTimeToStr(Data.MaxDate)));
    // The order of the two lists does not matter for loading; it matters only in OKClick.
    for (const auto* bindings : {&BeforeDates, &AfterDates})
        for (const TFieldBinding& binding : *bindings)
            binding.Show();
    // The check marks act in normal mode only.
    MatchCase->setEnabled(Data.SearchMode == TSearchMode::Regex);
    WholeWordsOnly->setEnabled(Data.SearchMode == TSearchMode::Regex);

    SearchString->setFocus();
    // Has to follow the bindings, since it reads which format button is checked, and setting that
    // button from the program does not call it.
    TextFileFormatClick();
}

void TSearchDlg::SearchModeClick() {
    // The check marks stay as they are; they only act in normal mode.
    const bool normal = NormalSearch->isChecked();
    // Disabling a box does not change its check mark, and the bindings read the mark alone. A
    // Match Case checked before switching to Quick is still stored by OK and is back in force on
    // returning to normal mode.
    MatchCase->setEnabled(normal);
    WholeWordsOnly->setEnabled(normal);
}

void TSearchDlg::TextFileFormatClick() {
    // The buttons share one exclusive group, so one of these is true and the fields of the other
    // two formats are greyed. Their values are kept and still stored by OK.
    const bool normal = NormalFormat->isChecked();
    const bool delimited = DelimitedFormat->isChecked();
    const bool fixed = FixedWidthFormat->isChecked();
    NormalLabel1->setEnabled(normal);
    NormalLabel2->setEnabled(normal);
    for (QWidget* w : std::initializer_list<QWidget*>{SeparatorLabel, SeparatorChar,
                                                      FieldNumberLabel, FieldNumber})
        w->setEnabled(delimited);
    for (QWidget* w :
         std::initializer_list<QWidget*>{FieldStartLabel, FieldStart, FieldWidthLabel, FieldWidth})
        w->setEnabled(fixed);
}

// The message comes first, then the page, then the focus. The page must be current before the
// focus is set, because a control on a hidden tab cannot take it. A null focus leaves the user on
// the page without picking a control.
void TSearchDlg::ShowError(const QString& text, QWidget* page, QWidget* focus) {
    Message(ErrorCaption, ErrorTitle, text);
    PageControl->setCurrentWidget(page);
    if (focus) focus->setFocus();
}

// Runs the checks from the top of the General page downwards and stops at the first that fails.
// Such a stop returns without accept(), so the dialog stays open for correction and only one
// message is shown per click.
void TSearchDlg::OKClick() {
    const QString searchText = SearchString->currentText();
    // Only a text of length zero is refused; a single blank is a valid search string.
    if (searchText.isEmpty()) {
        ShowError(tr("No search string specified"), General, SearchString);
        return;
    }
    // Only normal mode reads the text as a regular expression. In Quick or Soundex mode a text
    // such as "a(" is not checked as a pattern.
    if (NormalSearch->isChecked()) {
        const std::string error =
            CheckPattern(EnginePatternText(ToBytes(searchText), MatchCase->isChecked()));
        if (!error.empty()) {
            ShowError(tr("Error in regular expression: ") + FromBytes(error), General,
                      SearchString);
            return;
        }
    }
    // The hidden rows of Search Files in List are checked too: they hold the
    // joined lists of the last walk.
    if (FileSpec->currentText().isEmpty()) {
        ShowError(tr("Error in filename specification"), General, FileSpec);
        return;
    }
    Data.SetFileSpecs(ToBytes(FileSpec->currentText()));
    if (Folders->currentText().isEmpty()) {
        ShowError(tr("Error in folder specification"), General, Folders);
        return;
    }
    Data.SetFolders(ToBytes(Folders->currentText()));
    // Either box alone is fine. No control gets the focus here, because unchecking either of the
    // two resolves it.
    if (SkipText->isChecked() && SkipBinary->isChecked()) {
        ShowError(tr("Skip Text AND Skip Binary selected - no files would be searched!"), General,
                  nullptr);
        return;
    }

    // Stores the text read at the top of this method, the same one that passed the checks.
    Data.SearchString = ToBytes(searchText);
    // Remembering comes after the General page checks, so a text refused by one of them does not
    // enter the history. Search strings and file specifications that differ only in case count as
    // the same entry.
    RememberText(SearchString, false);
    RememberText(FileSpec, false);
    RememberText(Folders, true); // folder names differ by case on Linux

    for (const TFieldBinding& binding : BeforeDates)
        binding.Take();

    // Both dates must read whichever date filter is chosen.
    if (!DateNone->isChecked()) {
        // Pairs each edit field with the data field it fills, so the error can move the focus to
        // the date that failed. With "Less than" chosen, an unreadable minimum date still stops
        // OK, although that filter works from the number of days. With "No date filter" the texts
        // are not read at all.
        for (auto [edit, field] :
             {std::pair{DateMinEdit, &Data.MinDate}, std::pair{DateMaxEdit, &Data.MaxDate}}) {
            if (!StrToDate(ToBytes(edit->text()), *field)) {
                ShowError(
                    tr("Invalid date or date format. Months need to be specified as a number."),
                    Filters, edit);
                return;
            }
        }
    }

    // The chosen filter modes are among these, so they are written once the dates they may rely on
    // have been read.
    for (const TFieldBinding& binding : AfterDates)
        binding.Take();
    // Last, so that exec returns Accepted only when every check has passed and the data is
    // complete.
    accept();
}

void TSearchDlg::HelpClick() {
    // Help may be unset; calling an empty function object would throw, so the button then does
    // nothing.
    if (Help) Help(QString::fromLatin1(HelpTopic));
}

void TSearchDlg::PickFolderClick() {
    const QString choice = ChooseFolder(this, Folders->currentText());
    // An empty choice means no folder was picked, and the old text stays. Otherwise the choice
    // replaces the whole line, including several folders typed before. It is quoted if it holds a
    // blank, because blanks separate the folders in this field.
    if (!choice.isEmpty()) Folders->setEditText(QuoteIfBlank(choice));
}

// This and the two methods below read the lists from the boxes themselves; there is no second copy
// of the history to keep in step.
TStringList TSearchDlg::HistoryStrings() const {
    return Items(SearchString);
}
TStringList TSearchDlg::HistoryFileSpecs() const {
    return Items(FileSpec);
}
TStringList TSearchDlg::HistoryFolders() const {
    return Items(Folders);
}

// Replaces the items of all three boxes but leaves their edit fields as they are, so it can be
// called before or after a showing without losing text.
void TSearchDlg::SetHistory(const TStringList& strings, const TStringList& fileSpecs,
                            const TStringList& folders) {
    SetItems(SearchString, strings);
    SetItems(FileSpec, fileSpecs);
    SetItems(Folders, folders);
}

// Opens a registry for this one call; the overload below does the work and also serves a caller
// that already has one open.
void TSearchDlg::LoadHistory() {
    TRegistry registry;
    LoadHistory(registry);
}

void TSearchDlg::LoadHistory(TRegistry& registry) {
    TStringList strings, fileSpecs, folders;
    // All three lists are read before any box is changed. Each key must match the one used for the
    // same list in SaveHistory.
    ReadHistoryList(registry, SearchStringsHistoryKey, strings);
    ReadHistoryList(registry, SearchFilespecsHistoryKey, fileSpecs);
    ReadHistoryList(registry, SearchFoldersHistoryKey, folders);
    SetHistory(strings, fileSpecs, folders);
}

void TSearchDlg::SaveHistory() const {
    TRegistry registry;
    SaveHistory(registry);
    // Flushing is done only here, where the registry is local. A caller that passes its own
    // registry to the other overload decides when to flush.
    registry.Flush();
}

// Writes the items in box order, with the latest additions on top, so loading them later brings
// back the same order.
void TSearchDlg::SaveHistory(TRegistry& registry) const {
    WriteHistoryList(registry, SearchStringsHistoryKey, HistoryStrings());
    WriteHistoryList(registry, SearchFilespecsHistoryKey, HistoryFileSpecs());
    WriteHistoryList(registry, SearchFoldersHistoryKey, HistoryFolders());
}

} // namespace lintrove
