// AllMatches.cpp - WriteAllMatches and TAllMatchesBody.
#include "output/AllMatches.h"

#include <string>

namespace lintrove {

// Produces the sections of the matching files in two ways. WriteAllMatches renders each file again
// from its kept records, while TAllMatchesBody writes a section as a file's lines arrive. The
// latter expects Begin, then for each file BeginFile, FileLine in line order, EndFile and, if
// listed, FileListed, and End last. Current and Started carry the pending section between these
// calls; unless FileListed confirms it, it is cut off at Mark.
bool WriteAllMatches(THTMLWin& win, const std::vector<const TFileData*>& files,
                     const std::string& subtitle, const std::function<void(int index)>& progress) {
    win.BeginDocument();
    win.WriteTitle(ResultsDocumentTitle, subtitle);
    bool completed = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]) continue;
        if (!win.RenderFileLines(*files[i], ViewMatches, true)) {
            completed = false;
            break;
        }
        if (progress) progress(static_cast<int>(i));
    }
    win.EndDocument();
    return completed;
}

// Before is sized from the member Window, so Window must stay declared ahead of it.
TAllMatchesBody::TAllMatchesBody(THTMLWin& win, int window)
    : Win(win), Window(window > 0 ? window : 0), Before(static_cast<std::size_t>(Window)) {}

bool TAllMatchesBody::Begin() {
    Current = nullptr;
    Started = false;
    return Win.BeginBody();
}

void TAllMatchesBody::DropUnlisted() {
    if (Current && Started) Win.RollBackBody(Mark);
    Current = nullptr;
    Started = false;
}

void TAllMatchesBody::BeginFile(const TFileData& file) {
    DropUnlisted();
    Current = &file;
    LastMatch = 0;
    GapSeen = false;
    Before.Clear();
}

bool TAllMatchesBody::FileLine(const TFileData& file, std::string_view line, int64_t lineNumber,
                               std::span<const TMatch> records) {
    if (!records.empty()) {
        if (!Started) {
            // Taken ahead of the header, so that a rollback removes the header too.
            Mark = Win.BodyMark();
            Win.WriteFileHeader(file);
            Started = true;
        } else if (GapSeen && lineNumber - LastMatch > 2 * Window + 1) {
            // The windows of the two matches neither touch nor overlap.
            Win.WriteSeparator();
        }
        Before.Take([&](int64_t number, std::string_view text) {
            Win.WriteFileLine(text, number, file.FullPath, {});
        });
        Win.WriteFileLine(line, lineNumber, file.FullPath, records);
        LastMatch = lineNumber;
        GapSeen = false;
        return Window > 0;
    }
    if (Started && lineNumber <= LastMatch + Window) {
        Win.WriteFileLine(line, lineNumber, file.FullPath, {});
        return true;
    }
    if (Started && lineNumber == LastMatch + Window + 1) GapSeen = Window > 0;
    Before.Push(line, lineNumber);
    return false;
}

void TAllMatchesBody::EndFile(const TFileData& file) {
    // Current and Started stay set here, because FileListed uses them to recognise the finished
    // section.
    if (&file != Current || !Started) return;
    // The line after the last window was read: the window is closed off.
    if (GapSeen) Win.WriteSeparator();
    Win.WriteFileFooter(std::string());
}

void TAllMatchesBody::FileListed(const TFileData& file) {
    if (&file == Current && Started) {
        Current = nullptr;
        Started = false;
        return;
    }
    DropUnlisted();
    if (file.Matches.begin() != file.Matches.end()) Win.RenderFileLines(file, ViewMatches, true);
}

void TAllMatchesBody::End() {
    // Must come before EndBody, since a closed body can no longer be rolled back.
    DropUnlisted();
    Win.EndBody();
}

} // namespace lintrove
