// RegCompiler.h - turns a pattern text into a TRegProgram.
//
// Two passes over the pattern with the same recursive-descent parser: the
// sizing pass writes nothing and counts the bytes, so every syntax error and the
// size limit are found before any memory is taken; the emit pass writes into a
// block of exactly that size. Parsing stops at the first error met reading the
// pattern from left to right, and that error's id is the result.
//
// Each compile has its own TRegCompiler, so compiles never share state.
#pragma once

#include "RegProgram.h"

#include <cstdint>
#include <memory>

namespace patx {

// Flags returned by each parse step.
enum : int {
    PfNonEmpty = 1,         // cannot match the empty string
    PfSingle = 2,           // always matches exactly one character
    PfStartsWithRepeat = 4, // begins with a * or ? piece (asks for the MustText hint)
};

class TRegCompiler {
public:
    // Compiles pattern. On failure returns null and sets error to the id.
    static std::unique_ptr<TRegProgram> Compile(const char* pattern, int32_t& error);

private:
    // Node positions are offsets into Code; in the sizing pass every emitter
    // returns Sentinel and the linkers ignore it.
    static constexpr int32_t Sentinel = -1;

    const uint8_t* Parse = nullptr; // parse position in the pattern
    int GroupNext = 1;              // number of the next group
    bool Sizing = true;
    size_t Size = 0;                // bytes counted in the sizing pass
    TRegProgram* Program = nullptr; // the emit pass writes Program->Code
    size_t Emit = 0;                // emit position in Code
    int32_t Error = 0;

    bool Fail(int32_t id);
    bool Run(const uint8_t* pattern, int& flags);

    bool ParseAlternatives(bool group, int32_t& node, int& flags);
    bool ParseBranch(int32_t& node, int& flags);
    bool ParsePiece(int32_t& node, int& flags);
    bool ParseAtom(int32_t& node, int& flags);
    bool ParseSet(int32_t& node);

    int32_t EmitNode(uint8_t op);
    void EmitByte(uint8_t b);
    void InsertNode(uint8_t op, int32_t operand);
    void SetTail(int32_t node, int32_t target);
    void SetOperandTail(int32_t node, int32_t target);
    int32_t NextNode(int32_t node) const;

    void ComputeHints(int flags);
};

} // namespace patx
