// Soundex.h - "sounds like" matching of words.
//
// A word is a maximal run of letters (IsLetter: ASCII letters and every byte
// of 128 and above). Its code is four bytes: the first character upper-cased,
// then up to three consonant codes 1..6 (the bytes, not digit characters),
// 0 where there is none. Only runs of identical characters collapse, the first
// letter's own class is not compared with the next letter's, and H and W give
// no code, like the vowels. Words and the search word are coded from at most
// their first 255 characters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lintrove {

using TSoundexCode = std::array<unsigned char, 4>;

inline constexpr std::size_t SoundexMaxWord = 255;
inline constexpr std::size_t SoundexMaxText = 16384;

// The code of word (the whole text, blanks and all; characters without a
// code add nothing).
void SoundexCode(std::string_view word, TSoundexCode& code);
TSoundexCode SoundexCode(std::string_view word);

// The next word of text: word and start (its offset in text) and length are
// set, and the offset just after the word is returned; -1 when a NUL, a LF or
// the end of the text comes before the next letter.
int32_t NextWord(std::string_view text, std::string_view& word, int32_t& start, int32_t& length);

// The first word of text from the left whose code is the search word's:
// true, with start and end the offsets of its first letter and just after
// its last. The second form takes the search word's code made beforehand.
bool SoundexFind(std::string_view searchWord, std::string_view text, int32_t& start, int32_t& end);
bool SoundexFind(const TSoundexCode& searchCode, std::string_view text, int32_t& start,
                 int32_t& end);

} // namespace lintrove
