// WindowReplaceHost.h - TWindowReplaceHost, the main window as the host of a
// replace run: the report goes into the results document, the texts into the
// status line and the details bar, the question into the window's
// confirmation (its ConfirmReplace service). A preview shows each changed
// line twice in the file's section, as it is ("- ") and as the replace would
// leave it ("+ "), the replaced text and the replacements marked as matches
// are. A run that would take the undo journal past its limit asks whether
// to go on without undo.
#pragma once

#include "engine/ReplaceEngine.h"

namespace lintrove {

class TMainForm;

class TWindowReplaceHost : public TReplaceHost {
public:
    explicit TWindowReplaceHost(TMainForm& form) : Form(form) {}

    void BeginDocument() override;
    void WriteFileHeader(const TFileData& file) override;
    void WriteMessageLine(const std::string& text) override;
    void WriteFileFooter(const std::string& message) override;
    void EndDocument() override;
    void SetStatusText(const std::string& text) override;
    void SetDetailsText(int panel, const std::string& text) override;
    void SetViewContent(int viewContent) override;
    void UpdateCommandStates() override;
    TConfirmAnswer ConfirmReplace(const std::string& fullPath, int64_t lineNumber,
                                  const std::string& line, const std::string& candidate) override;
    void PreviewPiece(const TPreviewPiece& piece) override;
    bool ReplaceWithoutUndo(int64_t needed, int64_t limit) override;

private:
    TMainForm& Form;
    std::string CurrentPath; // of the file whose section is open
};

} // namespace lintrove
