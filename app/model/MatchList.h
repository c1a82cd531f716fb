// MatchList.h - TMatchList, a file's matches in the order found.
//
// The list owns its records; a line's records are in left-to-right order.
#pragma once

#include "Match.h"

#include <vector>

namespace lintrove {

class TMatchList {
public:
    void Add(const TMatch& match) { Items.push_back(match); }
    int Count() const { return static_cast<int>(Items.size()); }
    bool Empty() const { return Items.empty(); }
    const TMatch& operator[](int index) const { return Items[static_cast<std::size_t>(index)]; }
    void ClearAll() { Items.clear(); }
    // Empties the list and gives its storage back.
    void Release() { std::vector<TMatch>().swap(Items); }

    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    std::vector<TMatch> Items;
};

} // namespace lintrove
