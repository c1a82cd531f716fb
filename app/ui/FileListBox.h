// FileListBox.h - TFileListBox, the results list: one row per file with
// matches, shown in one of four view styles over one model and one selection.
//
// Style 3 (details) is a report of the seven columns with movable headers;
// styles 0 (large icons), 1 (small icons) and 2 (list) show the names with
// their icons. Single selection of whole rows, kept visible when the list
// loses the focus. The widget reports what the user does (click, key
// released, double click, right click, header click); the window decides
// what follows. Enter is reported on its release only when its press also
// reached the list.
#pragma once

#include "ui/ResultsModel.h"

#include <QStackedWidget>

class QAbstractItemView;
class QListView;
class QTreeView;

namespace lintrove {

class TFileListBox : public QStackedWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    TResultsModel* Model() const { return ResultsModel; }
    QTreeView* Details() const { return DetailsView; }
    QListView* Icons() const { return IconsView; }
    // The view that shows the rows now.
    QAbstractItemView* CurrentView() const;

    // 0 large icons, 1 small icons, 2 list, 3 details.
    int ViewStyle() const { return Style; }
    void SetViewStyle(int style);

    // The first selected row, -1 when none.
    int SelectedRow() const;
    // Selects and focuses row (shown in the view); -1 clears the selection.
    void SelectRow(int row);
    void ClearSelection();

    // Shows the sort of key (a sort key of the results) on its column's
    // header, in the direction the rows now have: the key's natural order
    // (names A to Z, numbers and dates highest first) or, reversed, the other.
    // The indicator goes when rows come in or the rows are replaced, since
    // the list is then in the order of the search.
    void ShowSortIndicator(int key, bool reversed);
    void HideSortIndicator();

    // The caption and width of the columns, by column (not display position).
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);

signals:
    void Clicked();
    void KeyReleased(int key);
    void DoubleClicked();
    void ContextMenuRequested(const QPoint& globalPos);
    void HeaderClicked(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TResultsModel* ResultsModel;
    QTreeView* DetailsView;
    QListView* IconsView;
    int Style = 3;
    // The key of the last press the list itself received (0: none since the
    // last release or loss of focus).
    int PressedKey = 0;
    // The indicator as last shown; a header click puts it back before the
    // window decides whether the click sorts.
    int SortColumn = -1;
    Qt::SortOrder SortOrder = Qt::AscendingOrder;
};

} // namespace lintrove
