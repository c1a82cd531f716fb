// AllMatches.h - the all-matches document: every listed file's matches with
// their match windows, in the order the files are given (the displayed order
// of the results list).
//
// The document is begun, titled "Lintrove Search Results" with the search
// description as subtitle (so matching lines get no anchors), filled with one
// quiet matches-view section per file and ended (EndDocument shows it unless
// it is too large). A stop (RenderFileLines returning false) renders no
// further file; the partial document is still finished.
#pragma once

#include "output/HTMLWin.h"

#include <functional>
#include <string>
#include <vector>

namespace lintrove {

// The title both views give their documents.
inline constexpr const char* ResultsDocumentTitle = "Lintrove Search Results";

// Writes the document through win. progress, when given, gets the index of
// each file after its section is written. Returns false when a stop ended it.
bool WriteAllMatches(THTMLWin& win, const std::vector<const TFileData*>& files,
                     const std::string& subtitle,
                     const std::function<void(int index)>& progress = {});

} // namespace lintrove
