// MatchWindow.cpp - the line choice of the matches view.
#include "output/MatchWindow.h"

namespace lintrove {

int64_t SkipMatchesBefore(const TMatchList& matches, int64_t k, int64_t lineNumber) {
    while (k < matches.Count() && matches[k].LineNumber < lineNumber)
        ++k;
    return k;
}

TLineChoice ChooseMatchLine(int64_t n, const TMatchList& matches, int64_t& k, int window) {
    const int64_t w = window > 0 ? window : 0;
    const int64_t count = matches.Count();
    // Matches are in line order, so this moves k only when a record names a
    // line the reading has already passed (a line number below 1, or records
    // out of order); it keeps such a list from holding the view at one match.
    k = SkipMatchesBefore(matches, k, n);

    TLineChoice choice;
    if (k < count) {
        const int64_t next = matches[k].LineNumber;
        if (next - w <= n && n < next) {
            choice.Write = true;
            choice.MatchIndex = k;
            return choice;
        }
        if (n == next) {
            choice.Write = true;
            choice.MatchIndex = k;
            while (k < count && matches[k].LineNumber == n)
                ++k;
            return choice;
        }
    }
    if (k > 0) {
        const int64_t previous = matches[k - 1].LineNumber;
        if (previous < n && n <= previous + w) {
            choice.Write = true;
            choice.MatchIndex = k;
            return choice;
        }
        if (n == previous + w + 1) {
            choice.Separator = w > 0;
            choice.Stop = k == count;
        }
    }
    return choice;
}

} // namespace lintrove
