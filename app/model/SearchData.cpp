// SearchData.cpp - the list operations of TSearchData.
#include "model/SearchData.h"

namespace lintrove {

// For example, a "b c" d appends the three entries a, b c and d.
void TSearchData::ParseList(const std::string& text, TStringList& list) {
    std::size_t first = 0, last = text.size();
    // The cast keeps bytes above 127, as in UTF-8 names, from counting as negative and being
    // trimmed. Control characters go only at the ends; inside the text a tab stays part of its
    // entry.
    while (first < last && static_cast<unsigned char>(text[first]) <= 32)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
        --last;

    std::string entry;
    bool inQuotes = false;
    bool nextQuoteOpens = true;
    for (std::size_t i = first; i < last; ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (inQuotes) {
                entry += c;
            } else if (!entry.empty()) {
                // The empty check above lets a run of blanks separate entries without adding empty
                // ones.
                list.push_back(entry);
                entry.clear();
            }
        } else if (c == '"') {
            if (nextQuoteOpens) {
                // The entry is not ended here, so ab"c d" gives the single entry abc d.
                inQuotes = true;
            } else {
                // A closing quote ends the entry, even an empty one.
                inQuotes = false;
                list.push_back(entry);
                entry.clear();
            }
            nextQuoteOpens = !nextQuoteOpens;
        } else {
            entry += c;
        }
    }
    // Takes the last word, or the rest after an unclosed quote.
    if (!entry.empty()) list.push_back(entry);
}

// ParseList splits only at blanks, so it reads a list joined with "," as one entry.
std::string TSearchData::JoinList(const TStringList& list, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += separator;
        if (list[i].find(' ') != std::string::npos)
            text += '"' + list[i] + '"';
        else
            text += list[i];
    }
    return text;
}

std::string TSearchData::JoinFileSpecs(const std::string& separator) const {
    return JoinList(FileSpecs, separator);
}

std::string TSearchData::JoinFolders(const std::string& separator) const {
    return JoinList(Folders, separator);
}

bool TSearchData::SetFileSpecs(const std::string& text) {
    // ParseList appends, so the old entries must go first; text must therefore not refer to one of
    // them.
    FileSpecs.clear();
    ParseList(text, FileSpecs);
    return true;
}

bool TSearchData::SetFolders(const std::string& text) {
    Folders.clear();
    ParseList(text, Folders);
    return true;
}

} // namespace lintrove
