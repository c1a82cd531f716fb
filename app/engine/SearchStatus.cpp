// SearchStatus.cpp - status and details-bar texts.
#include "engine/SearchStatus.h"

#include "platform/dates/DateTime.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <limits>

namespace lintrove {
namespace {

// Carries its own leading space, so callers append it straight to the number: 1 gives "1 file", 0
// gives "0 files".
std::string Files(int64_t n) {
    return n == 1 ? " file" : " files";
}

} // namespace

std::string SearchingText(const TSearchStats& stats) {
    // The root is cut to nothing, as a drive root loses its separator, so the
    // joining "/" is never doubled.
    const std::string folder = stats.CurrentFolder == "/" ? std::string() : stats.CurrentFolder;
    return "Searching " + folder + "/" + stats.CurrentFile;
}

// The idle text depends on Completed alone, so the caller must settle that first. Without a
// counting pass the bar is left untouched while running, as FilesCounted then gives no maximum to
// measure against.
void ShowSearchStatus(TSearchHost& host, const TSearchStats& stats, bool running,
                      bool countFilesFirst) {
    if (running) {
        host.SetStatusText(SearchingText(stats));
        if (countFilesFirst)
            host.SetProgressPosition(ProgressUnits(stats.FilesSearched, stats.FilesCounted));
    } else {
        host.SetProgressPosition(0);
        host.SetStatusText(stats.Completed ? SearchCompleteText : SearchStoppedText);
    }
}

int ProgressUnits(int64_t value, int64_t total) {
    constexpr int64_t Most = std::numeric_limits<int>::max();
    // Raised to 0 before the clamp below, which is undefined when its upper bound is less than its
    // lower one.
    total = std::max<int64_t>(total, 0);
    value = std::clamp<int64_t>(value, 0, total);
    // The division rounds down, so 1 is added to make the result fit. A total of 5,000,000,000
    // gives 2 + 1 = 3: the maximum becomes 1,666,666,666 and a value of 3,000,000,000 becomes
    // 1,000,000,000. A factor of 2 would still exceed an int.
    const int64_t factor = total <= Most ? 1 : total / Most + 1;
    return static_cast<int>(value / factor);
}

std::string DescriptionText(const TSearchData& data) {
    return "'" + data.SearchString + "'" + " in " + data.JoinFileSpecs(", ");
}

std::string SummaryText(const TSearchStats& stats) {
    // "matches" has no singular form.
    return ": " + std::to_string(stats.MatchCount) + " matches in " +
           std::to_string(stats.FilesWithMatches) + Files(stats.FilesWithMatches) + ". " +
           std::to_string(stats.FilesSearched) + Files(stats.FilesSearched) + " searched. " +
           std::to_string(stats.FilesSkipped) + Files(stats.FilesSkipped) + " skipped.";
}

std::string FormatFixed2(double value, char decimalSeparator) {
    // Room for the largest finite double: a sign, 309 digits, the point and two decimals.
    char buffer[400];
    // to_chars ignores the locale and writes '.', which the loop below then replaces. It adds no
    // terminator, so the text is built from the end pointer, and is empty on an error.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    for (char& c : text)
        if (c == '.') c = decimalSeparator;
    return text;
}

std::string RateText(const TSearchStats& stats, char decimalSeparator) {
    int hours = 0, minutes = 0, seconds = 0, msec = 0;
    DecodeTime(stats.Elapsed, hours, minutes, seconds, msec);
    // Whole seconds only. With 1,250,000 bytes in 2m 5s, kb is 1250 and span 125, giving 10.00
    // K/s; under one second the divisor is 1, so the rate equals kb.
    const int span = minutes * 60 + seconds;
    const double kb = stats.BytesSearched / 1000.0;
    return FormatFixed2(kb, decimalSeparator) + " Kb searched in " + std::to_string(minutes) +
           "m " + std::to_string(seconds) + "s (" +
           FormatFixed2(kb / (span == 0 ? 1 : span), decimalSeparator) + " K/s)";
}

char LocaleDecimalSeparator() {
    const lconv* conv = std::localeconv();
    // Falls back to '.' when the locale names no separator.
    return conv && conv->decimal_point && conv->decimal_point[0] ? conv->decimal_point[0] : '.';
}

} // namespace lintrove
