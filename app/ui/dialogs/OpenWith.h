// OpenWith.h - opening a found file with the desktop's associated program,
// and the two reports of the open and edit commands.
//
// The desktop's opener is asked only for a file that exists and can be
// read; the result is a code of Launcher.h (above 32 for success), so the
// window reports every failure with the text of its code.
#pragma once

#include <QString>

#include <string>

namespace lintrove {

class TInfoDlg;

// Opens path with the program the desktop associates with its type.
int OpenWithAssociatedProgram(const std::string& path);

// The "Execution Error" report of a failed open (code 0..32): caption the
// product name.
void ShowExecutionError(TInfoDlg& dialog, int code, const QString& productName = "Lintrove");

// The report of an edit refused because the file is a temporary ZIP copy.
void ShowZipCopyInfo(TInfoDlg& dialog);

} // namespace lintrove
