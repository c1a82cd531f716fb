// ReplaceConfirmDlg.cpp - layout and results of the replace confirmation.
#include "ui/dialogs/ReplaceConfirmDlg.h"

#include "engine/ReplaceEngine.h"
#include "ui/dialogs/DialogHooks.h"
#include "ui/dialogs/DialogWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lintrove {
namespace {

QTextEdit* LineBox(QWidget* parent, const char* name) {
    auto* box = Named(new QTextEdit(parent), name);
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    // A scroll bar that is always present gives both boxes the same text width whatever their
    // length, so the old and the new line wrap alike and are easy to compare.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFixedSize(433, 65);
    return box;
}

} // namespace

// Each of the four buttons closes the dialog with its own result code; Ask passes that code
// through AnswerFor to get the caller's answer.
TReplaceConfirmDlg::TReplaceConfirmDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ReplaceConfirmDlg");
    setWindowTitle(tr("Replace Confirmation"));
    setModal(true);

    FileName = MakeLabel(QString(), this, "FileName");
    FileName->setMinimumWidth(353);
    LineNumber = MakeLabel(QString(), this, "LineNumber");
    OriginalLine = LineBox(this, "OriginalLine");
    NewLine = LineBox(this, "NewLine");

    const auto button = [this](const QString& text, const QString& hint, const char* name,
                               int result) {
        auto* b = Named(new QPushButton(text, this), name);
        b->setToolTip(hint);
        // With auto-default off on each button, Enter goes to the default button, Yes, even when
        // another button has the focus. Space still presses the focused one.
        b->setAutoDefault(false);
        b->setFixedSize(75, 25);
        // The code is captured by value because the click arrives long after this helper has
        // returned. done is used instead of accept so that exec returns which button was pressed.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    YesButton = button(tr("&Yes"), tr("Yes - make the change"), "YesButton", ResultYes);
    NoButton = button(tr("&No"), tr("No - skip this change"), "NoButton", ResultNo);
    CancelFileButton = button(tr("&Cancel File"), tr("Cancel changes for this file"),
                              "CancelFileButton", ResultCancelFile);
    CancelAllButton =
        button(tr("Cancel &All"), tr("Cancel changes for this and all subsequent files"),
               "CancelAllButton", ResultCancelAll);
    YesButton->setDefault(true);

    auto* where = new QGridLayout;
    where->addWidget(MakeLabel(tr("File:"), this, "Label3"), 0, 0);
    where->addWidget(FileName, 0, 1);
    where->addWidget(MakeLabel(tr("Line:"), this, "Label4"), 1, 0);
    where->addWidget(LineNumber, 1, 1);
    where->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {YesButton, NoButton, CancelFileButton, CancelAllButton})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 14, 10);
    column->addLayout(where);
    column->addSpacing(8);
    column->addWidget(BoldLabel(tr("Replace"), this));
    column->addWidget(OriginalLine);
    column->addWidget(BoldLabel(tr("With"), this));
    column->addWidget(NewLine);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

// Converts the bytes for display only. The boxes are read-only and nothing is read back from them,
// so what is shown here cannot alter the replacement.
void TReplaceConfirmDlg::SetTexts(const std::string& fullPath, int64_t lineNumber,
                                  const std::string& line, const std::string& candidate) {
    FileName->setText(FromBytes(fullPath));
    LineNumber->setText(QString::number(lineNumber));
    OriginalLine->setPlainText(FromBytes(line));
    NewLine->setPlainText(FromBytes(candidate));
}

TConfirmAnswer TReplaceConfirmDlg::Ask(const std::string& fullPath, int64_t lineNumber,
                                       const std::string& line, const std::string& candidate) {
    SetTexts(fullPath, lineNumber, line, candidate);
    // The dialog is reused, and the focus would otherwise remain on the button pressed for the
    // previous question. Pressing Space then starts from Yes each time.
    YesButton->setFocus();
    return AnswerFor(exec());
}

// The result codes start at 10, clear of QDialog's own 0 for rejected and 1 for accepted. A plain
// 0 therefore falls to the default branch, together with ResultCancelFile, and ends the changes
// for this file only.
TConfirmAnswer TReplaceConfirmDlg::AnswerFor(int result) {
    switch (result) {
    case ResultYes:
        return TConfirmAnswer::Yes;
    case ResultNo:
        return TConfirmAnswer::No;
    case ResultCancelAll:
        return TConfirmAnswer::CancelAll;
    default:
        return TConfirmAnswer::CancelFile;
    }
}

// QDialog calls this when its close box is used. Giving a code of the dialog's own keeps the
// outcome explicit instead of leaving it to the base class's 0.
void TReplaceConfirmDlg::reject() {
    done(ResultCancelFile);
}

void TReplaceConfirmDlg::keyPressEvent(QKeyEvent* event) {
    // The base class would turn Escape into reject and so into Cancel File; catching it here makes
    // it skip just this one change. Other keys, Enter among them, go on to QDialog, which presses
    // the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(ResultNo);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lintrove
