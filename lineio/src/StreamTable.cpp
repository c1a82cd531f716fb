// StreamTable.cpp - TStreamTable: issuing, checking and retiring handles.
#include "StreamTable.h"

#include <mutex>

namespace tln {

namespace {

constexpr uint32_t MaxGeneration = (1u << (31 - HandleIndexBits)) - 1; // keeps handles positive

int32_t MakeHandle(int index, uint32_t generation) {
    return static_cast<int32_t>((generation << HandleIndexBits) | static_cast<uint32_t>(index));
}

} // namespace

constinit TStreamTable Streams;

template <typename TOpen> int32_t TStreamTable::Claim(TOpen open) {
    for (int index = ReservedStreams; index < StreamTableSize; ++index) {
        TEntry& entry = Entries[index];
        std::lock_guard<TEntryLock> hold(entry.Lock);
        if (entry.InUse) continue;
        if (!open(entry.Stream)) return 0;
        entry.InUse = true;
        return MakeHandle(index, entry.Generation);
    }
    return 0;
}

int32_t TStreamTable::Open(const char* name, const char* mode) {
    return Claim([&](TStream& stream) { return stream.Open(name, mode); });
}

int32_t TStreamTable::Adopt(int fd, const char* mode, const char* ahead, std::size_t aheadSize,
                            bool aheadEnds) {
    return Claim(
        [&](TStream& stream) { return stream.Adopt(fd, mode, ahead, aheadSize, aheadEnds); });
}

bool TStreamTable::Close(int32_t handle) {
    TEntry* entry = EntryOf(handle);
    if (entry == nullptr) return false;
    std::lock_guard<TEntryLock> hold(entry->Lock);
    if (!entry->Names(handle)) return false;
    const bool ok = entry->Stream.Close();
    // Still under the entry's lock: retire the handle before anyone can
    // claim the entry again.
    entry->InUse = false;
    entry->Generation = entry->Generation == MaxGeneration ? 1 : entry->Generation + 1;
    return ok;
}

void TStreamTable::FlushAll() {
    for (int index = ReservedStreams; index < StreamTableSize; ++index) {
        TEntry& entry = Entries[index];
        // A thread still inside a call at exit keeps its stream; waiting for
        // it could hang the exit.
        if (!entry.Lock.try_lock()) continue;
        if (entry.InUse) entry.Stream.FlushPending();
        entry.Lock.unlock();
    }
}

} // namespace tln
