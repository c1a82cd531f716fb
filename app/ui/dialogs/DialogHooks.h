// DialogHooks.h - the services the dialogs call out to, replaceable as a whole.
//
// Every dialog reaches the world beyond its own controls only through these
// functions: the modal message, the pattern test-compile, the help window and
// the file and folder choosers. Each dialog starts with working defaults; the
// window replaces Help with its own help window, and tests replace the modal
// parts so nothing ever waits on a user.
#pragma once

#include "text/Rep.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <string>

class QWidget;

namespace lintrove {

class TInfoDlg;

// Shows one message modally: window caption, bold title line, text.
using TMessageFunction =
    std::function<void(const QString& caption, const QString& title, const QString& text)>;

// Compiles pattern exactly as given; the error text, or empty when it compiled.
using TPatternCheck = std::function<std::string(const std::string& pattern)>;

// Opens a page of the program's help, by its path ("html/search-dialog.htm").
using THelpFunction = std::function<void(const QString& topic)>;

// Asks the user for a folder, starting at initial; empty when cancelled.
using TFolderChooser = std::function<QString(QWidget* parent, const QString& initial)>;

// Asks the user for a file, starting in folder; empty when cancelled.
using TFileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

// Test-compiles pattern with the engine's compiled-pattern object; the text
// to give it for a search string is EnginePatternText's, so a pattern the
// dialogs accept is the very pattern the search compiles.
std::string PatternErrorText(const std::string& pattern);

// Sets the texts of dialog and shows it modally.
void ShowInfo(TInfoDlg& dialog, const QString& caption, const QString& title, const QString& text);

// text in double quotes when it contains a blank (a path must stay one entry
// of a blank-separated list).
QString QuoteIfBlank(const QString& text);

// The shell-style folder chooser: folders only, rooted at "/".
QString ChooseFolderDialog(QWidget* parent, const QString& initial);

// Shows what an exception that reached a handler says, in a message box
// captioned "Lintrove ", and returns: no exception ever leaves a handler.
void ReportHandlerError(QWidget* parent, const QString& text);

template <class Body> void Guarded(QWidget* parent, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ReportHandlerError(parent, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportHandlerError(parent, QObject::tr("Unknown error"));
    }
}

// Connects signal to a handler of receiver through Guarded. The handler
// takes no arguments; the signal's are dropped.
template <class Sender, class Signal, class Receiver>
void ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                    void (Receiver::*handler)()) {
    QObject::connect(sender, signal, receiver, [receiver, handler] {
        Guarded(receiver, [receiver, handler] { (receiver->*handler)(); });
    });
}

// The message service of a dialog: Message shows the texts in the window's
// shared TInfoDlg when one was given, else in one the dialog makes for
// itself on first use. Tests replace Message to capture the texts.
class TMessageHost {
public:
    explicit TMessageHost(QWidget* owner);
    void SetInfoDlg(TInfoDlg* dialog) { SharedInfoDlg = dialog; }

    TMessageFunction Message;

private:
    TInfoDlg& InfoDialog();

    QWidget* Owner;
    TInfoDlg* SharedInfoDlg = nullptr;
    TInfoDlg* OwnInfoDlg = nullptr;
};

// Widget text as the bytes the core works with, and back.
inline std::string ToBytes(const QString& text) {
    return text.toStdString();
}
inline QString FromBytes(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

} // namespace lintrove
