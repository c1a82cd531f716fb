// ConsoleShell.cpp - TConsoleShell over Qt Core's MIME database.
#include "cli/ConsoleShell.h"

#include <QFile>
#include <QMimeDatabase>

namespace lintrove {

struct TConsoleShell::TImpl {
    QMimeDatabase Database;
};

TConsoleShell::TConsoleShell() : D(std::make_unique<TImpl>()) {}

TConsoleShell::~TConsoleShell() = default;

std::string TConsoleShell::TypeName(const std::string& fullPath) {
    // File names are bytes; the database is asked by the decoded name and,
    // when the name says nothing, by the file's first bytes.
    const QMimeType type =
        D->Database.mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(fullPath)));
    return type.comment().toStdString();
}

} // namespace lintrove
