// SearchRun.cpp - RunSearch.
#include "engine/SearchRun.h"

#include "engine/SearchStatus.h"
#include "model/ProgramData.h"

#include <exception>

namespace lintrove {

TSearchRun::TSearchRun(TSearchEngine& engine) : Engine(engine) {}

// The passes run inside a try block and the window is restored after it, so a failure in them
// still reaches the idle state, the summary and EndDocument before it is rethrown.
void TSearchRun::RunSearch() {
    // A plain flag, so it turns away a nested call made while a pass is running; it does not
    // arbitrate between threads.
    if (IsRunning) return;
    IsRunning = true;
    TSearchHost& host = Engine.Host();
    TSearchData& data = Engine.Data();
    TSearchStats& stats = Engine.Stats();

    host.SetRunState(RunStateSearching);
    host.SetBusyCursor(true);

    host.SetViewMode(ViewModeNone);
    host.UpdateCommandStates();
    host.UpdateViewButtons();
    host.ClearResults();
    host.ClearView();
    host.BeginDocument();

    stats.Reset();

    // Kept for the whole run, because panel 0 is written again at the end with the summary
    // appended to this same text.
    const std::string description = DescriptionText(data);
    host.SetDetailsText(0, description);
    host.SetDetailsText(1, std::string());
    host.SetListPopupEnabled(false);

    std::exception_ptr failure;
    try {
        if (data.SearchFilesInList || !data.CountFilesFirst) {
            Engine.Search();
        } else {
            host.SetStatusText(CountingText);
            // A stopped counting pass runs no search.
            if (Engine.CountFiles()) {
                // The count passed as both value and total gives the bar's maximum, scaled by the
                // same factor as the positions ShowSearchStatus sets later.
                host.SetProgressRange(0, ProgressUnits(stats.FilesCounted, stats.FilesCounted));
                host.SetProgressPosition(0);
                Engine.Search();
            }
        }
    } catch (...) {
        failure = std::current_exception();
        // Makes ShowSearchStatus pick the stopped text, even if the pass had already set
        // Completed.
        stats.Completed = false;
    }

    host.SetRunState(RunStateIdle);
    if (host.WindowHidden()) host.ShowTrayNotice(TrayCompleteTip);
    host.ClearSelection();
    ShowSearchStatus(host, stats, false, data.CountFilesFirst);
    // Must come after ShowSearchStatus, whose status text it replaces.
    if (Engine.RecordLimitReached) host.SetStatusText(RecordLimitStoppedText);
    host.SetDetailsText(0, description + SummaryText(stats));
    host.SetDetailsText(
        1, RateText(stats, DecimalSeparator ? DecimalSeparator : LocaleDecimalSeparator()));

    host.SetListPopupEnabled(true);
    host.SetViewContent(ViewContentNothing);
    host.SetViewMode(ViewModeNone);
    host.UpdateCommandStates();
    host.SetBusyCursor(false);
    host.EndDocument();
    // Cleared before the rethrow, so a failed pass does not block the next run.
    IsRunning = false;
    if (failure) std::rethrow_exception(failure);
    if (host.ShowAllMatchesAfterSearch()) host.ShowAllMatches();
}

} // namespace lintrove
