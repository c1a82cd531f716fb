// Wildcard.cpp - "*" and "?" matching without case, with the ".*" rule.
#include "platform/files/Wildcard.h"

#include "platform/Ascii.h"

namespace lintrove {
namespace {

// Plain glob matching; a "*" backtracks to the last star only, which is
// enough for patterns made of literals, "?" and "*" (linear in practice).
bool Glob(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() &&
            (p[pi] == '?' || (p[pi] != '*' && UpperAscii(p[pi]) == UpperAscii(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (Glob(pattern, name)) return true;
    const bool dotless = name.find('.') == std::string_view::npos;
    if (!dotless) return false;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return Glob(pattern.substr(0, pattern.size() - 2), name);
    if (!pattern.empty() && pattern.back() == '.')
        return Glob(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

} // namespace lintrove
