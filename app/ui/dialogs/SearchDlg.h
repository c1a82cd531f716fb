// SearchDlg.h - TSearchDlg, "Search Criteria": the expert-mode editor of the
// window's TSearchData.
//
// Made once and shown modally (exec) for every New Search and Search Files in
// List; Accepted means the criteria passed every check and were written into
// TSearchData. Every showing copies all fields into the controls again, so
// what was typed into a cancelled dialog is lost, except the history lists:
// they grow by one item at the top for each accepted text they did not hold
// yet, and nothing removes items. OK checks in a fixed order and writes as it
// goes: fields written before a failed check keep their new values.
#pragma once

#include "model/SearchData.h"
#include "ui/dialogs/DialogHooks.h"

#include <QDialog>

#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace lintrove {

class TRegistry;

// One control bound to one field of TSearchData: Show puts the field into
// the control, Take writes the control back into the field.
struct TFieldBinding {
    std::function<void()> Show;
    std::function<void()> Take;
};

class TSearchDlg : public QDialog, public TMessageHost {
    Q_OBJECT
public:
    explicit TSearchDlg(TSearchData& searchData, QWidget* parent = nullptr);

    // The three history lists from the settings store / back into it
    // ("Search Dialog\Strings", "...\Filespecs", "...\Folders"). The window
    // calls LoadHistory when it is first shown, SaveHistory when it closes.
    // Loading replaces the lists by what is stored (a missing key: empty).
    // The overloads without a registry use the user's store.
    void LoadHistory();
    void LoadHistory(TRegistry& registry);
    void SaveHistory() const;
    void SaveHistory(TRegistry& registry) const;

    // The items of the three history lists, top first.
    TStringList HistoryStrings() const;
    TStringList HistoryFileSpecs() const;
    TStringList HistoryFolders() const;
    void SetHistory(const TStringList& strings, const TStringList& fileSpecs,
                    const TStringList& folders);

    // Services besides Message; each starts with a working default (Help
    // does nothing until the window gives it its help window).
    TPatternCheck CheckPattern;
    THelpFunction Help;
    TFolderChooser ChooseFolder;

    static constexpr const char* HelpTopic = "html/search-dialog.htm";

    // Pages.
    QTabWidget* PageControl = nullptr;
    QWidget* General = nullptr;
    QWidget* TextFileFormat = nullptr;
    QWidget* Filters = nullptr;
    QWidget* RegExpHelp = nullptr;

    // Page General.
    QComboBox* SearchString = nullptr;
    QRadioButton* NormalSearch = nullptr;
    QRadioButton* SoundexSearch = nullptr;
    QRadioButton* QuickSearch = nullptr;
    QButtonGroup* SearchModes = nullptr; // the three above, ids as SearchMode
    QCheckBox* WholeWordsOnly = nullptr;
    QCheckBox* MatchCase = nullptr;
    QCheckBox* Invert = nullptr;
    QCheckBox* StopAfterFirst = nullptr;
    QFrame* BevelOne = nullptr;
    QLabel* FileSpecLabel = nullptr;
    QComboBox* FileSpec = nullptr;
    QLabel* ZIPNote = nullptr;
    QCheckBox* SkipText = nullptr;
    QCheckBox* SkipBinary = nullptr;
    QCheckBox* SearchZIPs = nullptr;
    QFrame* BevelTwo = nullptr;
    QLabel* FolderLabel = nullptr;
    QComboBox* Folders = nullptr;
    QToolButton* PickFolder = nullptr;
    QCheckBox* RecurseSubdirs = nullptr;
    QCheckBox* CountFilesFirst = nullptr;
    QCheckBox* SkipUnderscoreDirs = nullptr;

    // Page TextFileFormat. A number field and its spin control are one
    // QSpinBox.
    QRadioButton* NormalFormat = nullptr;
    QLabel* NormalLabel1 = nullptr;
    QLabel* NormalLabel2 = nullptr;
    QRadioButton* DelimitedFormat = nullptr;
    QLabel* SeparatorLabel = nullptr;
    QComboBox* SeparatorChar = nullptr;
    QLabel* FieldNumberLabel = nullptr;
    QSpinBox* FieldNumber = nullptr;
    QRadioButton* FixedWidthFormat = nullptr;
    QLabel* FieldStartLabel = nullptr;
    QSpinBox* FieldStart = nullptr;
    QLabel* FieldWidthLabel = nullptr;
    QSpinBox* FieldWidth = nullptr;

    // Page Filters. Size fields show and take thousands of bytes.
    QRadioButton* DateNone = nullptr;
    QRadioButton* DateLess = nullptr;
    QRadioButton* DateGreater = nullptr;
    QRadioButton* DateBetween = nullptr;
    QSpinBox* DateLessEdit = nullptr;
    QSpinBox* DateGreaterEdit = nullptr;
    QLineEdit* DateMinEdit = nullptr;
    QLineEdit* DateMaxEdit = nullptr;
    QRadioButton* SizeNone = nullptr;
    QRadioButton* SizeLess = nullptr;
    QRadioButton* SizeGreater = nullptr;
    QRadioButton* SizeBetween = nullptr;
    QSpinBox* SizeLessEdit = nullptr;
    QSpinBox* SizeGreaterEdit = nullptr;
    QSpinBox* SizeMinEdit = nullptr;
    QSpinBox* SizeMaxEdit = nullptr;

    // Buttons.
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

public slots:
    void FormShow();
    void OKClick();
    void HelpClick();
    void PickFolderClick();
    void SearchModeClick();
    void TextFileFormatClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeGeneralPage();
    QWidget* MakeTextFileFormatPage();
    QWidget* MakeFiltersPage();
    QWidget* MakeRegExpHelpPage();
    void ShowError(const QString& text, QWidget* page, QWidget* focus);
    void MakeBindings();
    TSearchData& Data;
    // Written by OK before the dates are checked (the general and text file
    // format choices), and after them (the filters).
    std::vector<TFieldBinding> BeforeDates;
    std::vector<TFieldBinding> AfterDates;
};

} // namespace lintrove
