// AssistantDlg.h - TAssistantDlg, what both assistants share: a picture
// beside a stack of pages, a rule, and Cancel, Back, Next and Finish on the
// right; the moves between the pages; and the scene of their pictures.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <vector>

class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace lintrove {

class TAssistantDlg : public QDialog {
public:
    int CurrentPage() const;

    QLabel* Bitmap = nullptr;
    QStackedWidget* Notebook = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Back = nullptr;
    QPushButton* Next = nullptr;
    QPushButton* Finish = nullptr;

protected:
    // The buttons' object names (each assistant names its own).
    struct TButtonNames {
        const char* Cancel;
        const char* Back;
        const char* Next;
        const char* Finish;
    };

    explicit TAssistantDlg(QWidget* parent) : QDialog(parent) {}

    // Makes the controls, pages in their order, after the pages' own (so
    // Tab reaches a page's controls before the buttons); Cancel rejects.
    // No button presses itself on Enter unless the assistant makes it the
    // default.
    void MakeFrame(const QPixmap& picture, const std::vector<QWidget*>& pages,
                   const TButtonNames& names);
    // Lays the controls out, pictureGap pixels between the picture and the
    // pages; returns the dialog's outer layout.
    QVBoxLayout* LayOutFrame(int pictureGap = 0);
    // Shows page n, kept within the pages; Back is enabled unless it is the
    // first, Next unless it is the last. Returns the page shown.
    int ShowFramePage(int n);
    int LastPage() const;
};

// An assistant's picture of size: a page of grey lines, 60 by 80 pixels
// with its left edge at pageLeft, on a sky from dark to light blue; mark
// draws the assistant's own sign over it.
QPixmap AssistantPicture(QSize size, int pageLeft, const std::function<void(QPainter&)>& mark);

} // namespace lintrove
