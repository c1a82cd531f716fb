// ResultsModel.cpp - rows of the results list and the record sort.
#include "ui/ResultsModel.h"

#include "platform/Ascii.h"
#include "platform/dates/DateTime.h"
#include "ui/AppIcons.h"
#include "ui/ShellInfo.h"

#include <algorithm>

namespace lintrove {
namespace {

// Holds the results list's rows as borrowed record pointers and turns them into cells, headings
// and a sort order. A row added with AddRow waits in Pending, and Qt learns of it only when Flush
// announces the whole batch as one insert; Record and RowOf flush first so that they see waiting
// rows too. SortFileRecords reorders the TFileList and not the model, whose rows keep their old
// order until Reset reads the list again. The list owns the records, so the model must be cleared
// or reset before they are destroyed.
const int StartingWidths[ColumnCount] = {100, 20, 150, 150, 60, 70, 120};

// Puts the larger value first: Descending(5, 3) is -1. Comparing instead of subtracting cannot
// overflow on large sizes.
template <class T> int Descending(T a, T b) {
    return a == b ? 0 : (a > b ? -1 : 1);
}

// The key's natural order: negative when a comes first.
int CompareByKey(const TFileData& a, const TFileData& b, int key) {
    switch (key) {
    case SortName:
        return CompareUpperCased(a.FileName, b.FileName);
    case SortClass:
        return Descending(a.FileClass, b.FileClass);
    case SortFolder:
        return CompareUpperCased(a.Folder, b.Folder);
    case SortType:
        return CompareUpperCased(a.TypeName, b.TypeName);
    case SortDateTime:
        return Descending(a.DateTime, b.DateTime);
    case SortSize:
        return Descending(a.Size, b.Size);
    case SortMatches:
        return Descending(a.Matches.Count(), b.Matches.Count());
    default:
        return 0;
    }
}

} // namespace

QStringList ResultsColumnCaptions() {
    return {"Name", "T", "Type", "Folder", "Matches", "Size", "Date/Time"};
}

int ResultsColumnWidth(int column) {
    return column >= 0 && column < ColumnCount ? StartingWidths[column] : 100;
}

// The match is exact and case-sensitive, so a caption changed in ResultsColumnCaptions must be
// changed here too, or its column yields SortNone.
int SortKeyForCaption(const QString& caption) {
    static const struct {
        const char* Caption;
        int Key;
    } keys[] = {{"Name", SortName},         {"T", SortClass},         {"Folder", SortFolder},
                {"Type", SortType},         {"Matches", SortMatches}, {"Size", SortSize},
                {"Date/Time", SortDateTime}};
    for (const auto& k : keys)
        if (caption == QLatin1String(k.Caption)) return k.Key;
    return SortNone;
}

void SortFileRecords(TFileList& list, int key, bool reversed) {
    // Tested before Detach, so a key out of range leaves the list as it was.
    if (key < SortName || key > SortMatches) return;
    // The sort moves the owning pointers, not the records, so record pointers held elsewhere stay
    // valid.
    TFileList::Records records = list.Detach();
    std::sort(records.begin(), records.end(), [key, reversed](const auto& a, const auto& b) {
        int order = CompareByKey(*a, *b, key);
        // For sizes 10 and 30 the natural order puts 30 first; negated, 10 comes first.
        if (reversed) order = -order;
        // The name breaks ties A to Z in both directions.
        if (order == 0 && key != SortName) order = CompareUpperCased(a->FileName, b->FileName);
        // Equal records must compare false both ways, as std::sort requires; those equal in key
        // and name may end in either order.
        return order < 0;
    });
    for (auto& record : records)
        list.Add(std::move(record));
}

TResultsModel::TResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

TFileData* TResultsModel::Record(int row) const {
    // Even this const lookup can therefore make the view insert rows.
    const_cast<TResultsModel*>(this)->Flush();
    return row >= 0 && row < static_cast<int>(Rows.size()) ? Rows[static_cast<std::size_t>(row)]
                                                           : nullptr;
}

int TResultsModel::RowOf(const TFileData* record) const {
    const_cast<TResultsModel*>(this)->Flush();
    if (!record) return -1;
    const auto it = std::find(Rows.begin(), Rows.end(), record);
    return it == Rows.end() ? -1 : static_cast<int>(it - Rows.begin());
}

// Includes waiting rows, so it can exceed rowCount until the next Flush.
int TResultsModel::Count() const {
    return static_cast<int>(Rows.size() + Pending.size());
}

void TResultsModel::AddRow(TFileData* record) {
    if (record) Pending.push_back(record);
}

void TResultsModel::Flush() {
    if (Pending.empty()) return;
    const int first = static_cast<int>(Rows.size());
    // Qt takes an inclusive last row: 10 rows and 3 waiting give 10 to 12. An empty batch would
    // give a last row before the first, hence the early return.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(Pending.size()) - 1);
    Rows.insert(Rows.end(), Pending.begin(), Pending.end());
    Pending.clear();
    endInsertRows();
}

void TResultsModel::Clear() {
    Pending.clear();
    // With only waiting rows the view has shown nothing, so no reset is signalled.
    if (Rows.empty()) return;
    beginResetModel();
    Rows.clear();
    endResetModel();
}

void TResultsModel::Reset(const TFileList& list) {
    beginResetModel();
    // Waiting records that are also in the list would otherwise appear twice.
    Pending.clear();
    Rows.clear();
    Rows.reserve(static_cast<std::size_t>(list.Count()));
    for (const auto& record : list)
        Rows.push_back(record.get());
    endResetModel();
}

QString TResultsModel::CellText(const TFileData& r, int column) {
    switch (column) {
    case ColumnName:
        return QString::fromStdString(r.FileName);
    case ColumnClass:
        return r.FileClass == FileClassText ? "T" : "B";
    case ColumnType:
        return QString::fromStdString(r.TypeName);
    case ColumnFolder:
        // A ZIP member shows its archive here instead of a folder.
        return QString::fromStdString(r.InZip ? r.ZipName : r.Folder);
    case ColumnMatches:
        return QString::number(r.Matches.Count());
    case ColumnSize:
        return QString::number(r.Size);
    case ColumnDateTime:
        return QString::fromStdString(DateTimeToStr(r.DateTime));
    default:
        return {};
    }
}

int TResultsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, which has no children. Waiting rows are left out
    // because Qt has not been told of them.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const {
    // Does not flush, so a row still waiting gives an empty value.
    if (!index.isValid() || index.row() >= static_cast<int>(Rows.size())) return {};
    const TFileData& r = *Rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(r, index.column());
    case Qt::DecorationRole:
        if (index.column() != ColumnName) return {};
        // Every row has a picture: the theme's for its type, else its class's.
        if (QIcon icon = TShellInfo::IconOf(r.Icon); !icon.isNull()) return icon;
        return GlyphIcon(FileClassGlyph(r));
    case Qt::TextAlignmentRole:
        if (index.column() == ColumnMatches || index.column() == ColumnSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section check also guards the index into the captions below.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return ResultsColumnCaptions()[section];
    if (role == Qt::TextAlignmentRole)
        return int(
            (section == ColumnMatches || section == ColumnSize ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    return {};
}

} // namespace lintrove
