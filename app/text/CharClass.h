// CharClass.h - the character tests of the search engine and its searches
// for bytes with and without case (the folding itself: platform/Ascii.h).
//
// Text is bytes. Case folding touches the 26 ASCII letters only. A letter is
// an ASCII letter or any byte of 128 and above, so the letters of UTF-8 and
// of 8-bit code pages both stay inside words. A word character is a letter
// or "_"; digits are not word characters.
#pragma once

#include "platform/Ascii.h"

#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lintrove {

inline bool IsLetter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

inline bool IsWordChar(char c) {
    return IsLetter(c) || c == '_';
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

// Whether needle occurs in bytes, compared exactly. Sixteen starts at a
// time are tested for the needle's first and last byte together, the last
// sixteen overlapping the ones before; only where both are in place is the
// rest compared.
inline bool ContainsBytes(std::string_view bytes, std::string_view needle) {
    const std::size_t n = needle.size();
    if (n == 0) return true;
    if (bytes.size() < n) return false;
    const char* const p = bytes.data();
    if (n == 1) return std::memchr(p, needle[0], bytes.size()) != nullptr;
    const std::size_t starts = bytes.size() - n + 1;
#if defined(__SSE2__)
    if (starts >= 16) {
        const __m128i first = _mm_set1_epi8(needle[0]);
        const __m128i last = _mm_set1_epi8(needle[n - 1]);
        for (std::size_t i = 0;; i += 16) {
            if (i + 16 > starts) i = starts - 16;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + n - 1));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
            for (; mask != 0; mask &= mask - 1) {
                const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
                if (std::memcmp(p + at + 1, needle.data() + 1, n - 2) == 0) return true;
            }
            if (i + 16 >= starts) return false;
        }
    }
#endif
    for (std::size_t i = 0; i < starts; ++i)
        if (p[i] == needle[0] && p[i + n - 1] == needle[n - 1] &&
            std::memcmp(p + i + 1, needle.data() + 1, n - 2) == 0)
            return true;
    return false;
}

} // namespace lintrove
