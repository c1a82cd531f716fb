// ExtractTo.cpp - extracting a ZIP member into a folder the user chooses.
#include "ui/dialogs/ExtractTo.h"

#include "model/FileData.h"
#include "platform/archives/ZipExtract.h"
#include "platform/files/Paths.h"
#include "ui/dialogs/DialogHooks.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lintrove {

// Gets a ZIP member onto disk in one pass: ChooseFolderAndExtract asks for a folder, then hands it
// with the overwrite question to ExtractZipMember and returns that result. ConfirmReplaceExisting
// and ChooseUnzipFolder are the default questions, and a caller can swap either. No is the preset
// button here, so pressing Enter by habit does not replace a file.
bool ConfirmReplaceExisting(QWidget* parent) {
    return QMessageBox::question(
               parent, QObject::tr(ReplaceExistingCaption), QObject::tr(ReplaceExistingText),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString ChooseUnzipFolder(QWidget* parent, const QString& initial) {
    return QFileDialog::getExistingDirectory(parent, QObject::tr(UnzipToCaption), initial,
                                             QFileDialog::ShowDirsOnly);
}

QString UnzipFolderStart(const TFileData& member) {
    return FromBytes(DirName(member.ZipName));
}

bool ChooseFolderAndExtract(QWidget* parent, const TFileData& member, std::string& path,
                            const TUnzipFolderChooser& chooseFolder,
                            const TReplaceQuestion& confirmReplace) {
    // An empty chooser counts as a cancelled choice: the folder stays empty and nothing is
    // extracted.
    const QString folder =
        chooseFolder ? chooseFolder(parent, UnzipFolderStart(member)) : QString();
    if (folder.isEmpty()) return false;
    // The question belongs to this extraction alone.
    TUnzipper::TOverwriteQuestion question;
    // The lambda holds confirmReplace by reference, so it must not outlive this call.
    if (confirmReplace)
        question = [&confirmReplace, parent](const std::string&) { return confirmReplace(parent); };
    return ExtractZipMember(member.ZipName, member.FileName, ToBytes(folder), question, path);
}

void ShowNotExtracted(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QObject::tr(NotExtractedTitle),
                    QObject::tr(NotExtractedText), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace lintrove
