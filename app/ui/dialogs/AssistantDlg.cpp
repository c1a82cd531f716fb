// AssistantDlg.cpp - the assistants' common frame, page moves and picture.
#include "ui/dialogs/AssistantDlg.h"

#include "ui/dialogs/DialogWidgets.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lintrove {

// Builds the frame of a multi-page dialog in two stages: MakeFrame creates the widgets and stores
// them in the public pointers, then LayOutFrame arranges them. MakeFrame must run first, because
// the other methods use those pointers without a check. Only Cancel is connected here; the moves
// behind Back, Next and Finish are left to the derived dialog, which calls ShowFramePage to change
// page and update Back and Next together. AssistantPicture uses none of this state and paints a
// pixmap that can be passed to MakeFrame.
void TAssistantDlg::MakeFrame(const QPixmap& picture, const std::vector<QWidget*>& pages,
                              const TButtonNames& names) {
    Bitmap = Named(new QLabel(this), "Bitmap");
    Bitmap->setPixmap(picture);
    // Pinned to the pixmap's own size, so the layout can neither stretch nor squeeze the picture.
    Bitmap->setFixedSize(picture.size());
    Bitmap->setFrameShape(QFrame::NoFrame);
    Notebook = Named(new QStackedWidget(this), "Notebook");
    for (QWidget* page : pages)
        Notebook->addWidget(page);

    Cancel = Named(new QPushButton(tr("&Cancel"), this), names.Cancel);
    Back = Named(new QPushButton(tr("< &Back"), this), names.Back);
    Next = Named(new QPushButton(tr("&Next >"), this), names.Next);
    Finish = Named(new QPushButton(tr("&Finish"), this), names.Finish);
    for (QPushButton* button : {Cancel, Back, Next, Finish})
        button->setAutoDefault(false);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QVBoxLayout* TAssistantDlg::LayOutFrame(int pictureGap) {
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->addWidget(Bitmap);
    pictureColumn->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(pictureColumn);
    if (pictureGap > 0) top->addSpacing(pictureGap);
    top->addWidget(Notebook, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cancel);
    buttons->addSpacing(12);
    buttons->addWidget(Back);
    buttons->addWidget(Next);
    buttons->addSpacing(12);
    buttons->addWidget(Finish);

    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(rule);
    column->addLayout(buttons);
    return column;
}

int TAssistantDlg::ShowFramePage(int n) {
    // With three pages, 5 becomes 2 and -1 becomes 0, so a caller may pass the current page plus
    // or minus one unchecked.
    n = std::clamp(n, 0, LastPage());
    Notebook->setCurrentIndex(n);
    Next->setEnabled(n < LastPage());
    Back->setEnabled(n > 0);
    return n;
}

int TAssistantDlg::CurrentPage() const {
    return Notebook->currentIndex();
}

int TAssistantDlg::LastPage() const {
    // An empty stack gives 0 rather than -1, as std::clamp in ShowFramePage needs an upper bound
    // not below its lower one.
    return std::max(0, Notebook->count() - 1);
}

QPixmap AssistantPicture(QSize size, int pageLeft, const std::function<void(QPainter&)>& mark) {
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    sky.setColorAt(1, QColor(0x7f, 0xb2, 0xe5));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(pageLeft, 40, 60, 80);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 2));
    // Draws seven lines, at y = 52, 61 and so on to 106, inside the page that spans 40 to 120.
    for (int y = 52; y < 114; y += 9)
        painter.drawLine(pageLeft + 6, y, pageLeft + 54, y);
    // Runs last so that it paints over the scene, and starts with the grey pen and white brush
    // still set; an empty function would throw here.
    mark(painter);
    return picture;
}

} // namespace lintrove
