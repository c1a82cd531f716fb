// ReplaceDlg.h - TReplaceDlg, "Replace Criteria": the expert-mode editor of
// the window's TReplaceData before a replace run.
//
// Made once and shown modally (exec); Accepted means OK copied the controls
// into TReplaceData (no value is checked: an empty replacement deletes the
// matches). Every showing loads the controls from TReplaceData again, so a
// dialog closed with Cancel leaves TReplaceData as it was. "In Selected File
// Only" is offered exactly when a row of the results list is selected, and is
// then chosen whatever Mode holds. "Make Backup" is enabled exactly while
// "Make Changes to Original File" is checked; unchecking that keeps the
// backup's check mark, checking it checks the backup. "Preview" copies the
// controls into TReplaceData as OK does and ends the dialog with
// PreviewResult: the window then shows what the replace would change,
// changing nothing.
#pragma once

#include "model/ProgramData.h"
#include "model/ReplaceData.h"
#include "model/SearchData.h"
#include "ui/dialogs/DialogHooks.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lintrove {

class TReplaceDlg : public QDialog {
    Q_OBJECT
public:
    TReplaceDlg(TReplaceData& replaceData, const TSearchData& searchData,
                const TProgramData& programData, QWidget* parent = nullptr);

    static constexpr const char* HelpTopic = "html/repl-dialog.htm";
    // The result of exec when Preview ended the dialog.
    static constexpr int PreviewResult = 2;

    // Opens a help page; does nothing until the window gives it its help.
    THelpFunction Help;

    QLineEdit* SearchString = nullptr;
    QLineEdit* ReplaceString = nullptr;
    QRadioButton* InSelectedFile = nullptr;
    QRadioButton* InAllFIles = nullptr;
    QCheckBox* ConfirmMode = nullptr;
    QCheckBox* OverwriteMode = nullptr;
    QCheckBox* MakeBackup = nullptr;
    QPushButton* Finish = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* HelpBtn = nullptr;

public slots:
    void FormShow();
    void OverwriteModeClick();
    void OKClick();
    void PreviewClick();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeControls();

    TReplaceData& Data;
    const TSearchData& Search;
    const TProgramData& Program;
};

} // namespace lintrove
