// FileListBox.cpp - the results list widget.
#include "ui/FileListBox.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QTreeView>

namespace lintrove {

// Shows one results model through two stacked views, a tree for details and a list for the icon
// styles, which share a selection so that a change of style keeps the selected row. User actions
// leave as signals: clicks come from the views, while keys and context menus pass through
// eventFilter, installed on both views and their viewports. Methods that deal in row numbers flush
// the model first. SortColumn and SortOrder hold the sort mark last shown, which a header click
// restores before it is reported.
TFileListBox::TFileListBox(QWidget* parent)
    : QStackedWidget(parent), ResultsModel(new TResultsModel(this)),
      DetailsView(new QTreeView(this)), IconsView(new QListView(this)) {
    setObjectName("FileListBox");
    DetailsView->setObjectName("FileListBoxDetails");
    IconsView->setObjectName("FileListBoxIcons");

    DetailsView->setModel(ResultsModel);
    IconsView->setModel(ResultsModel);
    // This must follow both setModel calls, since setModel gives a view a new selection model of
    // its own and would undo the sharing.
    IconsView->setSelectionModel(DetailsView->selectionModel());
    IconsView->setModelColumn(ColumnName);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(DetailsView),
                                    static_cast<QAbstractItemView*>(IconsView)}) {
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->installEventFilter(this);
        // Key events arrive at the view, which has the focus, but mouse events arrive at its
        // viewport, so both are watched.
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::clicked, this, &TFileListBox::Clicked);
        connect(view, &QAbstractItemView::doubleClicked, this, &TFileListBox::DoubleClicked);
    }
    // Selection stays visible without the focus.
    QPalette palette = DetailsView->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    DetailsView->setPalette(palette);
    IconsView->setPalette(palette);

    DetailsView->setRootIsDecorated(false);
    DetailsView->setItemsExpandable(false);
    DetailsView->setUniformRowHeights(true);
    DetailsView->setAllColumnsShowFocus(true);
    DetailsView->setSortingEnabled(false);
    DetailsView->setIconSize(QSize(16, 16));
    QHeaderView* header = DetailsView->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);
    for (int c = 0; c < ColumnCount; ++c)
        header->resizeSection(c, ResultsColumnWidth(c));
    // The header turns its indicator on every click; only a sort may move it.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (SortColumn >= 0) DetailsView->header()->setSortIndicator(SortColumn, SortOrder);
        emit HeaderClicked(column);
    });
    connect(ResultsModel, &QAbstractItemModel::rowsInserted, this,
            &TFileListBox::HideSortIndicator);
    connect(ResultsModel, &QAbstractItemModel::modelReset, this, &TFileListBox::HideSortIndicator);

    IconsView->setUniformItemSizes(true);
    IconsView->setResizeMode(QListView::Adjust);
    IconsView->setWrapping(true);

    addWidget(DetailsView);
    addWidget(IconsView);
    // Both pages must be in the stack before this call, because setCurrentWidget needs a widget
    // that was added.
    SetViewStyle(3);
}

QAbstractItemView* TFileListBox::CurrentView() const {
    return Style == 3 ? static_cast<QAbstractItemView*>(DetailsView)
                      : static_cast<QAbstractItemView*>(IconsView);
}

void TFileListBox::SetViewStyle(int style) {
    // An unknown style leaves the current one in place.
    if (style < 0 || style > 3) return;
    Style = style;
    if (style == 3) {
        setCurrentWidget(DetailsView);
        return;
    }
    IconsView->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    IconsView->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    // Styles 1 and 2 differ just here: small icons fill row by row, the list fills column by
    // column. Below, an empty grid size lets items take their own size, and Static movement keeps
    // the user from dragging icons about.
    IconsView->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    IconsView->setWrapping(true);
    IconsView->setGridSize(style == 0 ? QSize(96, 64) : QSize());
    IconsView->setMovement(QListView::Static);
    setCurrentWidget(IconsView);
}

int TFileListBox::SelectedRow() const {
    ResultsModel->Flush();
    // selectedRows reports rows selected across their full width and promises no order, hence the
    // search for the smallest.
    const QModelIndexList rows = DetailsView->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void TFileListBox::SelectRow(int row) {
    ResultsModel->Flush();
    QItemSelectionModel* selection = DetailsView->selectionModel();
    // A row past the end is treated like -1. The current index stays here, whereas ClearSelection
    // drops it as well.
    if (row < 0 || row >= ResultsModel->rowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = ResultsModel->index(row, 0);
    // The Rows flag selects the full width, which SelectedRow depends on. Both views follow
    // through the shared selection, but just the visible one is scrolled.
    selection->setCurrentIndex(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    CurrentView()->scrollTo(index);
}

void TFileListBox::ClearSelection() {
    DetailsView->selectionModel()->clearSelection();
    // Clearing the selection leaves the current index, and with it the focus mark; NoUpdate
    // removes that without touching the selection again.
    DetailsView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void TFileListBox::ShowSortIndicator(int key, bool reversed) {
    const QStringList captions = ResultsColumnCaptions();
    int column = -1;
    // The column is found through its caption, so a key that no caption maps to leaves -1 and
    // hides the mark.
    for (int c = 0; c < captions.size(); ++c)
        if (SortKeyForCaption(captions[c]) == key) column = c;
    if (column < 0) {
        HideSortIndicator();
        return;
    }
    // The three text keys rise by nature and the others fall, and reversed flips either. SortName
    // gives true != false, ascending; a numeric key gives false != false, descending, and
    // ascending once reversed.
    const bool ascending = (key == SortName || key == SortFolder || key == SortType) != reversed;
    SortColumn = column;
    SortOrder = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    QHeaderView* header = DetailsView->header();
    header->setSortIndicator(SortColumn, SortOrder);
    header->setSortIndicatorShown(true);
}

void TFileListBox::HideSortIndicator() {
    // With -1 the header click handler has nothing to restore. SortOrder can keep its old value,
    // since it is read there just when a column is set.
    SortColumn = -1;
    DetailsView->header()->setSortIndicatorShown(false);
}

int TFileListBox::ColumnWidth(int column) const {
    return DetailsView->header()->sectionSize(column);
}

void TFileListBox::SetColumnWidth(int column, int width) {
    DetailsView->header()->resizeSection(column, width);
}

bool TFileListBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Repeats of a held key are skipped, here and on release, so holding a key down reports
        // one release.
        if (!key->isAutoRepeat()) PressedKey = key->key();
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) break;
        // Enter counts only when the list also had its press: the release of
        // the Enter that closed a dialog lands here and must do nothing.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Return and the keypad's Enter have different codes, so a press of one does not vouch for
        // the release of the other. PressedKey is cleared before the signal goes out, so a slot
        // that opens a dialog leaves no old press behind.
        const bool pressedHere = PressedKey == key->key();
        PressedKey = 0;
        if (!enter || pressedHere) emit KeyReleased(key->key());
        break;
    }
    case QEvent::FocusOut:
        // The release may now go to another widget, so the press is forgotten and cannot pair with
        // a later release.
        PressedKey = 0;
        break;
    case QEvent::ContextMenu:
        emit ContextMenuRequested(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Returning true ends the event here, so the view does not handle it too; the other events
        // go on to the base class.
        return true;
    default:
        break;
    }
    return QStackedWidget::eventFilter(watched, event);
}

} // namespace lintrove
