// MatchWindow.h - which lines of a file the matches view writes.
//
// The view writes every matching line with up to `window` lines before and
// after it. The lines are decided one at a time, in order, from the line
// number and an index k into the file's matches: k is the first match whose
// line has not been passed yet, so k only grows, and the file is read only up
// to the line after the last window (which gets the separator when the window
// is not empty).
//
// A writer that gets the lines as a search finds them cannot look ahead:
// it holds the last lines it did not write (TLinesBefore) until a match
// shows whether they are its context.
#pragma once

#include "model/MatchList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

struct TLineChoice {
    bool Write = false;     // write the line with WriteFileLine ...
    int64_t MatchIndex = 0; // ... giving it this index into the matches
    bool Separator = false; // write the separator (the line itself is not written)
    bool Stop = false;      // read no further line
};

// Moves k past every match on a line before lineNumber; gives the new k.
int64_t SkipMatchesBefore(const TMatchList& matches, int64_t k, int64_t lineNumber);

// The decision for line n of the matches view (lines are 1-based and come
// in order); k is updated. A negative window counts as 0.
TLineChoice ChooseMatchLine(int64_t n, const TMatchList& matches, int64_t& k, int window);

// The last lines read that were not written, at most Most() of them (the
// oldest gives way), kept for the match that may follow them. The line
// buffers are reused from file to file.
class TLinesBefore {
public:
    explicit TLinesBefore(std::size_t most = 0) : Texts(most), Numbers(most) {}

    std::size_t Most() const { return Texts.size(); }
    // Holds at most most lines from now on, and none yet.
    void Reset(std::size_t most) {
        if (most != Texts.size()) {
            Texts.assign(most, std::string());
            Numbers.assign(most, 0);
        }
        Clear();
    }
    void Clear() {
        First = 0;
        Count = 0;
    }
    void Push(std::string_view line, int64_t lineNumber) {
        if (Texts.empty()) return;
        std::size_t at = (First + Count) % Texts.size();
        if (Count == Texts.size()) {
            at = First;
            First = (First + 1) % Texts.size();
        } else {
            ++Count;
        }
        Texts[at].assign(line);
        Numbers[at] = lineNumber;
    }
    // Gives each line held to write(lineNumber, text), oldest first (they
    // follow each other), and holds none after.
    template <class TWrite> void Take(TWrite&& write) {
        for (std::size_t i = 0; i < Count; ++i) {
            const std::size_t at = (First + i) % Texts.size();
            write(Numbers[at], std::string_view(Texts[at]));
        }
        Clear();
    }

private:
    std::vector<std::string> Texts;
    std::vector<int64_t> Numbers;
    std::size_t First = 0; // the oldest line held
    std::size_t Count = 0;
};

} // namespace lintrove
