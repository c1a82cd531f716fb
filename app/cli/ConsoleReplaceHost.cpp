// ConsoleReplaceHost.cpp - the console's replace report.
#include "cli/ConsoleReplaceHost.h"

#include "cli/ConsoleOutput.h"

#include <charconv>
#include <string_view>

namespace lintrove {
namespace {

// The count of a "N changes made" line; false for any other line.
bool CountLine(const std::string& text, long long& count,
               std::string_view suffix = ChangesMadeText) {
    // The text must be longer than the suffix: at least one character is left for the number, and
    // the subtraction cannot wrap below zero.
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size() - suffix.size();
    const auto result = std::from_chars(first, last, count);
    // The number must fill everything before the suffix: for "12x" parsing stops at the x and the
    // line is refused, though count already holds 12. Callers may use count only when this returns
    // true. A number too large for long long fails through ec.
    return result.ec == std::errc() && result.ptr == last && count >= 0;
}

} // namespace

TConsoleReplaceHost::TConsoleReplaceHost(std::FILE* out, const std::atomic<bool>& stop)
    : Out(out), Stop(stop) {}

void TConsoleReplaceHost::PutLine(const std::string& text) {
    // The lines hold paths; the program's own texts have no control bytes.
    const std::string shown = EscapeNames ? EscapedName(text) : text;
    std::fwrite(shown.data(), 1, shown.size(), Out);
    std::fputc('\n', Out);
}

void TConsoleReplaceHost::CheckOutput() {
    // The stream's error flag stays set, so this also catches an earlier fwrite or fputc whose
    // result PutLine ignored. OutputFailed is never cleared; ConfirmReplace reads it and cancels
    // at the next replacement.
    if (std::fflush(Out) != 0 || std::ferror(Out)) OutputFailed = true;
}

void TConsoleReplaceHost::WriteFileHeader(const TFileData& file) {
    SectionCounted = false;
    PutLine(ShownPath(file));
}

void TConsoleReplaceHost::WriteMessageLine(const std::string& text) {
    long long count = 0;
    // Only the first count line of a section is added to the tally; a later one is still printed.
    // A count of 0 also marks the section as counted, so the footer does not add the file to
    // NotChanged.
    if (!SectionCounted && CountLine(text, count)) {
        SectionCounted = true;
        ChangeCount += count;
    }
    PutLine(text);
}

void TConsoleReplaceHost::WriteFileFooter(const std::string& message) {
    if (!SectionCounted) ++NotChanged;
    if (!message.empty()) PutLine(message);
    PutLine(std::string());
    CheckOutput();
}

void TConsoleReplaceHost::EndDocument() {
    CheckOutput();
}

TConfirmAnswer TConsoleReplaceHost::ConfirmReplace(const std::string&, int64_t, const std::string&,
                                                   const std::string&) {
    // Stopping cancels the file in work: it keeps its original contents
    // rather than being left with some of its changes.
    if (Stop.load() || OutputFailed) {
        StoppedRun = true;
        return TConfirmAnswer::CancelAll;
    }
    return TConfirmAnswer::Yes;
}

// --- TConsolePreviewHost ------------------------------------------------------

TConsolePreviewHost::TConsolePreviewHost(std::FILE* out, std::FILE* err, std::string currentFolder)
    : Out(out), Err(err), Current(std::move(currentFolder)) {
    // The closing slash makes the prefix test stop at a folder boundary: with "/src/", "/src/a.c"
    // becomes "a.c" while "/src2/a.c" keeps its full path.
    if (!Current.empty() && Current.back() != '/') Current += '/';
}

void TConsolePreviewHost::WriteFileHeader(const TFileData& file) {
    Shown = ShownPath(file);
    std::string name = Shown;
    if (!Current.empty() && name.starts_with(Current) && name.size() > Current.size())
        name.erase(0, Current.size());
    Diff = std::make_unique<TUnifiedDiff>(name);
    Messages.clear();
    Counted = false;
}

void TConsolePreviewHost::PreviewPiece(const TPreviewPiece& piece) {
    if (Diff) Diff->Add(piece.Before, piece.After);
}

void TConsolePreviewHost::WriteMessageLine(const std::string& text) {
    long long count = 0;
    // The count line is kept out of Messages, because the footer sends those to Err as reasons.
    if (!Counted && CountLine(text, count, PreviewCountText)) {
        Counted = true;
        ChangeCount += count;
        return;
    }
    Messages.push_back(text);
}

void TConsolePreviewHost::WriteFileFooter(const std::string&) {
    // Without a count line the file was refused, and the pieces gathered so far are dropped with
    // Diff below.
    if (Counted && Diff) {
        const std::string diff = Diff->Finish();
        std::fwrite(diff.data(), 1, diff.size(), Out);
        if (std::fflush(Out) != 0 || std::ferror(Out)) OutputFailed = true;
    }
    if (!Counted) ++Refused;
    for (const std::string& line : Messages)
        std::fprintf(Err, "lintrove: %s: %s\n", Shown.c_str(), line.c_str());
    Messages.clear();
    Diff.reset();
}

// --- TConsoleUndoHost ----------------------------------------------------------

void TConsoleUndoHost::WriteFileHeader(const TFileData& file) {
    std::fprintf(Out, "%s\n", file.FullPath.c_str());
}

void TConsoleUndoHost::WriteMessageLine(const std::string& text) {
    std::fprintf(Out, "%s\n", text.c_str());
}

void TConsoleUndoHost::WriteFileFooter(const std::string& message) {
    if (!message.empty()) std::fprintf(Out, "%s\n", message.c_str());
    std::fputc('\n', Out);
    // A failure is only remembered here; Run asks WriteFailed after UndoLastReplace has returned.
    if (std::fflush(Out) != 0 || std::ferror(Out)) OutputFailed = true;
}

void TConsoleUndoHost::EndDocument() {
    if (std::fflush(Out) != 0 || std::ferror(Out)) OutputFailed = true;
}

} // namespace lintrove
