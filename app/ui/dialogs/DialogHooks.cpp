// DialogHooks.cpp - the default services of the dialogs.
#include "ui/dialogs/DialogHooks.h"

#include "model/SearchData.h"
#include "platform/files/Paths.h"
#include "text/Rep.h"
#include "ui/dialogs/InfoDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace lintrove {

std::string PatternErrorText(const std::string& pattern) {
    const TRep rep(pattern);
    return rep.Compiled() ? std::string() : rep.ErrorText();
}

void ShowInfo(TInfoDlg& dialog, const QString& caption, const QString& title, const QString& text) {
    dialog.SetTexts(caption, title, text);
    dialog.exec();
}

TMessageHost::TMessageHost(QWidget* owner) : Owner(owner) {
    Message = [this](const QString& caption, const QString& title, const QString& text) {
        ShowInfo(InfoDialog(), caption, title, text);
    };
}

TInfoDlg& TMessageHost::InfoDialog() {
    if (SharedInfoDlg) return *SharedInfoDlg;
    if (!OwnInfoDlg) OwnInfoDlg = new TInfoDlg(Owner); // owned by the dialog's widget tree
    return *OwnInfoDlg;
}

void ReportHandlerError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Lintrove "), text);
}

QString QuoteIfBlank(const QString& text) {
    return text.contains(' ') ? QLatin1Char('"') + text + QLatin1Char('"') : text;
}

QString ChooseFolderDialog(QWidget* parent, const QString& initial) {
    // The box may hold several folders; the chooser opens at the first one
    // that exists, else at the current folder.
    TStringList entries;
    TSearchData::ParseList(ToBytes(initial), entries);
    QString start = QDir::currentPath();
    if (!entries.empty()) {
        const QString first = FromBytes(AbsoluteFolder(entries.front()));
        if (QFileInfo(first).isDir()) start = first;
    }
    return QFileDialog::getExistingDirectory(parent, QObject::tr("Select Folder"), start,
                                             QFileDialog::ShowDirsOnly);
}

} // namespace lintrove
