// FolderTree.h - TFolderTree, a tree of the file system's folders rooted at
// "/", and the list of places that stands in for drives.
//
// A folder's subfolders are listed when it is first expanded, one folder at a
// time, so opening the tree never walks the file system; opening a path lists
// a folder on the way again when the path is not (or no longer) in it. Hidden folders (a
// name beginning with a dot) are not listed. Every item knows its full path;
// the selected item is the folder the tree stands on.
#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace lintrove {

class TFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget* parent = nullptr);

    // Expands the tree down to path and selects it; a part of path that is
    // not a folder (any more) stops the walk at the deepest folder that is.
    void OpenFolder(const QString& path);
    // The full path of the selected folder ("/" for the root).
    QString SelectedPath() const;

signals:
    void SelectedPathChanged(const QString& path);

private:
    void FillChildren(QTreeWidgetItem* item);
    void Refill(QTreeWidgetItem* item);
    QTreeWidgetItem* Root = nullptr;
};

// The places to start from: "/", the home folder, then the mounted file
// systems that are folders, each once, in that order.
QStringList DriveList();

// The entry of drives with which path begins (the longest one), or "/".
QString DriveOf(const QStringList& drives, const QString& path);

} // namespace lintrove
