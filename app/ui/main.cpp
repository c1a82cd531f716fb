// main.cpp - program entry of lintrove32.
//
// A window started by New Window gets the marker "--new-window" as its first
// argument: it opens idle, offset from the stored position, and never reads
// the command line.
#include "MainForm.h"

#include "DateTime.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lintrove");
    lintrove::InitDateFormats();
    const bool primaryInstance = !(argc > 1 && QString::fromLocal8Bit(argv[1]) == "--new-window");
    lintrove::TMainForm form(primaryInstance);
    form.show();
    return QApplication::exec();
}
