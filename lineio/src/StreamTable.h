// StreamTable.h - TStreamTable, the fixed table of streams and its handles.
//
// The table has StreamTableSize entries; the first ReservedStreams stand for
// the standard input, output and error streams and are never issued, so at
// most 37 files are open at a time. A handle encodes the entry index (the
// low HandleIndexBits bits) and the entry's generation (the bits above, 1 or
// more, so a handle is never 0 and never negative). Closing an entry advances its
// generation, so a closed handle no longer matches even when the entry is
// reused. Entries live in static storage and are never freed: checking any
// 32-bit value as a handle only reads memory that always exists.
//
// Each entry has its own lock, held for the whole of every call on it (and
// skipped while the process has a single thread, see NeedLocks).
#pragma once

#include "Stream.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define TLN_KNOWS_SINGLE_THREADED 1
#endif

namespace tln {

inline constexpr int StreamTableSize = 40;
inline constexpr int ReservedStreams = 3;
inline constexpr uint32_t HandleIndexBits = 6;
inline constexpr uint32_t HandleIndexMask = (1u << HandleIndexBits) - 1;
static_assert(StreamTableSize <= static_cast<int>(HandleIndexMask) + 1);

// While the process has only this one thread nobody else can hold or wait
// for an entry's lock, and no thread can start during our call, so taking
// the lock would change nothing; it is skipped, as the C runtime's own
// streams do. Once a second thread has existed the flag stays false.
inline bool NeedLocks() {
#ifdef TLN_KNOWS_SINGLE_THREADED
    return !__libc_single_threaded;
#else
    return true;
#endif
}

// An entry's lock: one atomic word, taken with one compare-exchange when
// free (the usual case: a stream is used by one thread at a time) and left
// with one exchange; a thread that finds it held sleeps on the word until
// the holder leaves. Cheaper than a general mutex on every call of every
// export, and like the table constant-initialised and trivially destroyed.
class TEntryLock {
public:
    void lock() {
        uint32_t expected = Free;
        if (State.compare_exchange_strong(expected, Held, std::memory_order_acquire,
                                          std::memory_order_relaxed))
            return;
        // Held: announce a waiter, and sleep until a leaving holder wakes us.
        while (State.exchange(HeldWithWaiters, std::memory_order_acquire) != Free)
            State.wait(HeldWithWaiters, std::memory_order_relaxed);
    }
    bool try_lock() {
        uint32_t expected = Free;
        return State.compare_exchange_strong(expected, Held, std::memory_order_acquire,
                                             std::memory_order_relaxed);
    }
    void unlock() {
        if (State.exchange(Free, std::memory_order_release) == HeldWithWaiters) State.notify_one();
    }

private:
    static constexpr uint32_t Free = 0, Held = 1, HeldWithWaiters = 2;
    std::atomic<uint32_t> State{Free};
};

class TStreamTable {
public:
    // A new handle, or 0 when the file cannot be opened or no entry is free.
    // A full table is detected before the file is touched, so "w" never
    // empties a file it cannot then write.
    int32_t Open(const char* name, const char* mode);
    // A new handle for a stream on fd (TStream::Adopt), or 0; fd then
    // stays the caller's.
    int32_t Adopt(int fd, const char* mode, const char* ahead, std::size_t aheadSize,
                  bool aheadEnds);
    // false when the handle is not open or the stream's close failed.
    bool Close(int32_t handle);
    // call(stream) under the stream's lock when the handle is open, else
    // failure. Inline: it runs on every call of every export.
    template <typename TResult, typename TCall>
    TResult With(int32_t handle, TResult failure, TCall call) {
        TEntry* entry = EntryOf(handle);
        if (entry == nullptr) return failure;
        if (!NeedLocks()) return entry->Names(handle) ? call(entry->Stream) : failure;
        return WithLock(*entry, handle, failure, call);
    }
    // Writes out the buffered output of every open stream whose lock is free.
    void FlushAll();

private:
    struct TEntry;
    // Claims the first free entry for open(stream); its handle, or 0.
    template <typename TOpen> int32_t Claim(TOpen open);
    // The locked path, kept out of line so the single-threaded calls stay short.
    template <typename TResult, typename TCall>
    [[gnu::noinline]] static TResult WithLock(TEntry& entry, int32_t handle, TResult failure,
                                              TCall call) {
        entry.Lock.lock();
        struct TRelease {
            TEntryLock& Lock;
            ~TRelease() { Lock.unlock(); }
        } release{entry.Lock};
        return entry.Names(handle) ? call(entry.Stream) : failure;
    }

    struct TEntry {
        TEntryLock Lock;
        uint32_t Generation = 1; // the generation of the handle now or next issued
        bool InUse = false;
        TStream Stream;

        // Read under Lock (or with a single thread).
        bool Names(int32_t handle) const {
            return InUse && Generation == static_cast<uint32_t>(handle) >> HandleIndexBits;
        }
    };
    // The entry a handle's index bits select; nullptr when they select none
    // that is ever issued.
    TEntry* EntryOf(int32_t handle) {
        if (handle <= 0) return nullptr;
        const uint32_t index = static_cast<uint32_t>(handle) & HandleIndexMask;
        if (index < static_cast<uint32_t>(ReservedStreams) ||
            index >= static_cast<uint32_t>(StreamTableSize))
            return nullptr;
        return &Entries[index];
    }

    TEntry Entries[StreamTableSize];
};

// Constant-initialised, never destroyed: ready before any constructor runs
// and still valid while the process exits.
extern constinit TStreamTable Streams;

static_assert(std::is_trivially_destructible_v<TStreamTable>);

} // namespace tln
