// RegHandleTable.cpp - allocation, release and lookup of pattern handles.
#include "RegHandleTable.h"

namespace patx {

namespace {
// Constant-initialised, so the table is ready even before the load-time
// constructor runs.
constinit TRegHandleTable Table;
} // namespace

TRegHandleTable& RegHandleTable() {
    return Table;
}

void TRegHandleTable::Reset() {
    std::lock_guard<std::mutex> guard(Lock);
    for (auto& slot : Programs)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    // Rebuilding the whole chain restarts numbering at 1, whatever order slots were freed in.
    NextFree = InitialChain();
    FreeHead = 1;
}

int32_t TRegHandleTable::Allocate() {
    std::lock_guard<std::mutex> guard(Lock);
    const int32_t handle = FreeHead;
    // Once 127, the last of a fresh chain, is taken, FreeHead is 0 and later calls return 0
    // without touching the chain.
    if (handle != 0) FreeHead = NextFree[handle];
    return handle;
}

void TRegHandleTable::Install(int32_t handle, TRegProgram* program) {
    std::lock_guard<std::mutex> guard(Lock);
    // The release store pairs with the acquire load in Lookup, so a thread that sees the pointer
    // also sees the finished program.
    Programs[handle].store(program, std::memory_order_release);
}

void TRegHandleTable::Release(int32_t handle) {
    std::lock_guard<std::mutex> guard(Lock);
    NextFree[handle] = FreeHead;
    FreeHead = handle;
}

bool TRegHandleTable::Free(int32_t handle) {
    std::lock_guard<std::mutex> guard(Lock);
    // Lookup must not lock, since Lock is held here and is not recursive. Freeing a handle again
    // before it is reissued finds null, so the slot is not chained twice.
    if (Lookup(handle) == nullptr) return false;
    delete Programs[handle].exchange(nullptr, std::memory_order_acq_rel);
    NextFree[handle] = FreeHead;
    FreeHead = handle;
    return true;
}

const TRegProgram* TRegHandleTable::Lookup(int32_t handle) const {
    if (handle < 1 || handle >= SlotCount) return nullptr;
    const TRegProgram* program = Programs[handle].load(std::memory_order_acquire);
    // Null covers free and reserved slots alike.
    if (program == nullptr || program->Code.empty() || program->Code[0] != RegMagic) return nullptr;
    return program;
}

int32_t TRegHandleTable::FreeHeadForTest() const {
    std::lock_guard<std::mutex> guard(Lock);
    return FreeHead;
}

} // namespace patx
