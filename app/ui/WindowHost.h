// WindowHost.h - TWindowHost, the main window as the host of a search, of
// the renderer and of the view controller: every call is carried out on the
// window's controls and state.
#pragma once

#include "engine/SearchHost.h"
#include "output/ViewController.h"
#include "output/ViewHost.h"

namespace lintrove {

// Lets one object stand in for the main window towards three callers: the search, the renderer and
// the view controller. Each interface has its own group of overrides below, and all of them act on
// the same form, so a change made through one is seen through the others. The form is only
// declared here because the class holds no more than a reference to it.
class TMainForm;

class TWindowHost : public TSearchHost, public TViewHost, public TViewControllerHost {
public:
    explicit TWindowHost(TMainForm& form) : Form(form) {}

    // TSearchHost
    void SetRunState(int runState) override;
    void SetBusyCursor(bool busy) override;
    void SetViewMode(int viewMode) override;
    void SetViewContent(int viewContent) override;
    void UpdateCommandStates() override;
    void UpdateViewButtons() override;
    void ClearSelection() override;
    void ClearResults() override;
    void AddFileRow(TFileData* record) override;
    void SetListPopupEnabled(bool enabled) override;
    void ClearView() override;
    void BeginDocument() override;
    void WriteMessageLine(const std::string& text) override;
    void EndDocument() override;
    void SetStatusText(const std::string& text) override;
    void SetProgressRange(int minimum, int maximum) override;
    void SetProgressPosition(int position) override;
    void SetDetailsText(int panel, const std::string& text) override;
    void ShowInfo(const std::string& caption, const std::string& title,
                  const std::string& text) override;
    // Cheap enough to call after each line, as most calls may only count. A caller cannot rely on
    // a single call to let events through.
    void PumpMessage() override;
    bool WindowHidden() override;
    bool ShowAllMatchesAfterSearch() override;
    void ShowTrayNotice(const std::string& tip) override;
    void ShowAllMatches() override;

    // TViewHost
    bool WholeFileView() const override;
    void SetWholeFileView(bool whole) override;
    bool AbortLoad() const override;
    // Returns false and leaves path untouched when the record is not a zip member.
    bool ExtractZipMember(const TFileData& file, std::string& path) override;
    int MatchWindow() const override;
    std::string ProgramFolder() const override;

    // TViewControllerHost
    int RowCount() const override;
    TFileData* RowRecord(int row) const override;
    int RowOf(const TFileData* file) const override;
    void SelectRow(int row) override;
    void ClearRowSelection() override;
    void FindSelectedFile() override;
    void FocusList() override;
    std::string DetailsText(int panel) const override;
    bool AskYesNo(const std::string& title, const std::string& text) override;
    void RenderFile(TFileData& file, int kind) override;
    void RenderAllMatches(const std::vector<const TFileData*>& files,
                          const std::string& subtitle) override;
    bool IsTooLarge() const override;
    void OpenDocumentInBrowser() override;
    void UnloadView() override;
    void PositionTo(const std::string& anchor) override;
    void ShowWholeLines() override;

private:
    // Not owned, and it must outlive the host. The constructor only binds the reference and calls
    // nothing on the form.
    TMainForm& Form;
    // Calls of PumpMessage since the window last looked at its clock.
    static constexpr int PumpStride = 8;
    // Between calls this stays from 0 to PumpStride - 1, since reaching the stride sets it back to
    // 0.
    int PumpCalls = 0;
};

} // namespace lintrove
