// MainForm.cpp - the main window.
#include "MainForm.h"

#include "Version.h"

#include <QLabel>
#include <QStatusBar>

namespace lintrove {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("MainForm");
    setWindowTitle(ApplicationTitle());
    resize(640, 480);
    statusBar()->showMessage(QString());
}

QString TMainForm::ApplicationTitle() {
    return QString::fromUtf8(ProductName) + " " + QString::fromUtf8(ProductVersion) + " ";
}

} // namespace lintrove
