// MatchList.h - TMatchList, a file's matches in the order found.
//
// The list owns its records; a line's records are in left-to-right order.
// A counting list keeps none: it only tells how many were added (for a
// caller that needs the number of a file's matches, never the matches).
#pragma once

#include "model/Match.h"

#include <cstdint>
#include <vector>

namespace lintrove {

class TMatchList {
public:
    void Add(const TMatch& match) {
        if (Counting)
            ++Counted;
        else
            Items.push_back(match);
    }
    int64_t Count() const { return Counting ? Counted : static_cast<int64_t>(Items.size()); }
    bool Empty() const { return Count() == 0; }
    // From now on records are counted, not kept (the list must be empty).
    void CountOnly() { Counting = true; }
    // A counting list: n more records counted at once (a keeping list is
    // left as it is).
    void AddCounted(int64_t n) {
        if (Counting) Counted += n;
    }
    const TMatch& operator[](int64_t index) const { return Items[static_cast<std::size_t>(index)]; }
    void ClearAll() {
        Items.clear();
        Counted = 0;
    }

    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    std::vector<TMatch> Items;
    bool Counting = false;
    int64_t Counted = 0; // a file can have more matches than 32 bits count
};

} // namespace lintrove
