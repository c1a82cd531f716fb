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

void TWindowHost::SetRunState(int runState) {
    Form.ProgramData.RunState = static_cast<TRunState>(runState);
    // The end of a run paints what it set last.
    if (runState == RunStateIdle) Form.FlushStatus();
    Form.UpdateCommandStates();
}
void TWindowHost::SetBusyCursor(bool busy) {
    Form.SetBusyCursor(busy);
}
void TWindowHost::SetViewMode(int viewMode) {
    Form.View->SetViewMode(static_cast<TViewMode>(viewMode));
}
void TWindowHost::SetViewContent(int viewContent) {
    Form.View->SetViewContent(static_cast<TViewContent>(viewContent));
}
void TWindowHost::UpdateCommandStates() {
    Form.UpdateCommandStates();
}
void TWindowHost::UpdateViewButtons() {
    Form.UpdateViewButtons();
}
void TWindowHost::ClearSelection() {
    Form.ProgramData.SelectedItem = nullptr;
    Form.ProgramData.ViewedFile = nullptr;
}
void TWindowHost::ClearResults() {
    Form.ClearResults();
}
void TWindowHost::AddFileRow(TFileData* record) {
    Form.AddFileRow(record);
}
void TWindowHost::SetListPopupEnabled(bool enabled) {
    Form.ListPopupEnabled = enabled;
}
void TWindowHost::ClearView() {
    Form.HTMLWin->ClearView();
}
void TWindowHost::BeginDocument() {
    Form.HTMLWin->BeginDocument();
}
void TWindowHost::WriteMessageLine(const std::string& text) {
    Form.HTMLWin->WriteMessageLine(text);
}
void TWindowHost::EndDocument() {
    Form.HTMLWin->EndDocument();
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
    if (Form.PumpIntervalMs > 0 && ++PumpCalls < PumpStride) return;
    PumpCalls = 0;
    Form.PumpMessage();
}
bool TWindowHost::WindowHidden() {
    return Form.WindowHidden;
}
bool TWindowHost::ShowAllMatchesAfterSearch() {
    return Form.ProgramData.OMWAS;
}
void TWindowHost::ShowTrayNotice(const std::string& tip) {
    Form.ShowTrayNotice(QString::fromStdString(tip));
}
void TWindowHost::ShowAllMatches() {
    Form.ShowAllMatches();
}

bool TWindowHost::WholeFileView() const {
    return Form.View->WholeFileView();
}
void TWindowHost::SetWholeFileView(bool whole) {
    Form.View->SetWholeFileView(whole);
}
bool TWindowHost::AbortLoad() const {
    return Form.View->AbortLoad();
}

bool TWindowHost::ExtractZipMember(const TFileData& file, std::string& path) {
    // The views' copies go to the private temporary folder and overwrite silently.
    if (!file.InZip) return false;
    return lintrove::ExtractZipMember(file.ZipName, file.FileName, std::string(), {}, path);
}

int TWindowHost::MatchWindow() const {
    return Form.ProgramData.MatchWindow;
}
std::string TWindowHost::ProgramFolder() const {
    return Form.ProgramData.ProgramFolder;
}

int TWindowHost::RowCount() const {
    return Form.FileListBox->Model()->Count();
}
TFileData* TWindowHost::RowRecord(int row) const {
    return Form.FileListBox->Model()->Record(row);
}
int TWindowHost::RowOf(const TFileData* file) const {
    return Form.FileListBox->Model()->RowOf(file);
}
void TWindowHost::SelectRow(int row) {
    Form.FileListBox->SelectRow(row);
}
void TWindowHost::ClearRowSelection() {
    Form.FileListBox->ClearSelection();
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
    Form.HTMLWin->BeginDocument();
    Form.HTMLWin->WriteTitle(ResultsDocumentTitle, std::string());
    Form.HTMLWin->RenderFileLines(file, kind, false);
}
void TWindowHost::RenderAllMatches(const std::vector<const TFileData*>& files,
                                   const std::string& subtitle) {
    WriteAllMatches(*Form.HTMLWin, files, subtitle,
                    [this](int i) { Form.ProgressBar->setValue(i); });
}
bool TWindowHost::IsTooLarge() const {
    return Form.HTMLWin->IsTooLarge();
}
void TWindowHost::OpenDocumentInBrowser() {
    Form.OpenDocumentInBrowser();
}
void TWindowHost::UnloadView() {
    Form.HTMLWindow->Unload();
}
void TWindowHost::PositionTo(const std::string& anchor) {
    Form.HTMLWindow->PositionTo(QString::fromStdString(anchor));
}
void TWindowHost::ShowWholeLines() {
    Form.HTMLWin->ShowMatchesOnly = false;
}

} // namespace lintrove
