// FileList.cpp - TFileList.
#include "model/FileList.h"

namespace lintrove {

int TFileList::IndexOf(const TFileData* record) const {
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == record) return static_cast<int>(i);
    return -1;
}

TFileList::Records TFileList::Detach() {
    Records taken;
    // The swap moves ownership only: the records keep their addresses, so pointers to them last
    // while the caller holds them.
    taken.swap(Items);
    return taken;
}

} // namespace lintrove
