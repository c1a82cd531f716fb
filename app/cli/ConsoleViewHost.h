// ConsoleViewHost.h - TConsoleViewHost, what the results document writer
// needs of the console twin: the match window, the program's folder (for the
// style sheet) and copies of archive members, whose search copies are gone
// once the search is over. Nothing is shown and nothing waits.
#pragma once

#include "output/ViewHost.h"

#include <atomic>

namespace lintrove {

class TConsoleViewHost : public TViewHost {
public:
    // matchWindow: lines around each match; stop: set by an interrupt.
    TConsoleViewHost(int matchWindow, const std::atomic<bool>& stop);

    bool WholeFileView() const override { return false; }
    void SetWholeFileView(bool) override {}
    bool AbortLoad() const override { return Stop.load(); }
    void SetProgressPosition(int) override {}
    void SetBusyCursor(bool) override {}
    void PumpMessage() override {}
    bool ExtractZipMember(const TFileData& file, std::string& path) override;
    int MatchWindow() const override { return Window; }
    std::string ProgramFolder() const override;

private:
    int Window;
    const std::atomic<bool>& Stop;
};

} // namespace lintrove
