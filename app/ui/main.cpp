// main.cpp - program entry of lintrove32.
//
// A window started by New Window gets the marker "--new-window" as its first
// argument: it opens idle, offset from the stored position, and never reads
// the command line.
#include "ui/MainForm.h"

#include "platform/dates/DateTime.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lintrove");
    lintrove::InitDateFormats();
    const bool primaryInstance = !(argc > 1 && QString::fromLocal8Bit(argv[1]) == "--new-window");
    // The desktop entry names the icon the shell shows for the window.
    QGuiApplication::setDesktopFileName("org.lintrove.Lintrove");
    lintrove::TMainForm form(primaryInstance);
    // The form loads the program's icon; its dialogs and message boxes share it.
    QApplication::setWindowIcon(form.windowIcon());
    form.show();
    return QApplication::exec();
}
