// Prefilter.cpp - the required literals of a pattern and the byte search.
#include "engine/Prefilter.h"

#include "engine/LineScanner.h"
#include "text/CharClass.h"
#include "text/Rep.h"

#include <algorithm>
#include <cstring>

namespace lintrove {
namespace {

bool IsRepeat(char c) {
    return c == '*' || c == '+' || c == '?';
}

} // namespace

// Walks the pattern one atom at a time, collecting adjacent literal characters in run and keeping
// the longest run of the current alternative in best. For "ab+cde|x.yz" the repeated b is dropped
// and ends the run "a", "cde" then replaces it, and after the bar "yz" beats "x", giving {"cde",
// "yz"}.
std::vector<std::string> RequiredLiterals(std::string_view pattern) {
    std::vector<std::string> result;
    std::string run, best;
    const auto endRun = [&] {
        // Strictly longer, so the first of equally long runs stays.
        if (run.size() > best.size()) best = run;
        run.clear();
    };
    // One alternative without a literal voids the whole result, since a match through it could
    // hold none of the others' literals.
    const auto endAlternative = [&]() -> bool {
        endRun();
        if (best.empty()) return false;
        result.push_back(best);
        best.clear();
        return true;
    };
    const std::size_t n = pattern.size();
    for (std::size_t i = 0; i < n;) {
        const char c = pattern[i];
        bool literal = false;
        char value = 0;
        switch (c) {
        case '(':
        case ')':
            return {};
        case '|':
            if (!endAlternative()) return {};
            ++i;
            continue;
        case '*':
        case '+':
        case '?':
            return {}; // a repeat with nothing to repeat
        // The escaped character is taken as itself, so an escaped bar or bracket joins the run
        // instead of acting as syntax.
        case '\\':
            if (i + 1 >= n) return {};
            literal = true;
            value = pattern[i + 1];
            i += 2;
            break;
        case '[': {
            // A ']' directly after '[' or '[^' is a member; the next ']'
            // closes the set.
            std::size_t j = i + 1;
            if (j < n && pattern[j] == '^') ++j;
            if (j < n && pattern[j] == ']') ++j;
            const std::size_t close = pattern.find(']', j);
            if (close == std::string_view::npos) return {};
            i = close + 1;
            break;
        }
        case '.':
        case '^':
        case '$':
            ++i;
            break;
        default:
            literal = true;
            value = c;
            ++i;
            break;
        }
        // Tested after i has passed the whole atom, so escapes, sets and the dot are covered too.
        if (i < n && IsRepeat(pattern[i])) {
            // A repeated atom is not required (or not as one character).
            if (i + 1 < n && IsRepeat(pattern[i + 1])) return {};
            ++i;
            endRun();
        } else if (literal) {
            run.push_back(value);
        } else {
            endRun();
        }
    }
    // The last alternative has no bar after it to close it; an empty pattern also ends here with
    // no literals.
    if (!endAlternative()) return {};
    return result;
}

// An early return or soundex mode leaves Literals empty, which makes the filter inactive.
TPrefilter::TPrefilter(const TSearchData& data, bool compiled) {
    if (data.SearchMode == TSearchMode::Quick) {
        if (data.SearchString.empty()) return;
        Literals.push_back(UpperAscii(data.SearchString));
        NoCase = true;
    } else if (data.SearchMode == TSearchMode::Regex) {
        if (!compiled) return;
        NoCase = !data.MatchCase;
        Literals = RequiredLiterals(EnginePatternText(data.SearchString, data.MatchCase));
    }
    // One overlap has to serve every literal: lengths 3 and 2 give an Overlap of 2.
    for (const std::string& literal : Literals)
        LongestNeedle = std::max(LongestNeedle, literal.size());
}

// One literal is enough, as each stands for a different alternative. True means only that a match
// is possible; false rules one out.
bool TPrefilter::Holds(std::string_view bytes) const {
    if (Literals.empty()) return true;
    for (const std::string& literal : Literals) {
        if (NoCase) {
            if (FindUpperAscii(bytes, literal) != std::string_view::npos) return true;
        } else if (ContainsBytes(bytes, literal)) {
            return true;
        }
    }
    return false;
}

} // namespace lintrove
