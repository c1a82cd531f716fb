// InfoDlg.cpp - layout of the message dialog.
#include "ui/dialogs/InfoDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lintrove {
namespace {

constexpr int ClientWidth = 297;
constexpr int TextWidth = 268;
constexpr int TextHeight = 65;

} // namespace

TInfoDlg::TInfoDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("InfoDlg");
    setModal(true);

    Title = new QLabel(this);
    Title->setObjectName("Title");
    Title->setTextFormat(Qt::PlainText);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);

    InfoText = new QLabel(this);
    InfoText->setObjectName("InfoText");
    InfoText->setTextFormat(Qt::PlainText);
    InfoText->setWordWrap(true);
    InfoText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    InfoText->setFixedWidth(TextWidth);
    InfoText->setMinimumHeight(TextHeight);

    OK = new QPushButton(tr("&OK"), this);
    OK->setObjectName("OK");
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    // The text's width and the margins make the client area ClientWidth wide.
    column->setContentsMargins(14, 10, ClientWidth - TextWidth - 14, 8);
    column->addWidget(Title);
    column->addWidget(InfoText, 1);
    column->addWidget(OK, 0, Qt::AlignHCenter);
    // Fixed size: the layout decides it from the texts, the user cannot resize.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TInfoDlg::SetTexts(const QString& caption, const QString& title, const QString& text) {
    setWindowTitle(caption);
    Title->setText(title);
    InfoText->setText(text);
}

} // namespace lintrove
