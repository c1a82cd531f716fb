// ResultsModel.h - TResultsModel, the rows of the results list, and the sort
// of the result records by the list's seven keys.
//
// A row is a pointer to a TFileData that the window's TFileList owns; the
// model never owns or frees a record. Rows added during a search wait in a
// pending batch and enter the model with one insertion per batch (Flush), so
// a search that lists many files stays fast; Count() and every read of the
// window flush first, so the rows the window sees are always all the rows.
#pragma once

#include "model/FileList.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace lintrove {

// Column order of the list and the captions that name them.
enum TResultsColumn : int {
    ColumnName = 0,
    ColumnClass,
    ColumnType,
    ColumnFolder,
    ColumnMatches,
    ColumnSize,
    ColumnDateTime,
    ColumnCount
};
QStringList ResultsColumnCaptions();
// The starting widths of the columns in pixels, before the user drags them
// (the last fills the rest).
int ResultsColumnWidth(int column);

// Sort keys: 1 Name, 2 T, 3 Folder, 4 Type, 5 Date/Time, 6 Size, 7 Matches.
enum TSortKey : int {
    SortNone = 0,
    SortName = 1,
    SortClass,
    SortFolder,
    SortType,
    SortDateTime,
    SortSize,
    SortMatches
};
// The key a header caption selects (compared exactly); SortNone for others.
int SortKeyForCaption(const QString& caption);
// Sorts the records of list by key: the key's natural order (names, folders
// and types A to Z upper-cased; class, date, size and matches highest first),
// reversed when asked; equal keys are ordered by name A to Z either way.
void SortFileRecords(TFileList& list, int key, bool reversed);

class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResultsModel(QObject* parent = nullptr);

    // The record of row, null outside the rows.
    TFileData* Record(int row) const;
    int RowOf(const TFileData* record) const;
    // Every row, pending ones included.
    int Count() const;

    // Appends a row (pending until the next Flush).
    void AddRow(TFileData* record);
    // Brings the pending rows into the model with one insertion.
    void Flush();
    // Removes every row.
    void Clear();
    // Replaces the rows by the records of list, in its order.
    void Reset(const TFileList& list);

    // The texts a row shows, by column.
    static QString CellText(const TFileData& record, int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TFileData*> Rows;    // in the model
    std::vector<TFileData*> Pending; // added, not yet inserted
};

} // namespace lintrove
