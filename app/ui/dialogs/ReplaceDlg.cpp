// ReplaceDlg.cpp - layout and handlers of the replace criteria dialog.
#include "ui/dialogs/ReplaceDlg.h"

#include "ui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lintrove {
namespace {

// Minimum width of both text fields. With side margins of 16 each it makes the dialog at least 353
// pixels wide.
constexpr int EditWidth = 321;

} // namespace

// All three data objects are kept as references and have to outlive the dialog. Only replaceData
// is written, in TakeControls; the search and program data are const and are read again at each
// FormShow.
TReplaceDlg::TReplaceDlg(TReplaceData& replaceData, const TSearchData& searchData,
                         const TProgramData& programData, QWidget* parent)
    : QDialog(parent), Data(replaceData), Search(searchData), Program(programData) {
    setObjectName("ReplaceDlg");
    setWindowTitle(tr("Replace Criteria"));
    setModal(true);

    SearchString = Named(new QLineEdit(this), "SearchString");
    // The search text is shown only to remind the user what will be replaced. It is never stored
    // back.
    SearchString->setReadOnly(true);
    SearchString->setMinimumWidth(EditWidth);
    ReplaceString = Named(new QLineEdit(this), "ReplaceString");
    ReplaceString->setMinimumWidth(EditWidth);
    QLabel* label4 = MakeLabel(tr("Replace:"), this, "Label4");
    QLabel* label6 = MakeLabel(tr("With:"), this, "Label6");

    InSelectedFile = Named(new QRadioButton(tr("In &Selected File Only"), this), "InSelectedFile");
    InAllFIles = Named(new QRadioButton(tr("In &All Files"), this), "InAllFIles");
    auto* where = new QButtonGroup(this);
    where->addButton(InSelectedFile);
    where->addButton(InAllFIles);
    ConfirmMode = Named(new QCheckBox(tr("&Confirm Each Replace"), this), "ConfirmMode");
    OverwriteMode =
        Named(new QCheckBox(tr("&Make Changes to Original File"), this), "OverwriteMode");
    MakeBackup = Named(new QCheckBox(tr("Make &Backup"), this), "MakeBackup");
    // Connected to clicked, not toggled, because clicked is sent only for the user's action. With
    // toggled, the setChecked call in FormShow would run the handler and tick the backup box.
    ConnectGuarded(OverwriteMode, &QCheckBox::clicked, this, &TReplaceDlg::OverwriteModeClick);

    Finish = Named(new QPushButton(tr("&OK"), this), "Finish");
    PreviewBtn = Named(new QPushButton(tr("&Preview"), this), "PreviewBtn");
    Cancel = Named(new QPushButton(tr("Ca&ncel"), this), "Cancel");
    HelpBtn = Named(new QPushButton(tr("&Help"), this), "HelpBtn");
    // Auto-default is switched off so that Enter stays with OK instead of moving to whichever
    // button has the focus, such as Preview.
    for (QPushButton* button : {Finish, PreviewBtn, Cancel, HelpBtn}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(75);
    }
    Finish->setDefault(true);
    ConnectGuarded(Finish, &QPushButton::clicked, this, &TReplaceDlg::OKClick);
    ConnectGuarded(PreviewBtn, &QPushButton::clicked, this, &TReplaceDlg::PreviewClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, &TReplaceDlg::HelpBtnClick);

    auto* options = new QGridLayout;
    options->addWidget(InSelectedFile, 0, 0);
    options->addWidget(InAllFIles, 0, 1);
    options->addWidget(ConfirmMode, 1, 0);
    options->addWidget(OverwriteMode, 2, 0);
    options->addWidget(MakeBackup, 2, 1);
    options->setVerticalSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Finish);
    buttons->addWidget(PreviewBtn);
    buttons->addWidget(Cancel);
    buttons->addWidget(HelpBtn);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 10);
    column->addWidget(label4);
    column->addWidget(SearchString);
    column->addSpacing(8);
    column->addWidget(label6);
    column->addWidget(ReplaceString);
    column->addSpacing(8);
    column->addLayout(options);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TReplaceDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window manager's re-show (after minimising) is not a new showing.
    if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

// Loads the stored criteria at every showing, which also discards edits left from a cancelled one.
void TReplaceDlg::FormShow() {
    SearchString->setText(FromBytes(Search.SearchString));
    ReplaceString->setText(FromBytes(Data.ReplaceString));
    ConfirmMode->setChecked(Data.Confirmation);
    OverwriteMode->setChecked(Data.Overwrite);
    MakeBackup->setChecked(Data.MakeBackup);
    // Has to follow the loading of OverwriteMode, whose state it reads: a backup can be chosen
    // only when the original file is changed.
    MakeBackup->setEnabled(OverwriteMode->isChecked());
    // The scope is chosen from the current selection and not from the stored Data.Mode. With an
    // item selected it starts on that file alone, even if the last run was for all files; without
    // one that choice is disabled and all files is checked.
    const bool selected = Program.SelectedItem != nullptr;
    InSelectedFile->setEnabled(selected);
    (selected ? InSelectedFile : InAllFIles)->setChecked(true);
    ReplaceString->setFocus();
}

// Ticking the overwrite box ticks the backup too, each time, and the user may then clear it.
// Clearing the overwrite box only disables the backup box and leaves its tick in place.
void TReplaceDlg::OverwriteModeClick() {
    MakeBackup->setEnabled(OverwriteMode->isChecked());
    if (OverwriteMode->isChecked()) MakeBackup->setChecked(true);
}

// Shared by OK and Preview, so both hand over the same criteria. It has to run before the dialog
// is closed, as the caller finds the values in Data once exec returns.
void TReplaceDlg::TakeControls() {
    Data.ReplaceString = ToBytes(ReplaceString->text());
    Data.Confirmation = ConfirmMode->isChecked();
    Data.Overwrite = OverwriteMode->isChecked();
    Data.Mode = InSelectedFile->isChecked() ? ReplaceModeSelectedFile : ReplaceModeAllFiles;
    // A disabled box still reports its tick. Ticking overwrite and clearing it again therefore
    // stores MakeBackup as true with Overwrite as false.
    Data.MakeBackup = MakeBackup->isChecked();
}

void TReplaceDlg::OKClick() {
    TakeControls();
    accept();
}

// Closes the dialog with a result of its own, by which the caller can tell a preview from an OK.
// No preview is made here, but the criteria are stored, so the next showing starts with the texts
// and options entered now.
void TReplaceDlg::PreviewClick() {
    TakeControls();
    done(PreviewResult);
}

void TReplaceDlg::HelpBtnClick() {
    // The test covers the time when no help function has been assigned; the button then does
    // nothing.
    if (Help) Help(QString::fromLatin1(HelpTopic));
}

} // namespace lintrove
