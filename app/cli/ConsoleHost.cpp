// ConsoleHost.cpp - the console host.
#include "cli/ConsoleHost.h"

#include "model/FileData.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace lintrove {
namespace {

// Passes each listed file to the output and then to the document, and shares one error stream
// between messages and a progress line redrawn in place. SetStatusText triggers the redraw while a
// run is on. Messages and the end of a run erase the line first, and ProgressShown records whether
// there is one to erase.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

int TerminalWidth(std::FILE* file) {
    winsize size{};
    // A stream that is no terminal fails the ioctl, and some terminals report zero columns; both
    // get 80.
    if (ioctl(fileno(file), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

} // namespace

TConsoleHost::TConsoleHost(TConsoleOutput& output, std::FILE* errors, bool progress)
    : Output(output), ErrorOut(errors), Progress(progress) {}

void TConsoleHost::SetRunState(int runState) {
    Running = runState == 1;
    if (!Running) EraseProgress();
}

void TConsoleHost::AddFileRow(TFileData* record) {
    if (!record) return;
    Output.WriteRow(*record);
    if (Document) Document->FileListed(*record);
}

void TConsoleHost::WriteMessageLine(const std::string& text) {
    EraseProgress();
    std::fprintf(ErrorOut, "%s\n", text.c_str());
}

void TConsoleHost::SetStatusText(const std::string& text) {
    Status = text;
    if (Running && Progress) DrawProgress();
}

void TConsoleHost::SetProgressRange(int, int maximum) {
    Counted = maximum;
}

void TConsoleHost::SetDetailsText(int panel, const std::string& text) {
    Details[panel == 0 ? 0 : 1] = text;
}

void TConsoleHost::ShowInfo(const std::string&, const std::string&, const std::string& text) {
    EraseProgress();
    // Counted for ErrorShown; lines from WriteMessageLine do not count as errors.
    ++Errors;
    std::fprintf(ErrorOut, "lintrove: %s\n", text.c_str());
}

void TConsoleHost::DrawProgress() {
    const auto now = std::chrono::steady_clock::now();
    // A call that comes too early is dropped, not delayed: the next status text after the interval
    // draws the then current counters.
    if (now < NextDraw) return;
    // Nothing to show before the walk has entered a folder.
    if (!Stats || Stats->CurrentFolder.empty()) return;
    NextDraw = now + ProgressInterval;

    char counts[96];
    // The counts themselves: the progress range may stand scaled for them.
    const auto searched = static_cast<long long>(Stats->FilesSearched);
    if (Counted > 0)
        std::snprintf(counts, sizeof counts, "%lld of %lld files, %.1f MB  ", searched,
                      static_cast<long long>(Stats->FilesCounted), Stats->BytesSearched / 1e6);
    else
        std::snprintf(counts, sizeof counts, "%lld files, %.1f MB  ", searched,
                      Stats->BytesSearched / 1e6);
    std::string line = counts;
    line += Stats->CurrentFolder;
    // One terminal row: a longer line would wrap and leave rows behind.
    const auto width = static_cast<std::size_t>(TerminalWidth(ErrorOut));
    // At 80 columns a line of 80 bytes or more is cut to 79, which keeps the last column free. The
    // test on width keeps the subtraction from reaching below zero.
    if (line.size() >= width) line.resize(width > 1 ? width - 1 : 0);
    // The carriage return starts over on the same row, and the escape sequence clears what a
    // longer earlier line left behind.
    std::fprintf(ErrorOut, "\r%s\033[K", line.c_str());
    std::fflush(ErrorOut);
    ProgressShown = true;
}

void TConsoleHost::EraseProgress() {
    // Without this test the escape sequence would also reach an error stream on which no progress
    // was ever drawn.
    if (!ProgressShown) return;
    std::fputs("\r\033[K", ErrorOut);
    std::fflush(ErrorOut);
    ProgressShown = false;
}

} // namespace lintrove
