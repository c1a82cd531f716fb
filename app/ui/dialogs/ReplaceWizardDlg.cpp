// ReplaceWizardDlg.cpp - pages, navigation and Finish of the replace assistant.
#include "ui/dialogs/ReplaceWizardDlg.h"

#include "ui/dialogs/DialogHooks.h"
#include "ui/dialogs/DialogWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lintrove {
namespace {

// A fixed illustration: a page whose lines are being rewritten.
QPixmap ReplacePicture() {
    // Both strokes stay inside the 100 by 200 area asked for: the red one runs from x 24 to 56 at
    // y 70, the dark one slants from (60, 100) to (86, 134).
    return AssistantPicture(QSize(100, 200), 18, [](QPainter& painter) {
        painter.setPen(QPen(QColor(0xd0, 0x30, 0x30), 3));
        painter.drawLine(24, 70, 56, 70);
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(60, 100, 86, 134);
    });
}

// Adds a bold heading to the column and returns an empty layout indented by 12 beneath it. The
// returned layout already belongs to the column, so the caller only fills it.
QVBoxLayout* Group(QVBoxLayout* column, const QString& title, QWidget* page) {
    column->addWidget(BoldLabel(title, page));
    auto* group = new QVBoxLayout;
    group->setContentsMargins(12, 0, 0, 0);
    column->addLayout(group);
    return group;
}

} // namespace

// Builds the pages first, then the frame around them, then the wiring. MakeFrame has to come
// before the lines that use Notebook, Back, Next and Finish. The three references are kept, not
// copied, so the objects behind them must outlive the dialog.
TReplaceWizardDlg::TReplaceWizardDlg(TReplaceData& replaceData, const TSearchData& searchData,
                                     const TProgramData& programData, QWidget* parent)
    : TAssistantDlg(parent), Data(replaceData), Search(searchData), Program(programData) {
    setObjectName("ReplaceWizardDlg");
    setWindowTitle(tr("Replace Assistant"));
    setModal(true);

    const std::vector<QWidget*> pages{MakeStringPage(), MakeOptionsPage(), MakeEndPage()};
    MakeFrame(ReplacePicture(), pages, {"Cancel", "Back", "Next", "Finish"});
    Notebook->setMinimumSize(353, 257);
    Preview = Named(new QPushButton(tr("&Preview"), this), "Preview");
    // Without this, Preview would act as the default button whenever it had the focus, and Enter
    // would end the dialog instead of pressing Next.
    Preview->setAutoDefault(false);
    Next->setDefault(true);
    ConnectGuarded(Back, &QPushButton::clicked, this, &TReplaceWizardDlg::BackClick);
    ConnectGuarded(Next, &QPushButton::clicked, this, &TReplaceWizardDlg::NextClick);
    ConnectGuarded(Finish, &QPushButton::clicked, this, &TReplaceWizardDlg::FinishClick);
    ConnectGuarded(Preview, &QPushButton::clicked, this, &TReplaceWizardDlg::PreviewClick);

    QVBoxLayout* column = LayOutFrame(20);
    column->setContentsMargins(16, 8, 16, 10);
    // The dialog keeps exactly the size its layout asks for and cannot be resized by the user; the
    // Notebook minimum above sets the floor for that size.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Preview stands just before Finish.
    for (int i = 0; i < column->count(); ++i) {
        // Items that are not a horizontal layout give null here and are passed over. Inserting at
        // the index of Finish pushes Finish one place right, and the count of the outer column
        // stays the same, so the loop bound holds.
        auto* row = qobject_cast<QHBoxLayout*>(column->itemAt(i)->layout());
        if (row && row->indexOf(Finish) >= 0) row->insertWidget(row->indexOf(Finish), Preview);
    }
    ShowPage(0);
}

QWidget* TReplaceWizardDlg::MakeStringPage() {
    auto* page = Named(new QWidget, "1String");
    auto* column = new QVBoxLayout(page);
    column->addWidget(BoldLabel(tr("Lintrove Replace Assistant"), page));
    column->addWidget(
        MakeLabel(tr("The Replace Assistant will help you set up and start a replace."), page));
    column->addSpacing(10);
    column->addWidget(BoldLabel(tr("You have searched for the following string:"), page));
    SearchString = MakeLabel(QString(), page, "SearchString");
    column->addWidget(SearchString);
    column->addSpacing(10);
    column->addWidget(BoldLabel(tr("What do you want to replace it with?"), page));
    ReplaceString = Named(new QLineEdit(page), "ReplaceString");
    column->addWidget(ReplaceString);
    column->addStretch(1);
    return page;
}

