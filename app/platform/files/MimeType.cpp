// MimeType.cpp - the MIME type of a file over QMimeDatabase.
#include "platform/files/MimeType.h"

#include "platform/files/FileIO.h"

#include <QFile>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>

namespace lintrove {
namespace {

QMimeType TypeOf(const std::string& fullPath) {
    const QMimeDatabase database;
    const QByteArray bytes = QByteArray::fromStdString(fullPath);
    const QString name = QFile::decodeName(bytes);
    // A name that decodes and encodes back to its bytes opens by its text.
    if (QFile::encodeName(name) == bytes) return database.mimeTypeForFile(name);
    // Any other name cannot be opened by its decoded text: the file is
    // opened by its bytes (without waiting on a FIFO) and the database asked
    // by the name and what the file holds.
    TFd fd(::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QFile file;
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return database.mimeTypeForFileNameAndData(name, &file);
}

} // namespace

std::string MimeTypeName(const std::string& fullPath) {
    return TypeOf(fullPath).name().toStdString();
}

std::string MimeTypeComment(const std::string& fullPath) {
    const QMimeType type = TypeOf(fullPath);
    return type.isValid() ? type.comment().toStdString() : std::string();
}

} // namespace lintrove
