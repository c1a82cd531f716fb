// AssistantFrame.h - TAssistantFrame, what both assistants share: a picture
// beside a stack of pages, a rule, and Cancel, Back, Next and Finish on the
// right; the moves between the pages; and the scene of their pictures.
#pragma once

#include <QPixmap>
#include <QSize>

#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace lintrove {

class TAssistantFrame {
public:
    // The buttons' object names (each assistant names its own).
    struct TButtonNames {
        const char* Cancel;
        const char* Back;
        const char* Next;
        const char* Finish;
    };

    // Makes the controls on dialog, pages in their order; Cancel rejects
    // it. No button presses itself on Enter unless the assistant makes it
    // the default.
    TAssistantFrame(QDialog* dialog, const QPixmap& picture, const std::vector<QWidget*>& pages,
                    const TButtonNames& names);

    // Lays the controls out, pictureGap pixels between the picture and the
    // pages; returns the dialog's outer layout.
    QVBoxLayout* LayOut(int pictureGap = 0);

    // Shows page n, kept within the pages; Back is enabled unless it is the
    // first, Next unless it is the last. Returns the page shown.
    int ShowPage(int n);
    int CurrentPage() const;
    int LastPage() const;

    QLabel* Bitmap = nullptr;
    QStackedWidget* Notebook = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Back = nullptr;
    QPushButton* Next = nullptr;
    QPushButton* Finish = nullptr;

private:
    QDialog* Dialog;
};

// An assistant's picture of size: a page of grey lines, 60 by 80 pixels
// with its left edge at pageLeft, on a sky from dark to light blue; mark
// draws the assistant's own sign over it.
QPixmap AssistantPicture(QSize size, int pageLeft, const std::function<void(QPainter&)>& mark);

} // namespace lintrove
