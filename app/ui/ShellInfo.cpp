// ShellInfo.cpp - type names and icons over QMimeDatabase and the icon theme.
#include "ui/ShellInfo.h"

#include "platform/files/MimeType.h"

namespace lintrove {

QMimeType TShellInfo::TypeOf(const std::string& fullPath) {
    // A row asks for the type name and then the icon of the same file: the
    // database (which may read the file's first bytes) is asked once.
    if (fullPath != LastPath) {
        LastType = Database.mimeTypeForName(QString::fromStdString(MimeTypeName(fullPath)));
        LastPath = fullPath;
    }
    return LastType;
}

std::string TShellInfo::TypeName(const std::string& fullPath) {
    const QMimeType type = TypeOf(fullPath);
    return type.isValid() ? type.comment().toStdString() : std::string();
}

std::shared_ptr<TShellIcon> TShellInfo::Icon(const std::string& fullPath) {
    const QMimeType type = TypeOf(fullPath);
    const QString key = type.isValid() ? type.name() : QString();
    if (auto found = Icons.find(key); found != Icons.end()) return found.value();
    QIcon icon;
    if (type.isValid()) {
        icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    }
    std::shared_ptr<TShellIcon> result =
        icon.isNull() ? nullptr : std::make_shared<TQtShellIcon>(icon);
    Icons.insert(key, result);
    return result;
}

QIcon TShellInfo::IconOf(const std::shared_ptr<TShellIcon>& icon) {
    if (const auto* qt = dynamic_cast<const TQtShellIcon*>(icon.get())) return qt->Icon;
    return {};
}

} // namespace lintrove
