// InfoDlg.h - TInfoDlg, the program's one modal message dialog.
//
// A caption, a bold title line, a word-wrapped text and "&OK". Every user
// sets all three texts and then shows it modally; the texts stay as last set
// until the next use. The user cannot resize it: its client area is
// 297 pixels wide and its height follows the text, so no message is ever cut
// off by the desktop's font.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lintrove {

class TInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget* parent = nullptr);

    void SetTexts(const QString& caption, const QString& title, const QString& text);

    QLabel* Title = nullptr;
    QLabel* InfoText = nullptr;
    QPushButton* OK = nullptr;
};

} // namespace lintrove
