// ShellInfo.h - TShellInfo, what the desktop knows about a file's type: the
// description of its MIME type from the shared MIME database and the icon
// theme's icon for it.
//
// Types are looked up by name and content and remembered per MIME type, so a
// list of many files of few types asks the theme once per type. A type the
// theme has no icon for (or every type, on a desktop without a theme) gets
// none; the results list then shows the picture of the file's class.
#pragma once

#include "model/Shell.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>

#include <memory>
#include <string>

namespace lintrove {

// The icon a row shows, as the core holds it.
class TQtShellIcon : public TShellIcon {
public:
    explicit TQtShellIcon(QIcon icon) : Icon(std::move(icon)) {}
    QIcon Icon;
};

class TShellInfo : public TShell {
public:
    std::string TypeName(const std::string& fullPath) override;
    std::shared_ptr<TShellIcon> Icon(const std::string& fullPath) override;

    // The QIcon of a record's icon; null when it has none.
    static QIcon IconOf(const std::shared_ptr<TShellIcon>& icon);

private:
    QMimeType TypeOf(const std::string& fullPath);

    QMimeDatabase Database;
    std::string LastPath; // the file last asked about, and its type
    QMimeType LastType;
    QHash<QString, std::shared_ptr<TShellIcon>> Icons;
};

} // namespace lintrove
