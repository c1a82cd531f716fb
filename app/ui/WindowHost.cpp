// WindowHost.cpp - the engine's and the renderer's calls on the window.
#include "ui/WindowHost.h"

#include "output/AllMatches.h"
#include "output/HTMLWin.h"
#include "platform/archives/ZipExtract.h"
#include "ui/FileListBox.h"
#include "ui/HTMLWindow.h"
#include "ui/MainForm.h"
#include "ui/ResultsModel.h"

#include <QProgressBar>

namespace lintrove {

// Passes the calls of a search, the renderer and the view controller on to the main window. Most
// methods are a single step to Form or to one of its parts, turning std::string into QString and
// plain ints into the window's enums on the way. State such as the run state, the selection and
// the view flags stays in the window; the host itself keeps just the count of PumpMessage calls.
// Text reaches the document through FHTMLWin, while unloading and scrolling go to FHTMLWindow, so
// the two must not be mixed up.
void TWindowHost::SetRunState(int runState) {
    Form.FProgramData.RunState = static_cast<TRunState>(runState);
    // The end of a run paints what it set last.
    if (runState == RunStateIdle) Form.FlushStatus();
    // Comes after RunState is stored, so whatever this call reads of the run state is already the
    // new one.
    Form.UpdateCommandStates();
}
void TWindowHost::SetBusyCursor(bool busy) {
    Form.SetBusyCursor(busy);
}
void TWindowHost::SetViewMode(int viewMode) {
    // The cast does not check its range: viewMode must already be the number of a TViewMode value.
    // SetViewContent relies on the same.
    Form.FView->SetViewMode(static_cast<TViewMode>(viewMode));
}
void TWindowHost::SetViewContent(int viewContent) {
    Form.FView->SetViewContent(static_cast<TViewContent>(viewContent));
}
void TWindowHost::UpdateCommandStates() {
    Form.UpdateCommandStates();
}
void TWindowHost::UpdateViewButtons() {
    Form.UpdateViewButtons();
}
// Resets the records that the window's state points to. The highlight in the list is separate and
// is removed by ClearRowSelection.
void TWindowHost::ClearSelection() {
    Form.FProgramData.SelectedItem = nullptr;
    Form.FProgramData.ViewedFile = nullptr;
}
void TWindowHost::ClearResults() {
    Form.ClearResults();
}
void TWindowHost::AddFileRow(TFileData* record) {
    // The pointer itself is handed on. Rows do not own their records, so the record must stay
    // alive for as long as it is listed.
    Form.AddFileRow(record);
}
void TWindowHost::SetListPopupEnabled(bool enabled) {
    Form.FListPopupEnabled = enabled;
}
void TWindowHost::ClearView() {
    Form.FHTMLWin->ClearView();
}
void TWindowHost::BeginDocument() {
    Form.FHTMLWin->BeginDocument();
}
void TWindowHost::WriteMessageLine(const std::string& text) {
    Form.FHTMLWin->WriteMessageLine(text);
}
void TWindowHost::EndDocument() {
    Form.FHTMLWin->EndDocument();
}
void TWindowHost::SetStatusText(const std::string& text) {
    Form.SetStatusText(QString::fromStdString(text));
}
void TWindowHost::SetProgressRange(int minimum, int maximum) {
    Form.SetProgressRange(minimum, maximum);
}
void TWindowHost::SetProgressPosition(int position) {
    Form.SetProgressPosition(position);
}
void TWindowHost::SetDetailsText(int panel, const std::string& text) {
    Form.SetDetailsText(panel, QString::fromStdString(text));
}
void TWindowHost::ShowInfo(const std::string& caption, const std::string& title,
                           const std::string& text) {
    Form.Services().Message(QString::fromStdString(caption), QString::fromStdString(title),
                            QString::fromStdString(text));
}
void TWindowHost::PumpMessage() {
    // A search calls this after every line, most lines take far less time
    // than asking the clock: the window looks at the clock every few calls
    // (every call when it is told to pump at every one).
    if (Form.FPumpIntervalMs > 0 && ++PumpCalls < PumpStride) return;
    // With a stride of 8, calls 1 to 7 return above and the eighth gets here. When FPumpIntervalMs
    // is 0 the test stops before the increment and each call gets here. The count restarts before
    // events are let through, so it is already 0 while they are handled.
    PumpCalls = 0;
    Form.PumpMessage();
}
bool TWindowHost::WindowHidden() {
    return Form.FWindowHidden;
}
bool TWindowHost::ShowAllMatchesAfterSearch() {
    return Form.FProgramData.OMWAS;
}
void TWindowHost::ShowTrayNotice(const std::string& tip) {
    Form.ShowTrayNotice(QString::fromStdString(tip));
}
void TWindowHost::ShowAllMatches() {
    Form.ShowAllMatches();
}

bool TWindowHost::WholeFileView() const {
    return Form.FView->WholeFileView();
}
void TWindowHost::SetWholeFileView(bool whole) {
    Form.FView->SetWholeFileView(whole);
}
bool TWindowHost::AbortLoad() const {
    return Form.FView->AbortLoad();
}

bool TWindowHost::ExtractZipMember(const TFileData& file, std::string& path) {
    // The views' copies go to the private temporary folder and overwrite silently.
    if (!file.InZip) return false;
    // The lintrove:: prefix is needed: inside this class the bare name finds the method itself,
    // which takes other arguments, and the call would not compile.
    return lintrove::ExtractZipMember(file.ZipName, file.FileName, std::string(), {}, path);
}

int TWindowHost::MatchWindow() const {
    return Form.FProgramData.MatchWindow;
}
std::string TWindowHost::ProgramFolder() const {
    return Form.FProgramData.ProgramFolder;
}

int TWindowHost::RowCount() const {
    return Form.FFileListBox->Model()->Count();
}
TFileData* TWindowHost::RowRecord(int row) const {
    // Null when row lies outside the list, so the result has to be tested before use.
    return Form.FFileListBox->Model()->Record(row);
}
int TWindowHost::RowOf(const TFileData* file) const {
    return Form.FFileListBox->Model()->RowOf(file);
}
void TWindowHost::SelectRow(int row) {
    Form.FFileListBox->SelectRow(row);
}
void TWindowHost::ClearRowSelection() {
    Form.FFileListBox->ClearSelection();
}
void TWindowHost::FindSelectedFile() {
    Form.FindSelectedFile();
}
void TWindowHost::FocusList() {
    Form.FocusList();
}
std::string TWindowHost::DetailsText(int panel) const {
    return Form.DetailsText(panel).toStdString();
}
bool TWindowHost::AskYesNo(const std::string& title, const std::string& text) {
    return Form.Services().AskYesNo(QString::fromStdString(title), QString::fromStdString(text));
}
void TWindowHost::RenderFile(TFileData& file, int kind) {
    // The document is begun and titled before the lines so that the title stands above them.
    // EndDocument is not called here.
    Form.FHTMLWin->BeginDocument();
    Form.FHTMLWin->WriteTitle(ResultsDocumentTitle, std::string());
    Form.FHTMLWin->RenderFileLines(file, kind, false);
}
void TWindowHost::RenderAllMatches(const std::vector<const TFileData*>& files,
                                   const std::string& subtitle) {
    // The progress callback goes straight to the bar. QProgressBar ignores a value outside its
    // range, so the range has to be set before this runs. The lambda captures this and is valid
    // only while the host lives.
    WriteAllMatches(*Form.FHTMLWin, files, subtitle,
                    [this](int i) { Form.FProgressBar->setValue(i); });
}
bool TWindowHost::IsTooLarge() const {
    return Form.FHTMLWin->IsTooLarge();
}
void TWindowHost::OpenDocumentInBrowser() {
    Form.OpenDocumentInBrowser();
}
void TWindowHost::UnloadView() {
    Form.FHTMLWindow->Unload();
}
void TWindowHost::PositionTo(const std::string& anchor) {
    Form.FHTMLWindow->PositionTo(QString::fromStdString(anchor));
}
void TWindowHost::ShowWholeLines() {
    // Sets a flag and draws nothing: text already written stays as it is until the document is
    // written again.
    Form.FHTMLWin->ShowMatchesOnly = false;
}

} // namespace lintrove
