// SearchWizardDlg.h - TSearchWizardDlg, "Search Assistant": the beginner's
// four-page way to set up a search.
//
// Made once and shown modally (exec); Accepted means Finish passed its checks
// and wrote TSearchData. It edits only the search text, the search mode,
// match case, whole words, the folders, the file specifications and
// recursion; Finish also turns the date and size filters off and counting
// first on, and leaves every other field as it was. Between showings it
// keeps its include lists (every showing adds the current FileSpecs and
// Folders to them), its file-type choices (always sorted, extended by custom
// specifications and by entries moved back) and the folder it stood on.
// Cancel leaves TSearchData untouched.
#pragma once

#include "model/SearchData.h"
#include "ui/dialogs/AssistantDlg.h"
#include "ui/dialogs/DialogHooks.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace lintrove {

class TFolderTree;
class TRegistry;

class TSearchWizardDlg : public TAssistantDlg, public TMessageHost {
    Q_OBJECT
public:
    explicit TSearchWizardDlg(TSearchData& searchData, QWidget* parent = nullptr);

    // The file-type choices from the settings store ("Filespec Choices")
    // / back into it. A stored list replaces the built-in one only when it
    // has a value "0". The window calls LoadFilespecChoices when it is first
    // shown and SaveFilespecChoices when it closes. The overloads without a
    // registry use the user's store.
    // The store reads back MaxFilespecChoices entries: when a new choice
    // would make the list longer, the oldest custom choice (never a
    // built-in one) leaves it. The custom choices are stored oldest first,
    // after the others, so their age outlives a restart.
    void LoadFilespecChoices();
    void LoadFilespecChoices(TRegistry& registry);
    void SaveFilespecChoices() const;
    void SaveFilespecChoices(TRegistry& registry) const;

    // The built-in file-type choices.
    static TStringList BuiltInChoices();
    static constexpr int MaxFilespecChoices = 21;

    // Page n (kept within 0..3), with the buttons' states for it.
    void ShowPage(int n);

    // Services besides Message (Help is not offered by the assistant).
    TPatternCheck CheckPattern;

    // The frame's buttons under this assistant's names.
    QPushButton*& CancelBtn = Cancel;
    QPushButton*& BackBtn = Back;
    QPushButton*& NextBtn = Next;
    QPushButton*& FinishBtn = Finish;

    // Page 0.
    QLineEdit* SearchString = nullptr;
    QRadioButton* NormalSearch = nullptr;
    QRadioButton* SoundexSearch = nullptr;
    QRadioButton* QuickSearch = nullptr;
    QButtonGroup* SearchModes = nullptr; // the three above, ids as SearchMode
    QCheckBox* MatchCase = nullptr;
    QCheckBox* WholeWordsOnly = nullptr;

    // Page 1.
    QLabel* CurrentPath = nullptr;
    TFolderTree* DirPicker = nullptr;
    QComboBox* DrivePicker = nullptr;
    QToolButton* InclDirBtn = nullptr;
    QToolButton* ExclDirBtn = nullptr;
    QListWidget* DirectoryList = nullptr;
    QCheckBox* RecurseSubdirs = nullptr;

    // Page 2.
    QListWidget* SrcList = nullptr;
    QToolButton* IncludeBtn = nullptr;
    QToolButton* ExcludeBtn = nullptr;
    QListWidget* FileSpecList = nullptr;
    QLineEdit* FileSpecEdit = nullptr;
    QToolButton* FileSpecEditInclButton = nullptr;

public slots:
    void FormShow();
    void NextClick();
    void BackClick();
    void FinishClick();
    void SearchModeClick();
    void DrivePickerChange();
    void InclDirBtnClick();
    void ExclDirBtnClick();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void FileSpecEditInclButtonClick();
    void UpdateListButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeStringPage();
    QWidget* MakeDirectoryPage();
    QWidget* MakeFilespecPage();
    QWidget* MakeOptionsPage();
    void RestoreSelection(QListWidget* list, int index);
    // Adds a choice to SrcList unless it holds one in any case, then drops
    // the oldest custom choices beyond MaxFilespecChoices.
    void AddChoice(const QString& choice);
    static bool IsBuiltInChoice(const QString& choice);
    void ShowError(const QString& text, int page, QWidget* focus);

    TSearchData& Data;
    QStringList Drives;
    QStringList CustomChoices; // the custom entries of SrcList, oldest first
};

} // namespace lintrove
