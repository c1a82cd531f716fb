// SearchStatus.h - the texts a search shows: the status line while it runs
// and at its end, and the two panels of the details bar.
//
// Numbers are plain decimal integers; "%f" values have two decimals with the
// given decimal separator and no grouping. Kilobytes are thousands of bytes.
#pragma once

#include "engine/SearchHost.h"
#include "model/SearchData.h"
#include "model/SearchStats.h"

#include <cstdint>
#include <string>

namespace lintrove {

inline constexpr const char* CountingText = "Counting files. Please wait...";
inline constexpr const char* SearchCompleteText = "Search complete";
inline constexpr const char* SearchStoppedText = "Search terminated by user";
// A search the record memory limit ended was not stopped by the user.
inline constexpr const char* RecordLimitStoppedText = "Search stopped at the record memory limit";
inline constexpr const char* TrayCompleteTip = "Lintrove search complete";

// Refreshes the status line and the progress bar from the stats. Running:
// "Searching " + folder + "/" + file (the root "/" shows as one "/"), and the
// progress position FilesSearched (in ProgressUnits of FilesCounted) when the
// progress bar was sized by a counting pass. Idle: position 0 and "Search complete" or "Search
// terminated by user".
void ShowSearchStatus(TSearchHost& host, const TSearchStats& stats, bool running,
                      bool countFilesFirst);

// "Searching " + CurrentFolder + "/" + CurrentFile.
std::string SearchingText(const TSearchStats& stats);

// value as a position of a progress bar whose maximum stands for total: the
// value itself while total fits in an int, else value scaled down by the one
// factor that brings total within an int (value is kept within 0..total).
int ProgressUnits(int64_t value, int64_t total);

// "'" + SearchString + "' in " + the file specifications joined with ", ".
std::string DescriptionText(const TSearchData& data);

// ": N matches in N file(s). N file(s) searched. N file(s) skipped."
std::string SummaryText(const TSearchStats& stats);

// "%f Kb searched in %sm %ss (%f K/s)": minutes and seconds of Elapsed
// (hours neither shown nor counted), the rate over minutes * 60 + seconds,
// or over 1 when that is 0.
std::string RateText(const TSearchStats& stats, char decimalSeparator);

// value with two decimals and the given decimal separator.
std::string FormatFixed2(double value, char decimalSeparator);

// The decimal separator of the current C locale (LC_NUMERIC).
char LocaleDecimalSeparator();

} // namespace lintrove