QWidget* TReplaceWizardDlg::MakeOptionsPage() {
    auto* page = Named(new QWidget, "2Options");
    auto* column = new QVBoxLayout(page);
    // Makes one two-way question. The button pointers come in by reference because the members
    // themselves are filled here. Radio buttons with the same parent exclude each other by
    // default, so without a QButtonGroup per question choosing MakeCopy would uncheck ReplaceAll.
    const auto pair = [page](QVBoxLayout* group, QRadioButton*& first, const QString& firstText,
                             const char* firstName, QRadioButton*& second,
                             const QString& secondText, const char* secondName) {
        first = Named(new QRadioButton(firstText, page), firstName);
        second = Named(new QRadioButton(secondText, page), secondName);
        auto* buttons = new QButtonGroup(page); // each question is a group of its own
        buttons->addButton(first);
        buttons->addButton(second);
        group->addWidget(first);
        group->addWidget(second);
    };
    pair(Group(column, tr("What files do you want to replace in?"), page), ReplaceSelected,
         tr("Replace in selected file only"), "ReplaceSelected", ReplaceAll,
         tr("Replace in all files found in the last search"), "ReplaceAll");
    column->addSpacing(8);
    pair(Group(column, tr("Do you want to change the original file(s)?"), page), MakeCopy,
         tr("Keep the original file(s) intact and save changes in new files(s)"), "MakeCopy",
         ChangeOriginal, tr("Make changes to the original file(s)"), "ChangeOriginal");
    column->addSpacing(8);
    pair(Group(column, tr("Do you want to confirm each replacement?"), page), NoConfirmation,
         tr("Replace all occurrences without asking"), "NoConfirmation", Confirmation,
         tr("Ask for confirmation before each replacement"), "Confirmation");
    column->addStretch(1);
    return page;
}

QWidget* TReplaceWizardDlg::MakeEndPage() {
    auto* page = Named(new QWidget, "3End");
    auto* column = new QVBoxLayout(page);
    column->addWidget(BoldLabel(tr("Congratulations!"), page));
    column->addWidget(
        MakeLabel(tr("You are now ready to replace. Press the Finish button to go!"), page));
    column->addStretch(1);
    return page;
}

void TReplaceWizardDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program reloads the choices. A spontaneous one, such as restoring a
    // minimised window, must not overwrite what the user has entered.
    if (!event->spontaneous()) Guarded(this, [this] { FormShow(); });
}

// Loads the controls from the shared data. In each pair one button is checked, and its group
// unchecks the other, so no choice of an earlier showing survives.
void TReplaceWizardDlg::FormShow() {
    ShowPage(0);
    ReplaceString->setFocus();
    SearchString->setText(FromBytes(Search.SearchString));
    ReplaceString->setText(FromBytes(Data.ReplaceString));
    const bool selected = Program.SelectedItem != nullptr;
    ReplaceSelected->setEnabled(selected);
    // A stored selected-file mode counts only while a row is selected. With that mode stored and
    // no row, ReplaceAll is checked, and Finish or Preview then stores the all-files mode.
    const bool onlySelected = selected && Data.Mode == ReplaceModeSelectedFile;
    (onlySelected ? ReplaceSelected : ReplaceAll)->setChecked(true);
    (Data.Overwrite ? ChangeOriginal : MakeCopy)->setChecked(true);
    (Data.Confirmation ? Confirmation : NoConfirmation)->setChecked(true);
}

void TReplaceWizardDlg::ShowPage(int n) {
    ShowFramePage(n);
}

void TReplaceWizardDlg::NextClick() {
    ShowPage(CurrentPage() + 1);
}

void TReplaceWizardDlg::BackClick() {
    // On page 0 this asks for page -1; ShowPage keeps the number within range, so neither this
    // slot nor NextClick checks it.
    ShowPage(CurrentPage() - 1);
}

// The single path from controls to data, shared by Finish and Preview so that a preview uses the
// same choices as the real run. It must run before the dialog ends, because the caller reads the
// data once exec returns.
void TReplaceWizardDlg::TakeChoices() {
    Data.ReplaceString = ToBytes(ReplaceString->text());
    Data.Mode = ReplaceSelected->isChecked() ? ReplaceModeSelectedFile : ReplaceModeAllFiles;
    Data.Overwrite = !MakeCopy->isChecked();
    Data.Confirmation = Confirmation->isChecked();
    Data.MakeBackup = true;
}

void TReplaceWizardDlg::FinishClick() {
    TakeChoices();
    accept();
}

void TReplaceWizardDlg::PreviewClick() {
    TakeChoices();
    // PreviewResult is 2, distinct from QDialog's Rejected (0) and Accepted (1), so the caller can
    // tell the three endings apart.
    done(PreviewResult);
}

} // namespace lintrove
