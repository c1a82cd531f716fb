// ConsoleHost.h - TConsoleHost, the search host of the console twin.
//
// Rows go to the output as the search lists them; log lines and messages
// go to standard error; the details-bar texts and the last status line are
// kept for the summary. The window's state calls (cursor, command states,
// view, tray) have nothing to act on here. The progress line is drawn only
// when standard error is a terminal, at most every 100 ms, and erased when
// the run ends, so a terminal never keeps a half line and a redirected
// standard error gets none of it.
#pragma once

#include "cli/ConsoleDocument.h"
#include "cli/ConsoleOutput.h"
#include "engine/SearchHost.h"
#include "model/SearchStats.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace lintrove {

class TConsoleHost : public TQuietSearchHost {
public:
    // errors is usually stderr; progress: draw the progress line on it.
    TConsoleHost(TConsoleOutput& output, std::FILE* errors, bool progress);

    // The counters the progress line shows.
    void AttachStats(const TSearchStats* stats) { Stats = stats; }
    // Whether the listed files and their records are still needed once a
    // row is written (by the document or the replace run that follow the
    // search). When not, each file is let go after its row, and its records
    // are not kept: a row that needs only their number counts them, and the
    // lines of --lines are written as they are found. An inverted search
    // makes a record of nearly every line, which would otherwise all be
    // held.
    void KeepRecords(bool keep) { Keep = keep; }

    // The document of --html, written as the search finds: it takes the
    // files' lines and hears of every listed file.
    void SetDocument(TConsoleDocument* document) { Document = document; }

    // A message was shown (a folder that could not be searched ...).
    bool ErrorShown() const { return Errors > 0; }
    const std::string& DetailsText(int panel) const { return Details[panel == 0 ? 0 : 1]; }
    const std::string& StatusText() const { return Status; }

    void SetRunState(int runState) override;
    void AddFileRow(TFileData* record) override;
    void WriteMessageLine(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetDetailsText(int panel, const std::string& text) override;

    void ShowInfo(const std::string& caption, const std::string& title,
                  const std::string& text) override;

    // Stop comes from a signal straight into the engine's flag; there are
    // no events to handle.
    bool PumpsEvents() const override { return false; }
    bool NeedsRecords() const override {
        return Keep || Output.NeedsRecords() || Document != nullptr;
    }
    bool KeepsResults() const override { return Keep; }
    TRecordSink* RecordSink() override {
        if (Document) return Document;
        return Output.LineSink();
    }

private:
    void DrawProgress();
    void EraseProgress();

    TConsoleOutput& Output;
    TConsoleDocument* Document = nullptr;
    std::FILE* ErrorOut;
    bool Progress;
    const TSearchStats* Stats = nullptr;
    int Errors = 0;
    int Counted = 0; // the progress range: above 0 when a counting pass found files
    bool Running = false;
    bool ProgressShown = false;
    bool Keep = true;
    std::chrono::steady_clock::time_point NextDraw{};
    std::string Details[2];
    std::string Status;
};

} // namespace lintrove
