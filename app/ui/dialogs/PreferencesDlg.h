// PreferencesDlg.h - TPreferencesDlg, "Preferences": edits the stored
// preferences of TProgramData in memory.
//
// Made once and shown modally (exec). Every showing loads each control from
// its field; OK stores every control back, Cancel (or Escape) stores
// nothing. The values reach the settings store when the window closes. The
// dialog opens on the "Editor" tab the first time and afterwards on the tab
// that was shown last. The match window is changed only with its arrows,
// never by typing, and stays within 0..10. The search threads and the two
// limits (ZIP extract, record memory) take the ranges the program data
// reads its stored values into, 0 meaning automatic in each.
#pragma once

#include "ui/dialogs/DialogHooks.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace lintrove {

class TProgramData;

class TPreferencesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPreferencesDlg(TProgramData& programData, QWidget* parent = nullptr);

    // Services; Help does nothing until the window gives it its help window.
    // ChooseFile is asked for the editor program, starting in EditorFolder.
    THelpFunction Help;
    TFileChooser ChooseFile;

    static constexpr const char* HelpTopic = "html/config-editor.htm";
    static constexpr const char* EditorFolder = "/usr/bin";
    static constexpr const char* AutomaticText = "Automatic";

    QTabWidget* PageControl = nullptr;
    QWidget* OptionsSheet = nullptr;
    QWidget* EditorSheet = nullptr;
    QWidget* CompatSheet = nullptr;

    // The read-only number field and its arrows (UpDown1) are one spin box.
    QSpinBox* MatchWindowSize = nullptr;
    QCheckBox* OMWAS = nullptr;
    QSpinBox* SearchThreads = nullptr; // 0: one per processor
    // In MB; 0 (shown as AutomaticText) leaves the bound to the search.
    QSpinBox* ZipExtractLimit = nullptr;
    QSpinBox* RecordMemoryLimit = nullptr;
    QCheckBox* ShowDlgOnStart = nullptr;
    QCheckBox* ExitConfirm = nullptr;
    QLineEdit* EditorCommand = nullptr;
    QToolButton* PickFolder = nullptr;
    QCheckBox* ShortFilenames = nullptr;

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

public slots:
    void FormShow();
    void OKBtnClick();
    void PickFolderClick();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* MakeOptionsSheet();
    QWidget* MakeEditorSheet();
    QWidget* MakeCompatSheet();

    TProgramData& Data;
};

// The editor chooser: every file, starting in folder.
QString ChooseEditorFile(QWidget* parent, const QString& folder);

} // namespace lintrove
