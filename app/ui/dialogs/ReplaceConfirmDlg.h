// ReplaceConfirmDlg.h - TReplaceConfirmDlg, "Replace Confirmation": the
// question a replace run asks before each replacement when confirmation is on.
//
// Shows the file, the line number, the line as it is now and the line with
// this replacement (as plain text: nothing in a file's line is markup), and
// answers with one of four results. Enter answers Yes (the default button),
// Escape answers No, the window's close box Cancel File. Made once; Ask sets
// the texts before every showing.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTextEdit;

namespace lintrove {

enum class TConfirmAnswer;

class TReplaceConfirmDlg : public QDialog {
    Q_OBJECT
public:
    // The dialog's results, one per button.
    enum TResult : int { ResultYes = 10, ResultNo, ResultCancelFile, ResultCancelAll };

    explicit TReplaceConfirmDlg(QWidget* parent = nullptr);

    void SetTexts(const std::string& fullPath, int64_t lineNumber, const std::string& line,
                  const std::string& candidate);
    // Sets the texts, shows the dialog modally and maps its result.
    TConfirmAnswer Ask(const std::string& fullPath, int64_t lineNumber, const std::string& line,
                       const std::string& candidate);
    // The answer a result of exec() stands for (any other result: Cancel File).
    static TConfirmAnswer AnswerFor(int result);

    QLabel* FileName = nullptr;
    QLabel* LineNumber = nullptr;
    QTextEdit* OriginalLine = nullptr;
    QTextEdit* NewLine = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;
    QPushButton* CancelFileButton = nullptr;
    QPushButton* CancelAllButton = nullptr;

public slots:
    // The close box (and anything else that rejects the dialog) is Cancel File.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lintrove
