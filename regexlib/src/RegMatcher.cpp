// RegMatcher.cpp - the backtracking matcher on an explicit stack.
//
// A recursive matcher calls itself for each alternative of a choice, for each
// continuation of a repeat and for each group passed. Here each such call that
// still has something left to try is a frame on the stack:
// - choice frame: the next OpChoice of the chain and the position to restore;
// - repeat frame: the repeat node, its start position and the count now tried;
//   when popped, the next smaller count where the lookahead stands is tried;
// - group frame (only when groups are recorded): a group node passed and its
//   position. It is discarded by backtracking and read only on success: walking
//   the stack from the top sets each group position that is still unset, which
//   is the order in which the recursive calls would have returned.
// The failure memo and the run records only fail attempts that are certain to
// fail, so the order of attempts that can succeed, and the span, are unchanged.
#include "RegMatcher.h"

#include "patx32.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace patx {

namespace {

struct TRegFrame {
    uint32_t Node;
    uint32_t Pos;
    uint32_t Count;
};

constexpr uint32_t NoPosition = UINT32_MAX;

// The last run of characters a repeat counted, while the memo is on. A run of a
// one-character node that ends at End from Start also ends at End from any
// position in between, so it need not be counted again; and every continuation
// position in [Low, End] has been entered: it failed, or it is still being
// tried lower on the stack, and reaching it again from there would take a loop
// that consumes nothing, which no program has. So a later visit of the repeat
// in the same run need not try those positions again.
struct TRegRunRecord {
    uint32_t Start = NoPosition;
    uint32_t End = NoPosition;
    uint32_t Low = NoPosition;
    bool Covers(uint32_t pos) const { return Start != NoPosition && Start <= pos && pos <= End; }
};

// Reused by every run on this thread.
struct TRegMatchState {
    std::vector<TRegFrame> Stack;
    std::vector<uint64_t> Memo;
    std::vector<TRegRunRecord> Runs;
};

// Initial-exec: the library is loaded with the program, and a plain load from
// the thread pointer keeps the cost of each call down.
__attribute__((tls_model("initial-exec"))) thread_local TRegMatchState MatchState;

// Above this many memo bits (nodes x positions) the memo becomes a lossy hash
// table of fixed size: a forgotten pair is only tried again, never wrongly failed.
constexpr uint64_t MaxMemoBits = uint64_t{1} << 26;
constexpr size_t HashedMemoEntries = size_t{1} << 20;
// Buffers above these sizes are released after the run, so one huge text does
// not keep its memory for the life of the thread.
constexpr size_t KeptFrames = size_t{1} << 16;
constexpr size_t KeptMemoWords = size_t{1} << 15;

// Thrown inside a run only: the stack limit is reached, or the text is too long
// for its offsets to be reported.
struct TRegStop {
    int32_t Error;
};

class TRegMatcher {
public:
    TRegMatcher(const TRegProgram& program, const uint8_t* text, const TRegMatchOptions& options,
                TRegMatchState& state)
        : Program(program), Nodes(program.Nodes.data()), Sets(program.Sets.data()),
          Code(program.Code.data()), Text(text), Options(options),
          StopRequested(options.StopRequested), State(state) {
        if (options.Memo == TRegMemo::Always) StartMemo();
    }

    int Run(TRegMatch& match);
    TRegRunStats Stats;

private:
    const TRegProgram& Program;
    const TRegNode* Nodes;
    const TRegSet* Sets;
    const uint8_t* Code;
    // The text is read up to its NUL and never past it. Its length is found only
    // when something needs it, so a text rejected by a search aid is read once.
    const uint8_t* Text;
    uint32_t Length = 0;
    bool LengthKnown = false;
    const TRegMatchOptions& Options;
    const RegStopQuery StopRequested; // Options.StopRequested, read once
    TRegMatchState& State;

    TRegFrame* Stack = nullptr;
    size_t Top = 0;
    size_t Capacity = 0;

    bool MemoOn = false;
    bool MemoHashed = false;
    // Ordinary searches stay below a few steps per character; a run above that
    // pays for clearing a memo of nodes x positions bits. The first gate needs
    // no length; the real one is set once the length is known.
    uint64_t Threshold = 1024;
    uint64_t* Memo = nullptr;
    TRegRunRecord* Runs = nullptr; // one per repeat node, while the memo is on

