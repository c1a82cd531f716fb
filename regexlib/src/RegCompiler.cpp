// RegCompiler.cpp - the two-pass pattern compiler and its hints.
//
// The byte program it writes is fixed: the node layout, the opcode values, the
// 16-bit links (backward for OpLoop only) and the size accounting decide which
// patterns fit below the 32767-byte limit, so every emitted byte is counted in
// the sizing pass in the same order as it is written in the emit pass.
#include "RegCompiler.h"

#include "patx32.h"

#include <cstring>
#include <new>

namespace patx {

namespace {

bool IsRepeat(uint8_t c) {
    return c == '*' || c == '+' || c == '?';
}

// The eleven meta characters; every other byte (1..255) is a literal.
bool IsMeta(uint8_t c) {
    switch (c) {
    case '^':
    case '$':
    case '.':
    case '[':
    case '(':
    case ')':
    case '|':
    case '?':
    case '+':
    case '*':
    case '\\':
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<TRegProgram> TRegCompiler::Compile(const char* pattern, int32_t& error) {
    if (pattern == nullptr) {
        error = RegErrParam;
        return nullptr;
    }
    const auto* text = reinterpret_cast<const uint8_t*>(pattern);
    TRegCompiler compiler;
    int flags = 0;
    if (!compiler.Run(text, flags)) {
        error = compiler.Error;
        return nullptr;
    }
    if (compiler.Size >= RegMaxProgramSize) {
        error = RegErrTooComplex;
        return nullptr;
    }

    std::unique_ptr<TRegProgram> program;
    try {
        program = std::make_unique<TRegProgram>();
        program->Code.assign(compiler.Size, 0);
    } catch (const std::bad_alloc&) {
        error = RegErrNoMemory;
        return nullptr;
    }

    // The emit pass meets the same pattern, so it cannot fail; a difference from
    // the counted size is an internal fault.
    const size_t counted = compiler.Size;
    compiler.Sizing = false;
    compiler.Program = program.get();
    compiler.Emit = 0;
    compiler.Error = 0;
    if (!compiler.Run(text, flags) || compiler.Emit != counted) {
        error = RegErrInternal;
        return nullptr;
    }
    compiler.ComputeHints(flags);
    try {
        if (!RegPrepareProgram(*program)) {
            error = RegErrInternal;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        error = RegErrNoMemory;
        return nullptr;
    }
    return program;
}

bool TRegCompiler::Fail(int32_t id) {
    Error = id;
    return false;
}

// One pass: the signature byte and the whole pattern.
bool TRegCompiler::Run(const uint8_t* pattern, int& flags) {
    Parse = pattern;
    GroupNext = 1;
    Size = 0;
    EmitByte(RegMagic);
    int32_t node = Sentinel;
    return ParseAlternatives(false, node, flags);
}

bool TRegCompiler::ParseAlternatives(bool group, int32_t& node, int& flags) {
    flags = PfNonEmpty;
    int number = 0;
    int32_t head = Sentinel;
    if (group) {
        if (GroupNext >= RegGroupCount) return Fail(RegErrTooManyGroups);
        number = GroupNext++;
        head = EmitNode(static_cast<uint8_t>(OpGroupStart + number));
    }

    int32_t branch = Sentinel;
    int branchFlags = 0;
    if (!ParseBranch(branch, branchFlags)) return false;
    if (group)
        SetTail(head, branch);
    else
        head = branch;
    if (!(branchFlags & PfNonEmpty)) flags &= ~PfNonEmpty;
    flags |= branchFlags & PfStartsWithRepeat;

    while (*Parse == '|') {
        ++Parse;
        if (!ParseBranch(branch, branchFlags)) return false;
        SetTail(head, branch); // appends the alternative to the choice chain
        if (!(branchFlags & PfNonEmpty)) flags &= ~PfNonEmpty;
        flags |= branchFlags & PfStartsWithRepeat;
    }

    const uint8_t closeOp = group ? static_cast<uint8_t>(OpGroupEnd + number) : uint8_t{OpSucceed};
    const int32_t closer = EmitNode(closeOp);
    SetTail(head, closer);
    // The last node of every alternative also goes on to the closer.
    for (int32_t p = head; p != Sentinel; p = NextNode(p))
        SetOperandTail(p, closer);

    if (group) {
        if (*Parse != ')') return Fail(RegErrUnmatchedParen);
        ++Parse;
    } else if (*Parse != 0) {
        return Fail(*Parse == ')' ? RegErrUnmatchedParen : RegErrInternal);
    }
    node = head;
    return true;
}

bool TRegCompiler::ParseBranch(int32_t& node, int& flags) {
    flags = 0;
    node = EmitNode(OpChoice);
    int32_t previous = Sentinel;
    bool first = true;
    while (*Parse != 0 && *Parse != '|' && *Parse != ')') {
        int32_t piece = Sentinel;
        int pieceFlags = 0;
        if (!ParsePiece(piece, pieceFlags)) return false;
        flags |= pieceFlags & PfNonEmpty;
        if (first)
            flags |= pieceFlags & PfStartsWithRepeat;
        else
            SetTail(previous, piece);
        previous = piece;
        first = false;
    }
    if (first) EmitNode(OpEmpty);
    return true;
}

bool TRegCompiler::ParsePiece(int32_t& node, int& flags) {
    int atomFlags = 0;
    if (!ParseAtom(node, atomFlags)) return false;
    const uint8_t op = *Parse;
    if (!IsRepeat(op)) {
        flags = atomFlags;
        return true;
    }
    if (!(atomFlags & PfNonEmpty) && op != '?') return Fail(RegErrBadRepeat);
    flags = op == '+' ? PfNonEmpty : PfStartsWithRepeat;

    const int32_t x = node;
    if (op == '*' && (atomFlags & PfSingle)) {
        InsertNode(OpZeroOrMore, x);
    } else if (op == '*') {
        // A(x -> Loop -> A) -> B(E) -> E: try one more iteration before leaving.
        InsertNode(OpChoice, x);
        SetOperandTail(x, EmitNode(OpLoop));
        SetOperandTail(x, x);
        SetTail(x, EmitNode(OpChoice));
        SetTail(x, EmitNode(OpEmpty));
    } else if (op == '+' && (atomFlags & PfSingle)) {
        InsertNode(OpOneOrMore, x);
    } else if (op == '+') {
        // x -> C(Loop -> x) -> D(E) -> E.
        const int32_t c = EmitNode(OpChoice);
        SetTail(x, c);
        SetTail(EmitNode(OpLoop), x);
        SetTail(c, EmitNode(OpChoice));
        SetTail(x, EmitNode(OpEmpty));
    } else {
        // A(x -> E) -> B(E) -> E: the operand before the skip.
        InsertNode(OpChoice, x);
        SetTail(x, EmitNode(OpChoice));
        const int32_t e = EmitNode(OpEmpty);
        SetTail(x, e);
        SetOperandTail(x, e);
    }
    ++Parse;
    if (IsRepeat(*Parse)) return Fail(RegErrNestedRepeat);
    return true;
}

bool TRegCompiler::ParseAtom(int32_t& node, int& flags) {
    flags = 0;
    const uint8_t c = *Parse;
    if (c == 0 || c == '|' || c == ')')
        return Fail(RegErrInternal); // the branch stops before these
    ++Parse;
    switch (c) {
    case '^':
        node = EmitNode(OpAtStart);
        return true;
    case '$':
        node = EmitNode(OpAtEnd);
        return true;
    case '.':
        node = EmitNode(OpAnyChar);
        flags = PfNonEmpty | PfSingle;
        return true;
    case '[':
        if (!ParseSet(node)) return false;
        flags = PfNonEmpty | PfSingle;
        return true;
    case '(': {
        int groupFlags = 0;
        if (!ParseAlternatives(true, node, groupFlags)) return false;
        flags = groupFlags & (PfNonEmpty | PfStartsWithRepeat);
        return true;
    }
    case '?':
    case '+':
    case '*':
        return Fail(RegErrBadRepeat); // a repeat with nothing to repeat
    case '\\':
        if (*Parse == 0) return Fail(RegErrTrailingBackslash);
        node = EmitNode(OpLiteral);
        EmitByte(*Parse++);
        EmitByte(0);
        flags = PfNonEmpty | PfSingle;
        return true;
    default:
        break;
    }

    // The longest run of literal characters; before a repeat its last character
    // is left for an atom of its own, so the repeat applies to one character.
    --Parse;
    size_t length = 0;
    while (Parse[length] != 0 && !IsMeta(Parse[length]))
        ++length;
    if (length == 0) return Fail(RegErrInternal);
    if (length > 1 && IsRepeat(Parse[length])) --length;
    flags = PfNonEmpty;
    if (length == 1) flags |= PfSingle;
    node = EmitNode(OpLiteral);
    for (size_t i = 0; i < length; ++i)
        EmitByte(*Parse++);
    EmitByte(0);
    return true;
}

// A bracket set after its '['.
bool TRegCompiler::ParseSet(int32_t& node) {
    if (*Parse == '^') {
        node = EmitNode(OpCharNotIn);
        ++Parse;
    } else {
        node = EmitNode(OpCharIn);
    }
    if (*Parse == ']' || *Parse == '-') EmitByte(*Parse++);
    while (*Parse != 0 && *Parse != ']') {
        if (*Parse != '-') {
            EmitByte(*Parse++);
            continue;
        }
        ++Parse;
        if (*Parse == ']' || *Parse == 0) {
            EmitByte('-');
            continue;
        }
        // c1-c2: c1, the character before the '-', is already a member.
        int from = Parse[-2] + 1;
        const int to = *Parse;
        if (from > to + 1) return Fail(RegErrBadRange);
        for (; from <= to; ++from)
            EmitByte(static_cast<uint8_t>(from));
        ++Parse;
    }
    EmitByte(0);
    if (*Parse != ']') return Fail(RegErrUnmatchedBracket);
    ++Parse;
    return true;
}

int32_t TRegCompiler::EmitNode(uint8_t op) {
    if (Sizing) {
        Size += RegNodeHeader;
        return Sentinel;
    }
    const auto at = static_cast<int32_t>(Emit);
    EmitByte(op);
    EmitByte(0);
    EmitByte(0);
    return at;
}

void TRegCompiler::EmitByte(uint8_t b) {
    if (Sizing) {
        ++Size;
        return;
    }
    if (Emit < Program->Code.size()) Program->Code[Emit] = b;
    ++Emit; // an overrun shows as a size mismatch after the pass
}

// Moves the operand at `operand` and everything after it up by 3 and puts a
// node with an empty link where it was.
void TRegCompiler::InsertNode(uint8_t op, int32_t operand) {
    if (Sizing) {
        Size += RegNodeHeader;
        return;
    }
    std::vector<uint8_t>& code = Program->Code;
    const auto at = static_cast<size_t>(operand);
    if (Emit + RegNodeHeader > code.size() || at > Emit) {
        Emit += RegNodeHeader;
        return;
    }
    std::memmove(code.data() + at + RegNodeHeader, code.data() + at, Emit - at);
    Emit += RegNodeHeader;
    code[at] = op;
    code[at + 1] = 0;
    code[at + 2] = 0;
}

void TRegCompiler::SetTail(int32_t node, int32_t target) {
    if (node == Sentinel || target == Sentinel) return;
    std::vector<uint8_t>& code = Program->Code;
    int32_t last = node;
    // A well-formed chain is shorter than the program; the bound only guards
    // against looping on a fault.
    for (size_t steps = 0; steps < code.size(); ++steps) {
        const int32_t next = NextNode(last);
        if (next == Sentinel) break;
        last = next;
    }
    const int32_t offset = code[last] == OpLoop ? last - target : target - last;
    code[last + 1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
    code[last + 2] = static_cast<uint8_t>(offset & 0xFF);
}

void TRegCompiler::SetOperandTail(int32_t node, int32_t target) {
    if (node == Sentinel || Program->Code[node] != OpChoice) return;
    SetTail(node + static_cast<int32_t>(RegNodeHeader), target);
}

int32_t TRegCompiler::NextNode(int32_t node) const {
    if (node == Sentinel) return Sentinel;
    return RegNextNode(Program->Code.data(), node);
}

void TRegCompiler::ComputeHints(int flags) {
    TRegProgram& p = *Program;
    p.FirstChar = 0;
    p.Anchored = 0;
    p.MustText = -1;
    p.MustLength = 0;
    const uint8_t* code = p.Code.data();
    const int32_t first = 1;
    const int32_t after = RegNextNode(code, first);
    if (after < 0 || code[after] != OpSucceed) return; // several top-level alternatives: no hints

    const int32_t start = first + static_cast<int32_t>(RegNodeHeader);
    if (code[start] == OpLiteral)
        p.FirstChar = code[start + RegNodeHeader];
    else if (code[start] == OpAtStart)
        p.Anchored = 1;

    if (flags & PfStartsWithRepeat) {
        size_t longest = 0;
        int32_t best = -1;
        for (int32_t n = start; n >= 0; n = RegNextNode(code, n)) {
            if (code[n] != OpLiteral) continue;
            const auto* text = reinterpret_cast<const char*>(code + n + RegNodeHeader);
            const size_t length = std::strlen(text);
            if (length >= longest) { // a later literal wins a tie
                longest = length;
                best = n + static_cast<int32_t>(RegNodeHeader);
            }
        }
        p.MustText = best;
        p.MustLength = static_cast<int32_t>(longest);
    }
}

} // namespace patx
