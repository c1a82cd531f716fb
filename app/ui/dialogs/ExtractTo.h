// ExtractTo.h - copying a ZIP member out of its archive into a folder the
// user chooses (the open, edit and extract commands of the results list).
//
// The folder browser, captioned "Unzip To", opens on the archive's folder.
// Only a member at the archive's top level can be extracted. When a file of
// the member's name is already in the chosen folder, the user is asked
// before it is replaced; No leaves it and the extraction fails. Every
// failure, a cancelled folder choice included, is reported by the caller
// with ShowNotExtracted.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace lintrove {

class TFileData;

inline constexpr char UnzipToCaption[] = "Unzip To";
inline constexpr char ReplaceExistingCaption[] = "Confirm";
inline constexpr char ReplaceExistingText[] =
    "A file with that name already exists in that folder. Do you want to replace it?";
inline constexpr char NotExtractedTitle[] = "Error";
inline constexpr char NotExtractedText[] = "An error occured: The file was not extracted.";

// The overwrite question (question icon, Yes and No); true for Yes.
bool ConfirmReplaceExisting(QWidget* parent);

// The folder browser: folders only, rooted at "/", opening on initial.
// Empty when the user cancelled.
QString ChooseUnzipFolder(QWidget* parent, const QString& initial);

// Where the browser opens for a member: the folder of its archive.
QString UnzipFolderStart(const TFileData& member);

using TUnzipFolderChooser = std::function<QString(QWidget* parent, const QString& initial)>;
using TReplaceQuestion = std::function<bool(QWidget* parent)>;

// Asks for a folder, then extracts the member there; path is the extracted
// file. False (path untouched) when the user cancelled, refused to replace
// an existing file, or the member could not be extracted. The two questions
// can be replaced (tests answer them).
bool ChooseFolderAndExtract(QWidget* parent, const TFileData& member, std::string& path,
                            const TUnzipFolderChooser& chooseFolder = ChooseUnzipFolder,
                            const TReplaceQuestion& confirmReplace = ConfirmReplaceExisting);

// The message box of a failed extraction ("Error", OK).
void ShowNotExtracted(QWidget* parent);

} // namespace lintrove