    uint32_t TextLength();
    uint32_t Offset(const uint8_t* p) const;
    int64_t Find(const TRegNeedle& needle, uint32_t from);
    bool TryAt(uint32_t start, TRegMatch& match);
    int RunPlain(TRegMatch& match);
    void Push(uint32_t node, uint32_t pos, uint32_t count) {
        if (Top == Capacity) Grow();
        Stack[Top++] = TRegFrame{node, pos, count};
    }
    void Grow();
    // Ends the run with RegErrStopped when the caller asks for it.
    [[gnu::noinline, gnu::cold]] void AskStop() const {
        if (StopRequested != nullptr && StopRequested(Options.StopContext) != 0)
            throw TRegStop{RegErrStopped};
    }
    void StartMemo();
    bool Seen(int32_t slot, uint32_t pos);
    uint32_t CountRun(const TRegNode& operand, uint32_t pos, uint32_t limit);
    int64_t Pick(const TRegNode& repeat, uint32_t start, uint32_t limit) const;
    int64_t FirstCount(const TRegNode& repeat, uint32_t pos);
    int64_t NextCount(const TRegNode& repeat, uint32_t start, uint32_t count);
    void RecordGroups(uint32_t start, uint32_t end, TRegMatch& match) const;
};

constexpr uint32_t Unbounded = UINT32_MAX;

uint32_t TRegMatcher::TextLength() {
    if (!LengthKnown) {
        const size_t length = std::strlen(reinterpret_cast<const char*>(Text));
        if (length >= INT32_MAX)
            throw TRegStop{RegErrParam}; // offsets of such a text cannot be reported
        Length = static_cast<uint32_t>(length);
        LengthKnown = true;
    }
    return Length;
}

// The offset of a position found by scanning, which must be reportable.
uint32_t TRegMatcher::Offset(const uint8_t* p) const {
    const auto offset = static_cast<uint64_t>(p - Text);
    if (offset >= INT32_MAX) throw TRegStop{RegErrParam};
    return static_cast<uint32_t>(offset);
}

// The first occurrence of needle at or after from, or -1; reads only up to the
// NUL. strchr looks for the needle's rarest byte; the bytes before it are known
// to be in the text, and the comparison of the others stops at the first
// difference, at the NUL at the latest.
int64_t TRegMatcher::Find(const TRegNeedle& needle, uint32_t from) {
    const auto* literal = reinterpret_cast<const char*>(Code + needle.Text);
    const uint32_t rare = needle.Rare;
    const auto* text = reinterpret_cast<const char*>(Text);
    if (strnlen(text + from, rare) < rare) return -1;
    const char* p = text + from + rare;
    for (;;) {
        p = std::strchr(p, literal[rare]);
        if (p == nullptr) return -1;
        const char* start = p - rare;
        uint32_t i = 0;
        while (i < needle.Length && start[i] == literal[i])
            ++i;
        if (i == needle.Length) return Offset(reinterpret_cast<const uint8_t*>(start));
        ++p;
    }
}

void TRegMatcher::Grow() {
    std::vector<TRegFrame>& stack = State.Stack;
    if (stack.size() >= RegMaxFrames) throw TRegStop{RegErrNoMemory};
    stack.resize(stack.empty() ? 256 : std::min(stack.size() * 2, RegMaxFrames));
    Stack = stack.data();
    Capacity = stack.size();
}

void TRegMatcher::StartMemo() {
    MemoOn = true;
    Stats.MemoUsed = true;
    if (Program.RepeatSlots > 0) {
        State.Runs.assign(static_cast<size_t>(Program.RepeatSlots), TRegRunRecord{});
        Runs = State.Runs.data();
    }
    if (Program.MemoSlots == 0) return; // nothing can be reached twice at one position
    const uint64_t bits = static_cast<uint64_t>(Program.MemoSlots) * (uint64_t{TextLength()} + 1);
    MemoHashed = bits > MaxMemoBits;
    Stats.MemoLossy = MemoHashed;
    const size_t words = MemoHashed ? HashedMemoEntries : static_cast<size_t>((bits + 63) / 64);
    if (State.Memo.size() < words) State.Memo.resize(words);
    Memo = State.Memo.data();
    std::memset(Memo, 0, words * sizeof(uint64_t));
}

// Whether (slot, pos) was entered before in this run; marks it entered.
bool TRegMatcher::Seen(int32_t slot, uint32_t pos) {
    const uint64_t bit = static_cast<uint64_t>(slot) * (uint64_t{Length} + 1) + pos;
    if (MemoHashed) {
        const uint64_t key = bit + 1;
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        uint64_t& entry = Memo[(h >> 40) & (HashedMemoEntries - 1)];
        if (entry == key) return true;
        entry = key;
        return false;
    }
    uint64_t& word = Memo[bit >> 6];
    const uint64_t mask = uint64_t{1} << (bit & 63);
    if (word & mask) return true;
    word |= mask;
    return false;
}

// How many times in a row the operand matches from pos, counting at most limit.
uint32_t TRegMatcher::CountRun(const TRegNode& operand, uint32_t pos, uint32_t limit) {
    if (operand.Op == OpAnyChar) return std::min(limit, TextLength() - pos);
    const uint8_t* p = Text + pos;
    uint32_t n = 0;
    if (operand.Op == OpLiteral) {
        const uint8_t c = Code[operand.Text]; // never NUL, so the run stops there
        while (n < limit && p[n] == c)
            ++n;
    } else {
        const TRegSet& set = Sets[operand.Set];
        while (n < limit && set.Has(p[n])) // the NUL is never a member
            ++n;
    }
    return n;
}

// The greatest count k, Min <= k <= limit, after which the lookahead character
// stands (any k when there is no lookahead); -1 when there is none.
int64_t TRegMatcher::Pick(const TRegNode& repeat, uint32_t start, uint32_t limit) const {
    if (limit < repeat.Min) return -1;
    if (repeat.LookAhead == 0) return limit;
    const uint8_t* from = Text + start + repeat.Min;
    const void* hit = memrchr(from, repeat.LookAhead, limit - repeat.Min + 1);
    if (hit == nullptr) return -1;
    return static_cast<const uint8_t*>(hit) - (Text + start);
}

// The first count a repeat tries at pos: the longest run, or the greatest count
// below the continuations this run has already entered; -1 when none is left.
int64_t TRegMatcher::FirstCount(const TRegNode& repeat, uint32_t pos) {
    if (Runs == nullptr) return Pick(repeat, pos, CountRun(Nodes[repeat.Operand], pos, Unbounded));
    TRegRunRecord& run = Runs[repeat.RepeatSlot];
    if (!run.Covers(pos)) {
        const TRegNode& operand = Nodes[repeat.Operand];
        if (run.Start != NoPosition && pos < run.Start &&
            CountRun(operand, pos, run.Start - pos) == run.Start - pos) {
            run.Start = pos; // the same run, seen from further left
        } else {
            run.Start = pos;
            run.End = pos + CountRun(operand, pos, Unbounded);
            run.Low = NoPosition;
        }
    }
    uint32_t limit = run.End - pos;
    if (run.Low != NoPosition) {
        if (run.Low <= pos + repeat.Min) return -1;
        limit = std::min(limit, run.Low - 1 - pos);
    }
    const int64_t k = Pick(repeat, pos, limit);
    if (k >= 0) run.Low = std::min(run.Low, pos + static_cast<uint32_t>(k));
    return k;
}

// The count a repeat at start tries after count failed; -1 when none is left.
int64_t TRegMatcher::NextCount(const TRegNode& repeat, uint32_t start, uint32_t count) {
    if (count == 0) return -1;
    uint32_t limit = count - 1;
    TRegRunRecord* run = Runs != nullptr ? &Runs[repeat.RepeatSlot] : nullptr;
    if (run != nullptr && run->Covers(start) && run->Low != NoPosition) {
        if (run->Low <= start + repeat.Min) return -1;
        limit = std::min(limit, run->Low - 1 - start);
    }
    const int64_t k = Pick(repeat, start, limit);
    if (k >= 0 && run != nullptr && run->Covers(start))
        run->Low = std::min(run->Low, start + static_cast<uint32_t>(k));
    return k;
}

void TRegMatcher::RecordGroups(uint32_t start, uint32_t end, TRegMatch& match) const {
    for (int g = 0; g < RegGroupCount; ++g) {
        match.GroupStart[g] = -1;
        match.GroupEnd[g] = -1;
    }
    match.GroupStart[0] = start;
    match.GroupEnd[0] = end;
    if (!Options.Groups) return;
    // The innermost calls return first, so the top of the stack decides.
    for (size_t i = Top; i-- > 0;) {
        const uint8_t op = Nodes[Stack[i].Node].Op;
        if (op > OpGroupStart && op < OpGroupStart + RegGroupCount) {
            int64_t& slot = match.GroupStart[op - OpGroupStart];
            if (slot < 0) slot = Stack[i].Pos;
        } else if (op > OpGroupEnd && op < OpGroupEnd + RegGroupCount) {
            int64_t& slot = match.GroupEnd[op - OpGroupEnd];
            if (slot < 0) slot = Stack[i].Pos;
        }
    }
}

bool TRegMatcher::TryAt(uint32_t start, TRegMatch& match) {
    Top = 0;
    uint32_t at = static_cast<uint32_t>(Program.Root);
    uint32_t pos = start;
    for (;;) {
        const TRegNode& n = Nodes[at];
        ++Stats.Steps;
        bool ok = true;
        if (n.MemoSlot >= 0 && MemoOn && Memo != nullptr && Seen(n.MemoSlot, pos)) {
            ok = false;
        } else {
            switch (n.Op) {
            case OpSucceed:
                RecordGroups(start, pos, match);
                return true;
            case OpAtStart:
                ok = pos == 0;
                break;
            case OpAtEnd:
                ok = Text[pos] == 0;
                break;
            case OpAnyChar:
            case OpCharIn:
            case OpCharNotIn:
                ok = Sets[n.Set].Has(Text[pos]);
                pos += ok;
                break;
            case OpLiteral: {
                const uint8_t* literal = Code + n.Text;
                // The first character decides most attempts; it is never NUL, so
                // this also stops at the end of the text.
                ok = Text[pos] == literal[0];
                // The text's NUL differs from every literal byte, so the
                // comparison stops there at the latest.
                for (uint32_t i = 1; ok && i < n.Length; ++i)
                    ok = Text[pos + i] == literal[i];
                pos += ok ? n.Length : 0;
                break;
            }
            case OpChoice: {
                // Pass over alternatives that cannot begin at this byte.
                uint32_t m = at;
                while (Nodes[m].StartSet >= 0 && !Sets[Nodes[m].StartSet].Has(Text[pos])) {
                    if (!Nodes[m].NextIsChoice) {
                        ok = false;
                        break;
                    }
                    m = static_cast<uint32_t>(Nodes[m].Next);
                }
                if (!ok) break;
                if (Nodes[m].NextIsChoice) Push(m, pos, 0);
                at = static_cast<uint32_t>(Nodes[m].Operand);
                continue;
            }
            case OpZeroOrMore:
            case OpOneOrMore: {
                const int64_t k = FirstCount(n, pos);
                if (k < 0) {
                    ok = false;
                    break;
                }
                Push(at, pos, static_cast<uint32_t>(k));
                pos += static_cast<uint32_t>(k);
                at = static_cast<uint32_t>(n.Next);
                continue;
            }
            case OpEmpty:
            case OpLoop:
                break;
            default: // group start or end
                if (Options.Groups) Push(at, pos, 0);
                break;
            }
        }
        if (ok) {
            at = static_cast<uint32_t>(n.Next);
            continue;
        }

        // Backtrack to the newest frame that has something left to try. A
        // long run is one that fails often: the stop question is asked here,
        // off the path of attempts that go on.
        if ((++Stats.Failures & (PATX32_STOP_INTERVAL - 1)) == 0) [[unlikely]]
            AskStop();
        if (!MemoOn && Options.Memo == TRegMemo::Lazy && Stats.Steps > Threshold) {
            Threshold = std::max<uint64_t>(Threshold, 4 * (uint64_t{TextLength()} + 1) + 256);
            if (Stats.Steps > Threshold) StartMemo();
        }
        for (;;) {
            if (Top == 0) return false;
            TRegFrame& frame = Stack[Top - 1];
            const TRegNode& f = Nodes[frame.Node];
            if (f.Op == OpChoice) {
                // The next alternative of the chain, from the remembered position.
                at = static_cast<uint32_t>(f.Next);
                pos = frame.Pos;
                --Top;
                break;
            }
            if (f.Op == OpZeroOrMore || f.Op == OpOneOrMore) {
                const int64_t k = NextCount(f, frame.Pos, frame.Count);
                if (k >= 0) {
                    frame.Count = static_cast<uint32_t>(k);
                    pos = frame.Pos + frame.Count;
                    at = static_cast<uint32_t>(f.Next);
                    break;
                }
            }
            --Top; // an exhausted repeat, or a group passed
        }
    }
}

// The search with the three hints only: the MustText pre-check, then one
// attempt for Anchored, the occurrences of FirstChar, or every position up to
// and including the end.
int TRegMatcher::RunPlain(TRegMatch& match) {
    const TRegProgram& p = Program;
    if (p.MustText >= 0) {
        TRegNeedle must;
        must.Text = static_cast<uint32_t>(p.MustText);
        must.Length = static_cast<uint32_t>(p.MustLength);
        if (Find(must, 0) < 0) return 0;
    }
    if (p.Anchored) return TryAt(0, match) ? 1 : 0;
    const auto* text = reinterpret_cast<const char*>(Text);
    if (p.FirstChar != 0) {
        for (const char* at = std::strchr(text, p.FirstChar); at != nullptr;
             at = std::strchr(at + 1, p.FirstChar)) {
            if (TryAt(Offset(reinterpret_cast<const uint8_t*>(at)), match)) return 1;
        }
        return 0;
    }
    for (uint32_t at = 0;; ++at) {
        if (TryAt(at, match)) return 1;
        if (Text[at] == 0) return 0;
        Offset(Text + at + 1);
    }
}

int TRegMatcher::Run(TRegMatch& match) {
    std::vector<TRegFrame>& stack = State.Stack;
    if (stack.empty()) stack.resize(256);
    Stack = stack.data();
    Capacity = stack.size();
    if (!Options.SearchAids) return RunPlain(match);

    const TRegProgram& p = Program;
    if (p.Required.Length > 0 && Find(p.Required, 0) < 0)
        return 0; // a literal that every match contains is missing
    if (p.Anchored) return TryAt(0, match) ? 1 : 0;
    if (p.Lead.Length > 0) {
        // FirstChar: attempts only where the whole first literal stands.
        for (int64_t at = Find(p.Lead, 0); at >= 0;
             at = Find(p.Lead, static_cast<uint32_t>(at) + 1))
            if (TryAt(static_cast<uint32_t>(at), match)) return 1;
        return 0;
    }
    if (TryAt(0, match)) return 1;
    if (Text[0] == 0) return 0;
    const auto* text = reinterpret_cast<const char*>(Text);
    // Start positions between the first and the end need a byte that can begin
    // a match; the end itself is always tried.
    uint32_t at = 1;
    if (p.StartByte >= 0) {
        for (const char* hit = std::strchr(text + 1, p.StartByte); hit != nullptr;
             hit = std::strchr(hit + 1, p.StartByte))
            if (TryAt(Offset(reinterpret_cast<const uint8_t*>(hit)), match)) return 1;
        at = TextLength();
    } else {
        for (; Text[at] != 0; at = Offset(Text + at + 1))
            if ((!p.UseStartTable || p.StartTable[Text[at]]) && TryAt(at, match)) return 1;
    }
    return TryAt(at, match) ? 1 : 0;
}

void ReleaseLargeBuffers(TRegMatchState& state) {
    if (state.Stack.size() > KeptFrames) std::vector<TRegFrame>().swap(state.Stack);
    if (state.Memo.size() > KeptMemoWords) std::vector<uint64_t>().swap(state.Memo);
}

} // namespace

int RegRunProgram(const TRegProgram* program, const char* text, TRegMatch& match, int32_t& error,
                  const TRegMatchOptions& options) {
    error = RegErrNone;
    if (program == nullptr || text == nullptr || program->Code.empty() ||
        program->Code[0] != RegMagic || program->Nodes.empty()) {
        error = RegErrParam;
        return 0;
    }
    TRegMatchState& state = MatchState;
    int result = 0;
    TRegRunStats stats;
    try {
        TRegMatcher matcher(*program, reinterpret_cast<const uint8_t*>(text), options, state);
        try {
            result = matcher.Run(match);
        } catch (...) {
            stats = matcher.Stats;
            throw;
        }
        stats = matcher.Stats;
    } catch (const TRegStop& stop) {
        error = stop.Error;
        result = 0;
    } catch (const std::bad_alloc&) {
        error = RegErrNoMemory;
        result = 0;
    }
    if (options.Stats != nullptr) *options.Stats = stats;
    ReleaseLargeBuffers(state);
    return result;
}

} // namespace patx
