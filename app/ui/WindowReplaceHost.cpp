// WindowReplaceHost.cpp - a replace run's calls on the window.
#include "WindowReplaceHost.h"

#include "HTMLWin.h"
#include "MainForm.h"

namespace lintrove {

void TWindowReplaceHost::BeginDocument() {
    Form.HTMLWin->BeginDocument();
}
void TWindowReplaceHost::WriteFileHeader(const TFileData& file) {
    Form.HTMLWin->WriteFileHeader(file);
}
void TWindowReplaceHost::WriteMessageLine(const std::string& text) {
    Form.HTMLWin->WriteMessageLine(text);
}
void TWindowReplaceHost::WriteFileFooter(const std::string& message) {
    Form.HTMLWin->WriteFileFooter(message);
}
void TWindowReplaceHost::EndDocument() {
    Form.HTMLWin->EndDocument();
}
void TWindowReplaceHost::SetStatusText(const std::string& text) {
    Form.SetStatusText(QString::fromStdString(text));
}
void TWindowReplaceHost::SetDetailsText(int panel, const std::string& text) {
    Form.SetDetailsText(panel, QString::fromStdString(text));
}
void TWindowReplaceHost::SetViewContent(int viewContent) {
    Form.ViewContent = viewContent;
}
void TWindowReplaceHost::UpdateCommandStates() {
    Form.UpdateCommandStates();
}
TConfirmAnswer TWindowReplaceHost::ConfirmReplace(const std::string& fullPath, int32_t lineNumber,
                                                  const std::string& line,
                                                  const std::string& candidate) {
    return Form.ConfirmReplace(fullPath, lineNumber, line, candidate);
}

} // namespace lintrove
