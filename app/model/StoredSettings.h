// StoredSettings.h - where the program keeps what it remembers between runs,
// and the readers and writers of the stored lists, column widths and window
// bounds.
//
// Everything lives below the settings key (SettingsRootKey, Registry.h); the
// key names are fixed here. A key given to these functions is either a path
// below the settings key (the names here) or an absolute path beginning with
// a backslash (as SettingsKeyPath gives). Each reader follows one rule: a
// missing key leaves the caller's values as they are, and a value that is
// missing where one is required, or stored with another type, ends that
// reader silently, keeping what was read before it (RestorePlacement reports
// it instead). Writers open (or create) their key and write; the registry's
// Flush (or its destructor) writes the file. These functions leave the
// registry's open key changed.
#pragma once

#include "model/SearchData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lintrove {

class TRegistry;

// Subkeys of the settings key.
inline constexpr const char* GeneralKey = "General";
inline constexpr const char* ReplaceOptionsKey = "Replace Options";
inline constexpr const char* RTFDataKey = "RTF Data";
inline constexpr const char* FilespecChoicesKey = "Filespec Choices";
inline constexpr const char* SearchStringsHistoryKey = "Search Dialog\\Strings";
inline constexpr const char* SearchFilespecsHistoryKey = "Search Dialog\\Filespecs";
inline constexpr const char* SearchFoldersHistoryKey = "Search Dialog\\Folders";
inline constexpr const char* ColumnsKey = "Columns";
inline constexpr const char* FormPositionsKey = "Form Positions";

// Stored lists are read from the values "0" .. "20".
inline constexpr int StoredListLast = 20;

// The parameters of the last window closed: default.par in the config folder.
std::string DefaultParFileName();

// History lists of the search criteria dialog (key: one of the three
// ...HistoryKey names). Read: when the key exists, appends each value "0" ..
// "20" that exists and is not empty, skipping gaps. Write: the items as
// values "0", "1", ... in list order (any number of them); values with higher
// numbers already stored are left as they are.
void ReadHistoryList(TRegistry& registry, const std::string& key, TStringList& list);
void WriteHistoryList(TRegistry& registry, const std::string& key, const TStringList& list);

// The search assistant's file specification choices. Read: only when the key
// has a value "0", empties choices and appends every value "0" .. "20" that
// exists (an empty one too); returns whether the stored list replaced the
// caller's. Write: the items as values "0", "1", ... in list order.
bool ReadFilespecChoices(TRegistry& registry, TStringList& choices);
void WriteFilespecChoices(TRegistry& registry, const TStringList& choices);

// Widths of the results list's columns, stored by caption under "Columns"
// ("Name", "T", "Type", "Folder", "Matches", "Size"; the last column is not
// stored). Read: a column whose subkey exists takes its "Width"; the others
// keep theirs. Write: each column's width as "Width" of its subkey.
struct TColumnWidth {
    std::string Caption;
    int32_t Width = 0;
};
void ReadColumnWidths(TRegistry& registry, std::vector<TColumnWidth>& columns);
void WriteColumnWidths(TRegistry& registry, const std::vector<TColumnWidth>& columns);

struct TPlacement {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Bounds read from the store made to fit area (the screen's available
// part): the size at least 1 x 1 and at most the area's, then the position
// moved so that the whole window lies inside the area. Any stored value,
// however large or negative, gives bounds inside the area.
TPlacement ClampPlacement(const TPlacement& bounds, const TPlacement& area);

// Keeps a form's bounds in the subkey OwnerName of RegKeyName.
class TPlace32 {
public:
    // The parent key: FormPositionsKey, or a path such as
    // SettingsKeyPath(FormPositionsKey).
    std::string RegKeyName;
    // The owner form's name: the subkey ("MainForm" for the main window).
    std::string OwnerName;

    // When the subkey exists, reads "Left", "Width", "Top" and "Height" in
    // this order into bounds; bounds keeps the caller's values for the rest.
    // A value that is missing or not a number stops the reading: the values
    // before it are in bounds, and the result is false with a text for the
    // user in error. True (error empty) when all four were read or the key
    // does not exist.
    bool RestorePlacement(TRegistry& registry, TPlacement& bounds, std::string& error) const;
    // Writes the four values into the subkey (created when missing).
    void SavePlacement(TRegistry& registry, const TPlacement& bounds) const;
};

} // namespace lintrove
