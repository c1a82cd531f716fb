// main.cpp - program entry of lintrove32.
#include "MainForm.h"

#include "DateTime.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lintrove");
    lintrove::InitDateFormats();
    lintrove::TMainForm form;
    form.show();
    return QApplication::exec();
}
