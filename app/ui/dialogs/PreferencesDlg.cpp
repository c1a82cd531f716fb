// PreferencesDlg.cpp - the three tabs and their bindings to TProgramData.
#include "ui/dialogs/PreferencesDlg.h"

#include "model/ProgramData.h"
#include "ui/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lintrove {
namespace {

// Smallest client area in pixels. The constructor takes 20 and 60 off these two for the tab
// control's minimum size, 390 x 185, and leaves the rest to the margins and the button row.
constexpr int ClientWidth = 410;
constexpr int ClientHeight = 245;

} // namespace

// The default for ChooseFile. getOpenFileName returns an empty string when the user cancels, and
// PickFolderClick relies on that to leave the command as it was.
QString ChooseEditorFile(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Open"), folder,
                                        QObject::tr("All files (*)"));
}

// Builds the controls and their connections but loads no values; that is left to FormShow at each
// showing. Data is kept as a reference, so programData has to outlive the dialog.
TPreferencesDlg::TPreferencesDlg(TProgramData& programData, QWidget* parent)
    : QDialog(parent), Data(programData) {
    setObjectName("PreferencesDlg");
    setWindowTitle(tr("Preferences"));
    setModal(true);
    // Can be replaced from outside by assigning another function. PickFolderClick calls it without
    // a test, so whatever is assigned has to be callable.
    ChooseFile = ChooseEditorFile;

    PageControl = Named(new QTabWidget(this), "PageControl");
    // The three sheets are made without a parent and become owned by the tab control through
    // addTab. The Make functions also fill the member pointers that FormShow and OKBtnClick use
    // without a test, so all three have to run before the first showing.
    OptionsSheet = MakeOptionsSheet();
    EditorSheet = MakeEditorSheet();
    CompatSheet = MakeCompatSheet();
    PageControl->addTab(OptionsSheet, tr("Options"));
    PageControl->addTab(EditorSheet, tr("Editor"));
    PageControl->addTab(CompatSheet, tr("Compatibility"));
    // The first showing opens on the editor; later ones on the tab last shown.
    PageControl->setCurrentWidget(EditorSheet);

    OKBtn = Named(new QPushButton(tr("OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(tr("Cancel"), this), "CancelBtn");
    HelpBtn = Named(new QPushButton(tr("&Help"), this), "HelpBtn");
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key. Turning this off leaves Enter with OK wherever the focus is among
    // these buttons.
    for (QPushButton* button : {OKBtn, CancelBtn, HelpBtn})
        button->setAutoDefault(false);
    OKBtn->setDefault(true);
    ConnectGuarded(OKBtn, &QPushButton::clicked, this, &TPreferencesDlg::OKBtnClick);
    // Cancel needs no handler of its own: the controls are written to Data only in OKBtnClick, and
    // the next showing loads them afresh, so abandoned edits vanish by themselves.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, &TPreferencesDlg::HelpBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(PageControl, 1);
    column->addLayout(buttons);
    // Fixed size: a client area of at least ClientWidth x ClientHeight, more
    // only where the desktop's font needs it.
    PageControl->setMinimumSize(ClientWidth - 20, ClientHeight - 60);
    // The layout keeps the dialog at its size hint, so the user cannot resize it, and a longer
    // caption or larger font makes it grow instead of being cut.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TPreferencesDlg::MakeOptionsSheet() {
    auto* sheet = Named(new QWidget, "OptionsSheet");
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(
        BoldLabel(tr("Number of lines to show either side of matching lines"), sheet));

    MatchWindowSize = Named(new QSpinBox(sheet), "MatchWindowSize");
    // The spin box also bounds values set by code. With a maximum of 10, a stored 25 would be
    // shown as 10 by FormShow, and OK would then store 10.
    MatchWindowSize->setRange(0, MatchWindowMax);
    MatchWindowSize->setWrapping(false);
    // Typing, pasting and deleting in the field do nothing; only the arrows
    // (and the arrow keys) step the value.
    if (auto* field = MatchWindowSize->findChild<QLineEdit*>()) field->setReadOnly(true);
    MatchWindowSize->setMinimumWidth(33);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(tr("Match Window:"), sheet));
    row->addWidget(MatchWindowSize);
    row->addWidget(MakeLabel(tr("lines"), sheet));
    row->addWidget(MakeLabel(tr("[0 = show matching lines only]"), sheet));
    row->addStretch(1);
    column->addLayout(row);

    OMWAS = Named(new QCheckBox(tr("Show matches as soon as search is complete"), sheet), "OMWAS");
    ShowDlgOnStart =
        Named(new QCheckBox(tr("Show search dialog on program startup"), sheet), "ShowDlgOnStart");
    ExitConfirm = Named(new QCheckBox(tr("Confirm program exit"), sheet), "ExitConfirm");
    column->addWidget(OMWAS);
    column->addWidget(ShowDlgOnStart);
    column->addWidget(ExitConfirm);

    // The numbers a search runs with, one row each: label, field, note.
    auto* limits = new QGridLayout;
    int limitRow = 0;
    // Adds one row and moves limitRow on, so the rows stand in the order of the calls and a new
    // limit needs only another call. Making the field the label's buddy lets the letter marked
    // with & in the caption move the focus to the field.
    const auto addLimit = [&](QSpinBox* field, const QString& caption, const QString& note) {
        QLabel* label = MakeLabel(caption, sheet);
        label->setBuddy(field);
        limits->addWidget(label, limitRow, 0);
        limits->addWidget(field, limitRow, 1);
        limits->addWidget(MakeLabel(note, sheet), limitRow, 2);
        ++limitRow;
    };
    SearchThreads = Named(new QSpinBox(sheet), "SearchThreads");
    SearchThreads->setRange(0, SearchThreadsMax);
    SearchThreads->setMinimumWidth(33);
    addLimit(SearchThreads, tr("Search &threads:"),
             tr("[0 = one per processor, 1 = no extra threads]"));

    // 0 leaves the bound to the search; the field then shows AutomaticText.
    const auto megabytes = [&](const char* name, int32_t max) {
        auto* field = Named(new QSpinBox(sheet), name);
        field->setRange(0, max);
        field->setSuffix(tr(" MB"));
        // Qt shows the special text in place of the number and suffix when the value equals the
        // minimum, which is why the range has to start at 0. A value of 256 reads "256 MB", while
        // 0 reads as the special text and value() still returns 0.
        field->setSpecialValueText(tr(AutomaticText));
        return field;
    };
    ZipExtractLimit = megabytes("ZipExtractLimit", ZipExtractLimitMaxMB);
    addLimit(ZipExtractLimit, tr("&ZIP extract limit:"),
             tr("[per archive; Automatic = 100 x its size]"));
    RecordMemoryLimit = megabytes("RecordMemoryLimit", RecordMemoryLimitMaxMB);
    addLimit(RecordMemoryLimit, tr("&Record memory limit:"),
             tr("[Automatic = a quarter of the memory]"));
    // Column 3 is empty and takes all the spare width, which keeps labels, fields and notes close
    // together on the left.
    limits->setColumnStretch(3, 1);
    column->addLayout(limits);
    column->addStretch(1);
    return sheet;
}

QWidget* TPreferencesDlg::MakeEditorSheet() {
    auto* sheet = Named(new QWidget, "EditorSheet");
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(BoldLabel(tr("Editor command line:"), sheet));
    EditorCommand = Named(new QLineEdit(sheet), "EditorCommand");
    EditorCommand->setMinimumWidth(337);
    PickFolder = Named(new QToolButton(sheet), "PickFolder");
    PickFolder->setText(QStringLiteral("..."));
    ConnectGuarded(PickFolder, &QToolButton::clicked, this, &TPreferencesDlg::PickFolderClick);
    auto* row = new QHBoxLayout;
    row->addWidget(EditorCommand, 1);
    row->addWidget(PickFolder);
    column->addLayout(row);
    for (const char* line :
         {"Syntax: <Editor filename> [$F] [$L] [$G] [$C] [$E]",
          "$F = Filename (Do not enclose in quotes - they will be added if needed)",
          "$L = First matching line number", "$G = Match string",
          "$C = Column number of start of match", "$E = Filename without quotes added "})
        column->addWidget(MakeLabel(tr(line), sheet));
    column->addStretch(1);
    return sheet;
}

QWidget* TPreferencesDlg::MakeCompatSheet() {
    auto* sheet = Named(new QWidget, "CompatSheet");
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(BoldLabel(tr("Novell/short filename compatibility"), sheet));
    ShortFilenames =
        Named(new QCheckBox(tr("Use 8+3 filenames for files created during replace"), sheet),
              "ShortFilenames");
    column->addWidget(ShortFilenames);
    column->addStretch(1);
    return sheet;
}

void TPreferencesDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Loading the controls then would overwrite edits the user has not confirmed yet.
    if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

// Runs at every showing because the controls may still hold edits from a cancelled one. The
// current tab is not touched, which is how the tab last shown stays in front.
void TPreferencesDlg::FormShow() {
    MatchWindowSize->setValue(Data.MatchWindow);
    OMWAS->setChecked(Data.OMWAS);
    SearchThreads->setValue(Data.SearchThreads);
    ZipExtractLimit->setValue(Data.ZipExtractLimit);
    RecordMemoryLimit->setValue(Data.RecordMemoryLimitMB);
    ShowDlgOnStart->setChecked(Data.ShowDlgOnStart);
    ExitConfirm->setChecked(Data.ExitConfirm);
    // The command is held as bytes and shown as a QString. OKBtnClick converts it back with
    // ToBytes, so the two conversions have to be changed together.
    EditorCommand->setText(FromBytes(Data.EditorCommand));
    ShortFilenames->setChecked(Data.ShortFilenames);
}

// The mirror of FormShow: a new preference needs a line in both, or its control would show a value
// that is never kept. The numbers need no check here because the spin boxes already hold them in
// range. accept comes last, so Data is complete when exec returns to the caller.
void TPreferencesDlg::OKBtnClick() {
    Data.MatchWindow = MatchWindowSize->value();
    Data.OMWAS = OMWAS->isChecked();
    Data.SearchThreads = SearchThreads->value();
    Data.ZipExtractLimit = ZipExtractLimit->value();
    Data.RecordMemoryLimitMB = RecordMemoryLimit->value();
    Data.ShowDlgOnStart = ShowDlgOnStart->isChecked();
    Data.ExitConfirm = ExitConfirm->isChecked();
    // Stored as typed: neither the $ placeholders nor the existence of the program is checked
    // here.
    Data.EditorCommand = ToBytes(EditorCommand->text());
    Data.ShortFilenames = ShortFilenames->isChecked();
    accept();
}

void TPreferencesDlg::PickFolderClick() {
    // The picked program replaces the whole command; a path with a blank is
    // quoted so that it stays one word when the command is split.
    const QString file = ChooseFile(this, QString::fromLatin1(EditorFolder));
    // An empty result means the choice was cancelled. Otherwise "/usr/bin/vi" is set as it is,
    // while "/opt/my editor/ed" is set in quotes; arguments typed before are replaced too and have
    // to be entered again.
    if (!file.isEmpty()) EditorCommand->setText(QuoteIfBlank(file));
}

void TPreferencesDlg::HelpBtnClick() {
    if (Help) Help(QString::fromLatin1(HelpTopic));
}

} // namespace lintrove
