// RegProgram.cpp - decodes a compiled byte program into the matcher's view and
// derives the search aids that let it skip attempts which cannot succeed.
//
// Every aid here is exact: a start position is skipped only when the attempt
// there would fail at its first step, and a text is rejected only when it lacks
// a literal that every match contains. The failure memo is sized here: a node
// gets a memo row when it can be reached at one position along more than one
// path (the targets of repeat continuations, choice closers, loop heads), which
// is enough to bound the work of a run to nodes x positions.
#include "RegProgram.h"

#include <cstdint>
#include <cstring>

namespace patx {

namespace {

// Rough byte frequencies in source code and prose (higher = more common), to
// pick the byte of a literal that memchr should look for.
constexpr std::array<uint8_t, 256> MakeFrequencies() {
    std::array<uint8_t, 256> f{};
    for (auto& v : f)
        v = 1;
    const char* lower = "etaoinsrhldcumfpgwybvkxjqz"; // most common first
    for (int i = 0; lower[i] != 0; ++i) {
        f[static_cast<uint8_t>(lower[i])] = static_cast<uint8_t>(200 - i * 5);
        f[static_cast<uint8_t>(lower[i] - 'a' + 'A')] = static_cast<uint8_t>(110 - i * 3);
    }
    for (int d = '0'; d <= '9'; ++d)
        f[d] = 90;
    const char* common = " \t_();,.=*/{}\"#<>-:'[]&!+|";
    for (int i = 0; common[i] != 0; ++i)
        f[static_cast<uint8_t>(common[i])] = static_cast<uint8_t>(i == 0 ? 255 : 100 - i * 2);
    for (int c = 33; c < 127; ++c)
        if (f[c] == 1) f[c] = 30;
    return f;
}

constexpr std::array<uint8_t, 256> Frequencies = MakeFrequencies();

TRegNeedle MakeNeedle(const TRegProgram& program, uint32_t text, uint32_t length) {
    TRegNeedle needle;
    needle.Text = text;
    needle.Length = length;
    for (uint32_t i = 1; i < length; ++i)
        if (Frequencies[program.Code[text + i]] < Frequencies[program.Code[text + needle.Rare]])
            needle.Rare = i;
    return needle;
}

bool IsRepeatOp(uint8_t op) {
    return op == OpZeroOrMore || op == OpOneOrMore;
}
bool IsCountable(uint8_t op) {
    return op == OpAnyChar || op == OpCharIn || op == OpCharNotIn || op == OpLiteral;
}

// Decodes the node at offset `at`; false when it is malformed.
bool DecodeNode(TRegProgram& program, int32_t at, TRegNode& node) {
    const std::vector<uint8_t>& code = program.Code;
    const size_t size = code.size();
    if (at < 1 || static_cast<size_t>(at) + RegNodeHeader > size) return false;
    node.Op = code[at];
    if (!RegIsValidOp(node.Op)) return false;
    const size_t operand = static_cast<size_t>(at) + RegNodeHeader;
    switch (node.Op) {
    case OpLiteral: {
        const void* end = std::memchr(code.data() + operand, 0, size - operand);
        if (end == nullptr) return false;
        node.Text = static_cast<uint32_t>(operand);
        node.Length =
            static_cast<uint32_t>(static_cast<const uint8_t*>(end) - code.data()) - node.Text;
        return node.Length > 0;
    }
    case OpAnyChar:
    case OpCharIn:
    case OpCharNotIn: {
        TRegSet set;
        if (node.Op == OpAnyChar) {
            for (int c = 1; c < 256; ++c)
                set.Add(static_cast<uint8_t>(c));
        } else {
            const void* end = std::memchr(code.data() + operand, 0, size - operand);
            if (end == nullptr) return false;
            for (const uint8_t* m = code.data() + operand; m != end; ++m)
                set.Add(*m);
            if (node.Op == OpCharNotIn) {
                for (auto& word : set.Bits)
                    word = ~word;
            }
            set.Bits[0] &= ~uint64_t{1}; // the terminating NUL is never a character
        }
        node.Set = static_cast<uint32_t>(program.Sets.size());
        program.Sets.push_back(set);
        return true;
    }
    default:
        return true;
    }
}

void AddFirstBytes(const TRegProgram& program, const TRegNode& node, std::array<bool, 256>& table) {
    if (node.Op == OpLiteral) {
        table[program.Code[node.Text]] = true;
        return;
    }
    const TRegSet& set = program.Sets[node.Set];
    for (int c = 1; c < 256; ++c)
        if (set.Has(static_cast<uint8_t>(c))) table[c] = true;
}

// Which bytes can be the first character consumed on a path from node `from`.
// False when a path may succeed or reach an anchor without consuming (an anchor
// is allowed when anchorsAllowed), or when more than `budget` nodes are looked at.
bool FirstBytes(const TRegProgram& program, int32_t from, bool anchorsAllowed, size_t budget,
                std::array<bool, 256>& table) {
    std::vector<char> seen(program.Nodes.size(), 0);
    std::vector<int32_t> work{from};
    size_t visited = 0;
    while (!work.empty()) {
        const int32_t at = work.back();
        work.pop_back();
        if (at < 0 || seen[at]) continue;
        seen[at] = 1;
        if (++visited > budget) return false;
        const TRegNode& node = program.Nodes[at];
        switch (node.Op) {
        case OpSucceed:
            return false;
        case OpAtStart:
        case OpAtEnd:
            if (!anchorsAllowed) return false;
            break;
        case OpAnyChar:
        case OpCharIn:
        case OpCharNotIn:
        case OpLiteral:
            AddFirstBytes(program, node, table);
            break;
        case OpChoice:
            work.push_back(node.Operand);
            if (node.NextIsChoice) work.push_back(node.Next);
            break;
        case OpZeroOrMore:
            AddFirstBytes(program, program.Nodes[node.Operand], table);
            work.push_back(node.Next);
            break;
        case OpOneOrMore:
            AddFirstBytes(program, program.Nodes[node.Operand], table);
            break;
        default: // OpEmpty, OpLoop, groups
            work.push_back(node.Next);
            break;
        }
    }
    table[0] = false;
    return true;
}

// An attempt at a position 0 < p < end whose byte is not in the start table
// fails: ^ fails there, $ fails there, and any other path must consume a byte
// first. Positions 0 and the end are always tried.
void ComputeStartTable(TRegProgram& program) {
    std::array<bool, 256> table{};
    const bool narrow = FirstBytes(program, program.Root, true, SIZE_MAX, table);
    int members = 0;
    int only = -1;
    for (int c = 1; c < 256; ++c) {
        if (table[c]) {
            ++members;
            only = c;
        }
    }
    program.UseStartTable = narrow && members < 255;
    program.StartTable = table;
    program.StartByte = program.UseStartTable && members == 1 ? only : -1;
}

// Alternatives of a choice chain that must consume one of a few bytes first are
// passed over at positions where none of them stands.
void ComputeChoiceSets(TRegProgram& program) {
    constexpr size_t Budget = 64; // keeps the compile linear for long alternations
    std::vector<TRegNode>& nodes = program.Nodes;
    std::vector<char> member(nodes.size(), 0);
    for (const TRegNode& node : nodes) {
        if (node.Op == OpChoice && node.NextIsChoice) {
            member[&node - nodes.data()] = 1;
            member[node.Next] = 1;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!member[i]) continue;
        std::array<bool, 256> table{};
        if (!FirstBytes(program, nodes[i].Operand, false, Budget, table)) continue;
        TRegSet set;
        for (int c = 1; c < 256; ++c)
            if (table[c]) set.Add(static_cast<uint8_t>(c));
        nodes[i].StartSet = static_cast<int32_t>(program.Sets.size());
        program.Sets.push_back(set);
    }
}

void ComputeMemoSlots(TRegProgram& program) {
    std::vector<TRegNode>& nodes = program.Nodes;
    std::vector<uint32_t> inDegree(nodes.size(), 0);
    std::vector<char> continued(nodes.size(), 0);
    for (const TRegNode& node : nodes) {
        switch (node.Op) {
        case OpSucceed:
            break;
        case OpChoice:
            if (node.Operand >= 0) ++inDegree[node.Operand];
            if (node.NextIsChoice) ++inDegree[node.Next];
            break;
        case OpZeroOrMore:
        case OpOneOrMore:
            if (node.Next >= 0)
                continued[node.Next] = 1; // tried at several positions from one attempt
            break;
        default:
            if (node.Next >= 0) ++inDegree[node.Next];
            break;
        }
    }
    int32_t slots = 0;
    int32_t repeats = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (inDegree[i] >= 2 || continued[i]) nodes[i].MemoSlot = slots++;
        if (IsRepeatOp(nodes[i].Op)) nodes[i].RepeatSlot = repeats++;
    }
    program.MemoSlots = slots;
    program.RepeatSlots = repeats;
}

void ComputeNeedles(TRegProgram& program) {
    const TRegNode& root = program.Nodes[program.Root];
    if (root.Op != OpChoice || root.NextIsChoice || root.Operand < 0)
        return; // several top-level alternatives
    const int32_t start = root.Operand;
    if (program.FirstChar != 0 && program.Nodes[start].Op == OpLiteral) {
        const TRegNode& lead = program.Nodes[start];
        program.Lead = MakeNeedle(program, lead.Text, lead.Length);
    }
    if (program.Anchored) return; // one attempt costs less than a search of the text
    // Every literal on the top-level chain occurs in every match (MustText is
    // one of them); the one with the rarest byte rejects the most texts.
    TRegNeedle best;
    int32_t bestNode = -1;
    size_t steps = 0;
    for (int32_t at = start; at >= 0 && steps <= program.Nodes.size();
         at = program.Nodes[at].Next) {
        ++steps;
        const TRegNode& node = program.Nodes[at];
        if (node.Op == OpSucceed) break;
        if (node.Op != OpLiteral) continue;
        const TRegNeedle candidate = MakeNeedle(program, node.Text, node.Length);
        const auto rarity = [&](const TRegNeedle& n) {
            return Frequencies[program.Code[n.Text + n.Rare]];
        };
        if (bestNode < 0 || rarity(candidate) < rarity(best) ||
            (rarity(candidate) == rarity(best) && candidate.Length >= best.Length)) {
            best = candidate;
            bestNode = at;
        }
    }
    if (bestNode < 0 || (bestNode == start && program.Lead.Length > 0))
        return; // none, or the lead search already looks for it
    program.Required = best;
}

} // namespace

