// RowTexts.h - the texts of one row of the results list.
//
// One function makes them, so the list the user sees, the CSV export, the
// printed list and the console's list all show the same texts for a record:
// the name; "T" for a text file, "B" for anything else (binary and
// unreadable files alike); the type's description; the folder, which for a
// ZIP member is the archive's full path; the number of matches and the size
// in bytes as plain decimal numbers; and the date-time text (the time left
// out at exactly midnight).
#pragma once

#include <string>
#include <vector>

namespace lintrove {

class TFileData;
class TFileList;

struct TRowTexts {
    std::string Name;         // column 0, the row's caption
    std::string TextOrBinary; // "T" or "B"
    std::string Type;
    std::string Folder;
    std::string Matches;
    std::string Size;
    std::string DateTime;

    friend bool operator==(const TRowTexts&, const TRowTexts&) = default;
};

TRowTexts RowTexts(const TFileData& file);

// The rows of every record of list, in list order.
std::vector<TRowTexts> RowTextsOf(const TFileList& list);

} // namespace lintrove
