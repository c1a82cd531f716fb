// OpenWith.cpp - the associated program, and the open and edit reports.
#include "ui/dialogs/OpenWith.h"

#include "platform/process/Launcher.h"
#include "ui/dialogs/DialogHooks.h"
#include "ui/dialogs/InfoDlg.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace lintrove {

// Opens a file through the desktop's association and words the reports about it: the opener goes
// to OpenResultCode as a callback, and ShowExecutionError turns such a code into text with
// ShellErrorText.
int OpenWithAssociatedProgram(const std::string& path) {
    return OpenResultCode(path, [](const std::string& file) {
        // fromLocalFile keeps a "#" or "%" in a file name from being read as URL syntax.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
    });
}

void ShowExecutionError(TInfoDlg& dialog, int code, const QString& productName) {
    ShowInfo(dialog, productName, QString::fromLatin1(ExecutionErrorTitle),
             FromBytes(ShellErrorText(code)));
}

void ShowZipCopyInfo(TInfoDlg& dialog) {
    ShowInfo(dialog, QString::fromLatin1(ZipCopyInfoCaption), QString::fromLatin1(ZipCopyInfoTitle),
             QString::fromLatin1(ZipCopyInfoText));
}

} // namespace lintrove
