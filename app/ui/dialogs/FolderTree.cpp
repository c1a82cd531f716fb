// FolderTree.cpp - lazy folder tree and the drive list.
#include "ui/dialogs/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace lintrove {
namespace {

// Shows folders as a tree that is filled one level at a time, each item carrying its full path and
// a flag for whether it has been listed. Expanding an item and walking down with OpenFolder both
// go through FillChildren, which skips flagged items; Refill clears the flag to force a fresh
// listing. A change of the current item goes out as SelectedPathChanged. DriveList and DriveOf
// work on plain path strings, apart from the tree.
constexpr int PathRole = Qt::UserRole;
// Kept apart from the child count, since a folder without subfolders has been listed and still has
// no children.
constexpr int FilledRole = Qt::UserRole + 1;

QString PathOf(const QTreeWidgetItem* item) {
    return item->data(0, PathRole).toString();
}

QString ChildPath(const QString& folder, const QString& name) {
    // The root already ends in a slash: "/" and "usr" give "/usr", not "//usr".
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QTreeWidgetItem* MakeItem(const QString& path, const QString& caption) {
    auto* item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, PathRole, path);
    item->setData(0, FilledRole, false);
    // The arrow shows until the first expansion tells whether there are subfolders.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

bool IsStartablePlace(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool IsBelowOrAt(const QString& path, const QString& folder) {
    if (folder == "/") return path.startsWith('/');
    // The added slash keeps "/home2" from counting as below "/home".
    return path == folder || path.startsWith(folder + '/');
}

} // namespace

TFolderTree::TFolderTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    Root = MakeItem(QStringLiteral("/"), QStringLiteral("/"));
    addTopLevelItem(Root);
    connect(this, &QTreeWidget::itemExpanded, this, &TFolderTree::FillChildren);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                if (current) emit SelectedPathChanged(PathOf(current));
            });
}

void TFolderTree::FillChildren(QTreeWidgetItem* item) {
    if (item->data(0, FilledRole).toBool()) return;
    item->setData(0, FilledRole, true);
    const QString folder = PathOf(item);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                             QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries)
        item->addChild(MakeItem(ChildPath(folder, entry.fileName()), entry.fileName()));
    // From here the arrow follows the real children, so a folder that turned out to have none
    // loses it.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TFolderTree::OpenFolder(const QString& path) {
    const auto childNamed = [](QTreeWidgetItem* item, const QString& name) -> QTreeWidgetItem* {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == name) return item->child(i);
        return nullptr;
    };
    QTreeWidgetItem* item = Root;
    // cleanPath resolves dots and doubled slashes first, so "/usr//lib/../share" is walked as
    // "usr", "share".
    const QStringList parts = QDir::cleanPath(path).split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // The children must exist before the search by name; when the item is expanded further
        // down, the itemExpanded handler finds the flag set and does nothing.
        FillChildren(item);
        QTreeWidgetItem* next = childNamed(item, part);
        // The listing may be older than the folder's contents: list again
        // when the part is missing from it or has gone from the disk.
        if (!next || !QFileInfo(PathOf(next)).isDir()) {
            Refill(item);
            // Refill deleted the old children, so next must be looked up again even if it was
            // found before.
            next = childNamed(item, part);
        }
        if (!next) break;
        item->setExpanded(true);
        item = next;
    }
    // After an early break, item is still the deepest folder reached.
    setCurrentItem(item);
    scrollToItem(item);
}

void TFolderTree::Refill(QTreeWidgetItem* item) {
    // takeChildren passes ownership to this code, and deleting the children frees their whole
    // subtrees; no pointer to an item below survives.
    qDeleteAll(item->takeChildren());
    item->setData(0, FilledRole, false);
    FillChildren(item);
}

QString TFolderTree::SelectedPath() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? PathOf(item) : QString();
}

QStringList DriveList() {
    QStringList drives{QStringLiteral("/")};
    QStringList mounted;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && IsStartablePlace(volume.rootPath())) mounted << volume.rootPath();
    // Sorting makes the order independent of how the system reports its volumes.
    std::sort(mounted.begin(), mounted.end());
    for (const QString& place : QStringList{QDir::homePath()} + mounted)
        if (IsStartablePlace(place) && !drives.contains(place)) drives << place;
    return drives;
}

QString DriveOf(const QStringList& drives, const QString& path) {
    QString best = QStringLiteral("/");
    // With "/mnt" and "/mnt/usb" in the list, "/mnt/usb/music" gives "/mnt/usb", while "/mnt/usb2"
    // gives "/mnt".
    for (const QString& drive : drives)
        if (IsBelowOrAt(path, drive) && drive.size() > best.size()) best = drive;
    return best;
}

} // namespace lintrove
