// ReplaceDiff.h - TUnifiedDiff, a replace preview of one file as a unified
// diff that patch applies.
//
// The preview hands over a file as consecutive pieces, each the bytes as
// they are and as the replace would leave them. The diff is made of the
// file's own lines: a line is everything up to and including a line feed,
// or the bytes after the last one; a CR, a NUL or a Ctrl-Z is a byte of its
// line like any other, so applying the diff gives back exactly the bytes
// the replace writes. Hunks carry three lines of context and the line
// numbers of the file; a last line without a line feed is followed by
// "\ No newline at end of file". A name with a blank, a quote, a backslash
// or a control character is written quoted, with C escapes, so no name can
// end its line early or pose as another line of the diff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lintrove {

class TUnifiedDiff {
public:
    // path: the name the diff gives the file (after "a/" and "b/").
    explicit TUnifiedDiff(std::string path);

    // The next piece of the file: before as it is, after as it would be.
    void Add(std::string_view before, std::string_view after);
    // The file's diff: its two name lines and its hunks; empty when no
    // line changes.
    std::string Finish();

    // "a/" + path, quoted when it has to be.
    static std::string Name(const std::string& prefix, const std::string& path);

    static constexpr int ContextLines = 3;

private:
    struct TLine {
        char Kind; // ' ', '-' or '+'
        std::string Text;
    };
    void CloseLine();
    void Unchanged(std::string text);
    void Changed(const std::string& before, const std::string& after);
    void EndHunk(std::size_t trailing);

    std::string Path;
    std::string Old, New;              // the line in work
    std::vector<std::string> Before;   // unchanged lines that may lead a hunk
    std::vector<std::string> Trailing; // unchanged lines after the hunk's last change
    std::vector<TLine> Hunk;
    bool InHunk = false;
    int64_t OldLine = 0, NewLine = 0; // lines passed so far
    int64_t OldStart = 0, NewStart = 0, OldCount = 0, NewCount = 0;
    std::string Out;
};

} // namespace lintrove
