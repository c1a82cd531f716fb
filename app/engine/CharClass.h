// CharClass.h - the character tests and case folding of the search engine.
//
// Text is bytes. Case folding touches the 26 ASCII letters only. A letter is
// an ASCII letter or any byte of 128 and above, so the letters of UTF-8 and
// of 8-bit code pages both stay inside words. A word character is a letter
// or "_"; digits are not word characters.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace lintrove {

inline bool IsLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

inline bool IsWordChar(char c) {
    return IsLetter(c) || c == '_';
}

inline char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Replaces out by text with a-z turned into A-Z (out keeps its capacity).
inline void UpperAsciiInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = UpperAscii(text[i]);
}

inline std::string UpperAscii(std::string_view text) {
    std::string out;
    UpperAsciiInto(text, out);
    return out;
}

// The first offset at or after from where text holds needle with a-z taken
// as A-Z; needle is already upper-cased (a-z in it never match). npos when
// there is none or needle is empty. Finds what UpperAscii(text).find(needle,
// from) finds, without making the folded copy.
inline std::size_t FindUpperAscii(std::string_view text, std::string_view needle,
                                  std::size_t from = 0) {
    const std::size_t n = needle.size();
    if (n == 0 || from > text.size() || text.size() - from < n) return std::string_view::npos;
    const char first = needle[0];
    if (first >= 'a' && first <= 'z') return std::string_view::npos;
    const bool letter = first >= 'A' && first <= 'Z';
    const char other = letter ? static_cast<char>(first + 32) : first;
    const char* const base = text.data();
    const char* const last = base + (text.size() - n); // the last possible start
    // The next occurrence of each case of the first character, found lazily
    // so every byte is looked at by memchr at most once per case.
    const char* nextUpper = base + from;
    const char* nextLower = letter ? base + from : nullptr;
    const auto seek = [last](const char* at, char c) -> const char* {
        if (at == nullptr || at > last) return nullptr;
        return static_cast<const char*>(
            std::memchr(at, c, static_cast<std::size_t>(last - at) + 1));
    };
    nextUpper = seek(nextUpper, first);
    if (letter) nextLower = seek(nextLower, other);
    for (;;) {
        const char* at;
        if (nextUpper == nullptr && nextLower == nullptr) return std::string_view::npos;
        if (nextLower == nullptr || (nextUpper != nullptr && nextUpper < nextLower))
            at = nextUpper;
        else
            at = nextLower;
        std::size_t i = 1;
        while (i < n && UpperAscii(at[i]) == needle[i])
            ++i;
        if (i == n) return static_cast<std::size_t>(at - base);
        if (at == nextUpper)
            nextUpper = seek(at + 1, first);
        else
            nextLower = seek(at + 1, other);
    }
}

} // namespace lintrove
