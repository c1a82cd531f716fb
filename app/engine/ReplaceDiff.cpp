// ReplaceDiff.cpp - the unified diff of a replace preview.
#include "engine/ReplaceDiff.h"

#include <cstdio>

namespace lintrove {
namespace {

// The lines of text (each with its line feed, the last perhaps without).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

std::string Range(int64_t start, int64_t count) {
    // An empty side names the line before it.
    if (count == 0) return std::to_string(start - 1) + ",0";
    if (count == 1) return std::to_string(start);
    return std::to_string(start) + "," + std::to_string(count);
}

} // namespace

TUnifiedDiff::TUnifiedDiff(std::string path) : Path(std::move(path)) {}

// The prefix goes inside the quotes, so "a/" and "my file" give "a/my file" with quotes around the
// whole. Bytes from 0x80 up neither force quotes nor get escaped.
std::string TUnifiedDiff::Name(const std::string& prefix, const std::string& path) {
    const std::string name = prefix + path;
    bool quote = false;
    for (const char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and pass the test for a
        // blank.
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7f || c == '"' || c == '\\') quote = true;
    }
    if (!quote) return name;
    std::string out = "\"";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < ' ' || u == 0x7f) {
                char octal[8];
                // Three digits keep a digit that follows in the name out of the escape: byte 1
                // becomes \001.
                std::snprintf(octal, sizeof octal, "\\%03o", u);
                out += octal;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void TUnifiedDiff::Add(std::string_view before, std::string_view after) {
    if (before == after) {
        // Unchanged bytes may hold any number of lines.
        std::size_t pos = 0;
        while (pos < before.size()) {
            const std::size_t lf = before.find('\n', pos);
            const std::size_t end = lf == std::string_view::npos ? before.size() : lf + 1;
            Old.append(before.substr(pos, end - pos));
            New.append(before.substr(pos, end - pos));
            if (lf != std::string_view::npos) CloseLine();
            pos = end;
        }
        return;
    }
    // A changed piece is one line's piece: a line feed can only end it.
    Old.append(before);
    New.append(after);
    // Only the original's line feed closes the line. The new side may hold several lines by then,
    // which Changed splits.
    if (!before.empty() && before.back() == '\n') CloseLine();
}

void TUnifiedDiff::CloseLine() {
    // Whole lines are compared, not pieces: "ab" to "a" followed by "c" to "bc" leaves "abc" on
    // both sides, which is no change.
    if (Old == New)
        Unchanged(std::move(Old));
    else
        Changed(Old, New);
    Old.clear();
    New.clear();
}

void TUnifiedDiff::Unchanged(std::string text) {
    ++OldLine;
    ++NewLine;
    if (!InHunk) {
        Before.push_back(std::move(text));
        if (Before.size() > static_cast<std::size_t>(ContextLines)) Before.erase(Before.begin());
        return;
    }
    Trailing.push_back(std::move(text));
    // Too far from the next change to share its hunk.
    if (Trailing.size() > static_cast<std::size_t>(2 * ContextLines)) {
        // With three lines of context, six unchanged lines still join two changes in one hunk. The
        // seventh ends it: the first three close this hunk, the last three may lead the next, and
        // the middle one is dropped. They are copied before EndHunk, which empties Trailing.
        std::vector<std::string> lead(Trailing.end() - ContextLines, Trailing.end());
        EndHunk(ContextLines);
        Before = std::move(lead);
    }
}

void TUnifiedDiff::Changed(const std::string& before, const std::string& after) {
    if (!InHunk) {
        InHunk = true;
        OldStart = OldLine - static_cast<int64_t>(Before.size()) + 1;
        NewStart = NewLine - static_cast<int64_t>(Before.size()) + 1;
        OldCount = NewCount = 0;
        for (std::string& line : Before) {
            Hunk.push_back({' ', std::move(line)});
            ++OldCount;
            ++NewCount;
        }
        Before.clear();
    } else {
        for (std::string& line : Trailing) {
            Hunk.push_back({' ', std::move(line)});
            ++OldCount;
            ++NewCount;
        }
        Trailing.clear();
    }
    Hunk.push_back({'-', before});
    ++OldCount;
    ++OldLine;
    // An empty new side adds no line. NewLine moves by the lines really added, so later hunks
    // start at shifted numbers on the new side.
    for (std::string& line : SplitLines(after)) {
        Hunk.push_back({'+', std::move(line)});
        ++NewCount;
        ++NewLine;
    }
}

void TUnifiedDiff::EndHunk(std::size_t trailing) {
    if (!InHunk) return;
    for (std::size_t i = 0; i < trailing && i < Trailing.size(); ++i) {
        Hunk.push_back({' ', std::move(Trailing[i])});
        ++OldCount;
        ++NewCount;
    }
    Trailing.clear();
    // The name lines wait for the first hunk, which keeps the diff of an unchanged file empty.
    if (Out.empty()) Out = "--- " + Name("a/", Path) + "\n+++ " + Name("b/", Path) + "\n";
    Out += "@@ -" + Range(OldStart, OldCount) + " +" + Range(NewStart, NewCount) + " @@\n";
    for (const TLine& line : Hunk) {
        Out += line.Kind;
        Out += line.Text;
        if (line.Text.empty() || line.Text.back() != '\n')
            Out += "\n\\ No newline at end of file\n";
    }
    Hunk.clear();
    InHunk = false;
}

std::string TUnifiedDiff::Finish() {
    // A last line without a line feed is still open here.
    if (!Old.empty() || !New.empty()) CloseLine();
    EndHunk(ContextLines);
    std::string out = std::move(Out);
    Out.clear();
    return out;
}

} // namespace lintrove
