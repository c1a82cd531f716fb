// RegProgram.h - the compiled form of one pattern: the byte program, its three
// hints, and the matcher's decoded view of the same nodes.
//
// Invariants:
// - Code holds exactly the bytes counted by the compiler's sizing pass; Code[0]
//   is RegMagic and the nodes start at Code[1]. Code is never changed after the
//   compile, so any number of threads may run the program at once.
// - Nodes decodes every node reachable from Code[1]; it adds nothing that the
//   bytes do not say. The extra fields (memo slots, start table, prefilter) only
//   let the matcher skip attempts that are certain to fail, so they never change
//   which match is found.
// - Match results never live here (each run keeps its own state), unlike group
//   positions that a single-threaded design could keep in the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace patx {

// Node opcodes; their values are part of the compiled form.
enum : uint8_t {
    OpSucceed = 0,
    OpAtStart = 1,
    OpAtEnd = 2,
    OpAnyChar = 3,
    OpCharIn = 4,
    OpCharNotIn = 5,
    OpChoice = 6,
    OpLoop = 7, // the only node whose next link points backwards
    OpLiteral = 8,
    OpEmpty = 9,
    OpZeroOrMore = 10,
    OpOneOrMore = 11,
    OpGroupStart = 20, // + group number 1..9
    OpGroupEnd = 30,   // + group number 1..9
};

constexpr uint8_t RegMagic = 0x9C;
// A program of this many bytes or more is too complex: below it every 16-bit
// next link fits.
constexpr size_t RegMaxProgramSize = 32767;
// Groups 1..9; group 0 is the whole match.
constexpr int RegGroupCount = 10;
// Every node is an opcode and a two-byte next link; the operand follows.
constexpr size_t RegNodeHeader = 3;

// Whether op is an opcode that a program may contain.
bool RegIsValidOp(uint8_t op);

// The node that the next link of the node at offset p names, or -1 for none.
int32_t RegNextNode(const uint8_t* code, int32_t p);

// One node as the matcher sees it. Indexes are into TRegProgram::Nodes.
struct TRegNode {
    uint8_t Op = 0;
    // Repeats: the first character of a literal successor (0 = none); only at
    // positions where it stands is the rest of the pattern tried.
    uint8_t LookAhead = 0;
    // Repeats: 0 for OpZeroOrMore, 1 for OpOneOrMore.
    uint8_t Min = 0;
    // OpChoice: the successor is another OpChoice of the same chain, so this
    // alternative is one of several (otherwise it is followed without a choice).
    bool NextIsChoice = false;
    int32_t Next = -1;       // successor, -1 none
    int32_t Operand = -1;    // OpChoice: first node of its alternative; repeats: the repeated node
    int32_t MemoSlot = -1;   // row of the failure memo, -1 when the node is not remembered
    int32_t RepeatSlot = -1; // repeats: index of the run's record in the match state
    // OpChoice in a chain: index into Sets of the bytes its alternative can
    // begin with, when it must consume one first; -1 when it must be tried.
    int32_t StartSet = -1;
    uint32_t Text = 0;   // OpLiteral: offset of its characters in Code
    uint32_t Length = 0; // OpLiteral: number of characters
    uint32_t Set = 0;    // OpAnyChar, OpCharIn, OpCharNotIn: index into Sets
};

// Members of a one-character node; bit 0 (NUL) is never set, so a test at the
// terminating NUL always fails.
struct TRegSet {
    std::array<uint64_t, 4> Bits{};
    bool Has(uint8_t c) const { return (Bits[c >> 6] >> (c & 63)) & 1u; }
    void Add(uint8_t c) { Bits[c >> 6] |= uint64_t{1} << (c & 63); }
};

// A literal to look for with memchr on its rarest byte, then a compare.
struct TRegNeedle {
    uint32_t Text = 0;   // offset in Code
    uint32_t Length = 0; // 0 = no needle
    uint32_t Rare = 0;   // index of the byte that memchr looks for
};

struct TRegProgram {
    // The three hints.
    uint8_t FirstChar = 0; // every match starts with this character; 0 = none
    uint8_t Anchored = 0;  // non-zero: a match can only start at the text start
    int32_t MustText = -1; // offset in Code of a literal every match contains; -1 = none
    int32_t MustLength = 0;

    std::vector<uint8_t> Code;

    // The matcher's view (filled by RegPrepareProgram).
    std::vector<TRegNode> Nodes;
    std::vector<TRegSet> Sets;
    int32_t Root = 0;        // the node at Code[1]
    int32_t MemoSlots = 0;   // rows of the failure memo
    int32_t RepeatSlots = 0; // number of repeat nodes
    // Start positions other than 0 and the end need a first byte from this
    // table; UseStartTable is false when any byte may begin a match.
    bool UseStartTable = false;
    std::array<bool, 256> StartTable{};
    int32_t StartByte = -1; // the table's only byte, when it has one (memchr)
    // FirstChar programs: the whole first literal, so start candidates are
    // found by one search instead of a memchr and a failing attempt.
    TRegNeedle Lead;
    // A literal that every match contains (MustText or another literal of the
    // only top-level alternative); a text without it cannot match.
    TRegNeedle Required;
};

// Builds Nodes, Sets and the search aids from Code and the hints. Returns false
// when Code is not a well-formed program (an internal fault).
bool RegPrepareProgram(TRegProgram& program);

} // namespace patx
