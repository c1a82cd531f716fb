// RegHandleTable.h - the table that maps handles 1..127 to compiled programs.
//
// Invariants:
// - Slot 0 is never issued. A slot is in use (it owns a program), free (it is
//   on the free chain), or reserved by a compile that is still running; only an
//   in-use slot is ever read as a program.
// - Allocation takes the head of the free chain and release pushes back onto
//   the head, so the most recently released handle is the next one issued.
// - Changes to the table take Lock; lookups by running matches do not, they read
//   the slot's program pointer atomically (a program is never changed after it
//   is installed).
#pragma once

#include "RegProgram.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace patx {

class TRegHandleTable {
public:
    static constexpr int32_t SlotCount = 128; // handles 1..127

    constexpr TRegHandleTable() : NextFree(InitialChain()) {}

    // The initial state: no program, the chain 1 -> 2 -> ... -> 127. Programs
    // still held are released, since their handles stop being valid.
    void Reset();

    // Takes the head of the free chain; 0 when no slot is free.
    int32_t Allocate();
    // Puts the program into a slot taken by Allocate.
    void Install(int32_t handle, TRegProgram* program);
    // Returns a slot taken by Allocate to the head of the free chain.
    void Release(int32_t handle);
    // Frees the program of a valid handle and returns the slot to the chain;
    // false (and nothing changed) for an invalid handle.
    bool Free(int32_t handle);

    // The program of a valid handle (1..127, in use, signature byte present),
    // else null.
    const TRegProgram* Lookup(int32_t handle) const;

    int32_t FreeHeadForTest() const;

private:
    static constexpr std::array<int32_t, SlotCount> InitialChain() {
        std::array<int32_t, SlotCount> chain{};
        for (int32_t k = 1; k < SlotCount - 1; ++k)
            chain[k] = k + 1;
        chain[SlotCount - 1] = 0;
        return chain;
    }

    mutable std::mutex Lock;
    std::array<std::atomic<TRegProgram*>, SlotCount> Programs{};
    std::array<int32_t, SlotCount> NextFree; // free slots: the next free slot, 0 ends the chain
    int32_t FreeHead = 1;
};

// The library's one table.
TRegHandleTable& RegHandleTable();

} // namespace patx
