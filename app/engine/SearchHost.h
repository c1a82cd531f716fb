// SearchHost.h - TSearchHost, what a search asks of the window it runs in.
//
// The engine and the run driver never touch a widget: every effect a run has
// on the window goes through this interface, in the order the run makes it.
// The window implements it over its controls; the console twin over its
// output; tests with a recording host. All calls come from the thread that
// runs the search.
#pragma once

#include <string>

namespace lintrove {

class TFileData;
class TRecordSink;

class TSearchHost {
public:
    virtual ~TSearchHost() = default;

    // RunState of the window's program data (1 searching, 0 idle); the
    // window follows every change with UpdateCommandStates.
    virtual void SetRunState(int runState) = 0;
    // The application-starting (busy) cursor on, or the default cursor back.
    virtual void SetBusyCursor(bool busy) = 0;
    // ViewMode and ViewContent of the window (the run sets both to 0).
    virtual void SetViewMode(int viewMode) = 0;
    virtual void SetViewContent(int viewContent) = 0;
    virtual void UpdateCommandStates() = 0;
    virtual void UpdateViewButtons() = 0;
    // SelectedItem and ViewedFile of the program data to none.
    virtual void ClearSelection() = 0;

    // The results list: remove every row and both image lists; append a row
    // for a record the result list now owns (the record stays valid while it
    // is listed). The engine makes records without type text or icon; the
    // window takes them from its shell when it adds the row
    // (TFileData::SetShellInfo).
    virtual void ClearResults() = 0;
    virtual void AddFileRow(TFileData* record) = 0;
    // The automatic pop-up of the results list's context menu.
    virtual void SetListPopupEnabled(bool enabled) = 0;

    // The results document: an empty view, a new document, one log line
    // (the host escapes it), the document closed and shown.
    virtual void ClearView() = 0;
    virtual void BeginDocument() = 0;
    virtual void WriteMessageLine(const std::string& text) = 0;
    virtual void EndDocument() = 0;

    // The bottom status line (repainted at once), the progress bar, the two
    // panels of the details bar (0 the description and summary, 1 the rate).
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetProgressRange(int minimum, int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void SetDetailsText(int panel, const std::string& text) = 0;

    // The modal message dialog: caption, bold title line, text.
    virtual void ShowInfo(const std::string& caption, const std::string& title,
                          const std::string& text) = 0;

    // Lets the window handle pending events (Stop among them). Called after
    // every directory entry, file and line; the host may throttle it.
    virtual void PumpMessage() = 0;
    // False for a host without events to handle (its stop arrives straight
    // in the engine's flag): PumpMessage is then not called for every line.
    virtual bool PumpsEvents() const { return true; }
    // False for a host that needs only how many matches a file has, never
    // the matches (the console's counts and lists): records are then
    // counted, not kept.
    virtual bool NeedsRecords() const { return true; }
    // False for a host that takes each listed file's row as it comes and
    // never reads the results list afterwards: the file's record is let go
    // after its row instead of joining the list.
    virtual bool KeepsResults() const { return true; }
    // A host that takes every line of a listed file with its records as
    // they are found (RecordSink.h) gives its sink here; null: none. With a
    // sink and without KeepsResults the records are not kept beyond what
    // delivering them in order needs.
    virtual TRecordSink* RecordSink() { return nullptr; }

    // Window state read at the end of a run: whether the window is hidden
    // (then the tray notice is shown) and whether the all-matches view
    // follows a search (OMWAS).
    virtual bool WindowHidden() = 0;
    virtual bool ShowAllMatchesAfterSearch() = 0;
    // The tray icon on, with tip as its tool tip.
    virtual void ShowTrayNotice(const std::string& tip) = 0;
    // The all-matches view of the listed files.
    virtual void ShowAllMatches() = 0;
};

// A host with nothing to show: every call does nothing and every question
// answers no. Hosts without a window (the console, probes, fuzzers) derive
// from it and override what they act on.
class TQuietSearchHost : public TSearchHost {
public:
    void SetRunState(int) override {}
    void SetBusyCursor(bool) override {}
    void SetViewMode(int) override {}
    void SetViewContent(int) override {}
    void UpdateCommandStates() override {}
    void UpdateViewButtons() override {}
    void ClearSelection() override {}
    void ClearResults() override {}
    void AddFileRow(TFileData*) override {}
    void SetListPopupEnabled(bool) override {}
    void ClearView() override {}
    void BeginDocument() override {}
    void WriteMessageLine(const std::string&) override {}
    void EndDocument() override {}
    void SetStatusText(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPosition(int) override {}
    void SetDetailsText(int, const std::string&) override {}
    void ShowInfo(const std::string&, const std::string&, const std::string&) override {}
    void PumpMessage() override {}
    bool WindowHidden() override { return false; }
    bool ShowAllMatchesAfterSearch() override { return false; }
    void ShowTrayNotice(const std::string&) override {}
    void ShowAllMatches() override {}
};

} // namespace lintrove
