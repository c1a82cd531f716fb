// RowTexts.cpp - the texts of one row of the results list.
#include "output/RowTexts.h"

#include "model/FileData.h"
#include "model/FileList.h"
#include "platform/dates/DateTime.h"

namespace lintrove {

// Converts a file record into the strings of one list row, and a whole list into rows by running
// that same conversion on each record in turn, so both routes word a record alike. Nothing is
// sorted or filtered: row i belongs to record i.
TRowTexts RowTexts(const TFileData& file) {
    TRowTexts row;
    row.Name = file.FileName;
    row.TextOrBinary.assign(1, file.FileClass == FileClassText ? 'T' : 'B');
    row.Type = file.TypeName;
    row.Folder = file.InZip ? file.ZipName : file.Folder;
    row.Matches = std::to_string(file.Matches.Count());
    row.Size = std::to_string(file.Size);
    row.DateTime = DateTimeToStr(file.DateTime);
    return row;
}

std::vector<TRowTexts> RowTextsOf(const TFileList& list) {
    std::vector<TRowTexts> rows;
    rows.reserve(static_cast<std::size_t>(list.Count()));
    for (const auto& record : list)
        rows.push_back(RowTexts(*record));
    return rows;
}

} // namespace lintrove