bool RegIsValidOp(uint8_t op) {
    return op <= OpOneOrMore || (op > OpGroupStart && op < OpGroupStart + RegGroupCount) ||
           (op > OpGroupEnd && op < OpGroupEnd + RegGroupCount);
}

int32_t RegNextNode(const uint8_t* code, int32_t p) {
    const int32_t offset = (code[p + 1] << 8) | code[p + 2];
    if (offset == 0) return -1;
    return code[p] == OpLoop ? p - offset : p + offset;
}

bool RegPrepareProgram(TRegProgram& program) {
    const std::vector<uint8_t>& code = program.Code;
    const size_t size = code.size();
    if (size < 1 + RegNodeHeader || code[0] != RegMagic) return false;
    program.Nodes.clear();
    program.Sets.clear();

    // Collect every node reachable from Code[1]. A repeat's operand is counted,
    // never followed, so its own (empty) next link is not read.
    std::vector<int32_t> index(size, -1);
    std::vector<int32_t> offsets;
    std::vector<char> follow, expanded, followed;
    std::vector<int32_t> queue;
    auto reach = [&](int32_t at, bool followNext) -> bool {
        if (at < 1 || static_cast<size_t>(at) + RegNodeHeader > size || !RegIsValidOp(code[at]))
            return false;
        if (index[at] < 0) {
            index[at] = static_cast<int32_t>(offsets.size());
            offsets.push_back(at);
            follow.push_back(0);
            expanded.push_back(0);
            followed.push_back(0);
            queue.push_back(index[at]);
        }
        if (followNext && !follow[index[at]]) {
            follow[index[at]] = 1;
            queue.push_back(index[at]);
        }
        return true;
    };
    if (!reach(1, true)) return false;
    while (!queue.empty()) {
        const int32_t i = queue.back();
        queue.pop_back();
        const int32_t at = offsets[i];
        const uint8_t op = code[at];
        const int32_t operand = at + static_cast<int32_t>(RegNodeHeader);
        if (!expanded[i]) {
            expanded[i] = 1;
            if (op == OpChoice && !reach(operand, true)) return false;
            if (IsRepeatOp(op) && (!reach(operand, false) || !IsCountable(code[operand])))
                return false;
        }
        if (follow[i] && !followed[i] && op != OpSucceed) {
            followed[i] = 1;
            const int32_t next = RegNextNode(code.data(), at);
            if (next < 0 || !reach(next, true)) return false; // a chain that ends without OpSucceed
        }
    }
    for (const int32_t at : offsets) {
        TRegNode node;
        if (!DecodeNode(program, at, node)) return false;
        program.Nodes.push_back(node);
    }

    for (size_t i = 0; i < offsets.size(); ++i) {
        TRegNode& node = program.Nodes[i];
        const int32_t at = offsets[i];
        if (follow[i] && node.Op != OpSucceed) node.Next = index[RegNextNode(code.data(), at)];
        if (node.Op == OpChoice || IsRepeatOp(node.Op))
            node.Operand = index[at + static_cast<int32_t>(RegNodeHeader)];
    }
    for (TRegNode& node : program.Nodes) {
        node.NextIsChoice = node.Next >= 0 && program.Nodes[node.Next].Op == OpChoice;
        if (IsRepeatOp(node.Op)) {
            node.Min = node.Op == OpOneOrMore ? 1 : 0;
            if (node.Next >= 0 && program.Nodes[node.Next].Op == OpLiteral)
                node.LookAhead = code[program.Nodes[node.Next].Text];
        }
    }
    program.Root = 0;

    ComputeMemoSlots(program);
    ComputeStartTable(program);
    ComputeChoiceSets(program);
    ComputeNeedles(program);
    return true;
}

} // namespace patx
