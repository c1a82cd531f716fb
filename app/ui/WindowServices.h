// WindowServices.h - TWindowServices, everything the main window asks of the
// user or the desktop, in one replaceable place.
//
// The window fills every member with its own dialogs and the desktop's
// services when it is made; a test replaces the members it needs, so no
// test ever waits on a user or starts a program.
#pragma once

#include "platform/process/Launcher.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

namespace lintrove {

enum class TConfirmAnswer;

struct TWindowServices {
    // A Yes/No question (caption, text); true for Yes.
    std::function<bool(const QString&, const QString&)> AskYesNo;
    // The general error report.
    std::function<void(const QString&)> ReportError;
    // The shared message dialog (caption, title, text).
    std::function<void(const QString&, const QString&, const QString&)> Message;
    // The modal showing of a dialog; its result.
    std::function<int(QDialog&)> ExecDialog;
    // The desktop's opener; false when nothing could open the address.
    std::function<bool(const QUrl&)> OpenUrl;
    // The start of a detached program (New Window).
    std::function<bool(const QString&, const QStringList&)> StartProgram;
    // Asks for a parameter file to open (caption, filter); empty when cancelled.
    std::function<QString(const QString&, const QString&)> ChooseOpenFile;
    // Asks for the name to save as, offering filters (the overwrite question
    // included); filterIndex comes in as the filter shown first and goes out
    // as the one chosen. Empty when cancelled.
    std::function<QString(const QStringList& filters, int& filterIndex)> ChooseSaveFile;
    // A message box of title and text with OK (and Cancel when asked); the
    // answer is not used.
    std::function<void(const QString& title, const QString& text, bool withCancel)> Alert;
    // The confirmation of one replacement (the replace run's question).
    std::function<TConfirmAnswer(const std::string& fullPath, int64_t lineNumber,
                                 const std::string& line, const std::string& candidate)>
        ConfirmReplace;
    // The desktop's printer set-up on the window's printer; true when confirmed.
    std::function<bool(QPrinter&)> SetUpPrinter;
    // Opens a file with its associated program; the result code of
    // Launcher.h (32 or less: failed).
    std::function<int(const std::string&)> OpenWithProgram;
    // The "Unzip To" folder browser (empty when cancelled).
    std::function<QString(QWidget*, const QString&)> UnzipFolderChooser;
    // The question before an extraction replaces a file.
    std::function<bool(QWidget*)> ReplaceExistingQuestion;
    // Starts the editor's words as a detached process (empty: StartDetached).
    TProcessStarter EditorStarter;
    // Called whenever PumpMessage lets events through (tests press Stop here).
    std::function<void()> OnPump;
};

} // namespace lintrove
