// FileList.h - TFileList, the window's ordered list of result records.
//
// The list owns its records. Pointers to records stay valid while the
// record is in the list (the results list rows point at them).
#pragma once

#include "model/FileData.h"

#include <memory>
#include <vector>

namespace lintrove {

class TFileList {
public:
    using Records = std::vector<std::unique_ptr<TFileData>>;

    void Add(std::unique_ptr<TFileData> record) { Items.push_back(std::move(record)); }
    int Count() const { return static_cast<int>(Items.size()); }
    bool Empty() const { return Items.empty(); }
    TFileData* operator[](int index) const { return Items[static_cast<std::size_t>(index)].get(); }
    int IndexOf(const TFileData* record) const;

    // Releases every record, then empties the list.
    void ClearAll() { Items.clear(); }
    // Empties the list and hands its records to the caller.
    Records Detach();

    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }

private:
    Records Items;
};

} // namespace lintrove
