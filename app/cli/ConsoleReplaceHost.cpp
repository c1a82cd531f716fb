// ConsoleReplaceHost.cpp - the console's replace report.
#include "ConsoleReplaceHost.h"

#include "ConsoleOutput.h"

#include <charconv>
#include <string_view>

namespace lintrove {
namespace {

// The count of a "N changes made" line; false for any other line.
bool CountLine(const std::string& text, long long& count) {
    const std::string_view suffix = ChangesMadeText;
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size() - suffix.size();
    const auto result = std::from_chars(first, last, count);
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
    if (std::fflush(Out) != 0 || std::ferror(Out)) OutputFailed = true;
}

void TConsoleReplaceHost::WriteFileHeader(const TFileData& file) {
    SectionCounted = false;
    PutLine(ShownPath(file));
}

void TConsoleReplaceHost::WriteMessageLine(const std::string& text) {
    long long count = 0;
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

TConfirmAnswer TConsoleReplaceHost::ConfirmReplace(const std::string&, int32_t, const std::string&,
                                                   const std::string&) {
    // Stopping cancels the file in work: it keeps its original contents
    // rather than being left with some of its changes.
    if (Stop.load() || OutputFailed) {
        StoppedRun = true;
        return TConfirmAnswer::CancelAll;
    }
    return TConfirmAnswer::Yes;
}

} // namespace lintrove
