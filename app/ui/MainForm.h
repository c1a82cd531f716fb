// MainForm.h - TMainForm, the program's one main window.
//
// The caption is the product name, a blank, the version and a trailing
// blank ("Lintrove 2.3 ").
#pragma once

#include <QMainWindow>
#include <QString>

namespace lintrove {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    static QString ApplicationTitle();
};

} // namespace lintrove
