// ReplaceWizardDlg.h - TReplaceWizardDlg, "Replace Assistant": the beginner's
// three-page way to set up a replace run.
//
// Made once and shown modally (exec); Accepted means Finish copied the
// choices into TReplaceData. Every showing starts on page 0 and loads the
// choices from TReplaceData again, so Cancel leaves it as it was. "Replace
// in selected file only" is offered exactly when a row of the results list
// is selected. Finish works on every page and always sets MakeBackup, so a
// change to the original through the assistant always keeps a backup.
// "Preview", on every page as well, takes the choices as Finish does and
// ends the dialog with PreviewResult: the window shows what the replace
// would change, changing nothing.
#pragma once

#include "model/ProgramData.h"
#include "model/ReplaceData.h"
#include "model/SearchData.h"
#include "ui/dialogs/AssistantDlg.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lintrove {

class TReplaceWizardDlg : public TAssistantDlg {
    Q_OBJECT
public:
    TReplaceWizardDlg(TReplaceData& replaceData, const TSearchData& searchData,
                      const TProgramData& programData, QWidget* parent = nullptr);

    // The result of exec when Preview ended the dialog.
    static constexpr int PreviewResult = 2;

    // Page n (kept within 0..2), with the buttons' states for it.
    void ShowPage(int n);

    QPushButton* Preview = nullptr;

    // Page 0.
    QLabel* SearchString = nullptr;
    QLineEdit* ReplaceString = nullptr;
    // Page 1, three groups.
    QRadioButton* ReplaceSelected = nullptr;
    QRadioButton* ReplaceAll = nullptr;
    QRadioButton* MakeCopy = nullptr;
    QRadioButton* ChangeOriginal = nullptr;
    QRadioButton* NoConfirmation = nullptr;
    QRadioButton* Confirmation = nullptr;

public slots:
    void FormShow();
    void NextClick();
    void BackClick();
    void FinishClick();
    void PreviewClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeChoices();
    QWidget* MakeStringPage();
    QWidget* MakeOptionsPage();
    QWidget* MakeEndPage();

    TReplaceData& Data;
    const TSearchData& Search;
    const TProgramData& Program;
};

} // namespace lintrove
