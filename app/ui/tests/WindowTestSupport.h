// WindowTestSupport.h - a main window whose every question, message, dialog
// and opener is answered by the test, over a fixture folder of its own. Every
// change of its results list is checked against the item model rules; a
// broken rule ends the test program at once.
#pragma once

#include "output/HTMLWin.h"
#include "output/ViewController.h"
#include "platform/dates/DateTime.h"
#include "ui/FileListBox.h"
#include "ui/HTMLWindow.h"
#include "ui/MainForm.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

namespace lintrove::testing {

struct TMessageRecord {
    QString Caption, Title, Text;
};

// Owns the window and records what it asked of the user.
class TTestWindow {
public:
    explicit TTestWindow(bool primary = true, TStringList commandLine = {}) : Form(primary) {
        Form.CommandLine() = std::move(commandLine);
        Form.SetPumpIntervalMs(0);
        Form.ProgramData().ExitConfirm = false;
        Form.Services().AskYesNo = [this](const QString& caption, const QString& text) {
            Questions << caption + "|" + text;
            return Answer;
        };
        Form.Services().ReportError = [this](const QString& text) { Errors << text; };
        Form.Services().Message = [this](const QString& c, const QString& t, const QString& x) {
            Messages.push_back({c, t, x});
        };
        Form.Services().ExecDialog = [this](QDialog& dialog) {
            Dialogs << dialog.objectName();
            return DialogResult ? DialogResult(dialog) : int(QDialog::Rejected);
        };
        Form.Services().OpenUrl = [this](const QUrl& url) {
            Opened << url;
            return OpenerWorks;
        };
        Form.Services().StartProgram = [this](const QString& program,
                                              const QStringList& arguments) {
            Started << program + " " + arguments.join(' ');
            return true;
        };
    }

    // Runs a search of folder for text in the files of specs.
    void Search(const std::string& folder, const std::string& text,
                const std::string& specs = "*.txt") {
        Form.SearchData().SearchString = text;
        Form.SearchData().SetFileSpecs(specs);
        Form.SearchData().SetFolders("\"" + folder + "\"");
        Form.SearchData().RecurseSubdirectories = false;
        Form.SearchData().CountFilesFirst = false;
        Form.SearchData().SearchMode = TSearchMode::Quick;
        Form.SearchData().Invert = false;
        Form.ProgramData().OMWAS = false;
        Form.Command("StartButton")->trigger();
    }

    // Lists records made by the test (sizes, dates, classes, ZIP members)
    // as a search would, without one.
    void List(std::vector<std::unique_ptr<TFileData>> records) {
        Form.ClearResults();
        Form.FileList().ClearAll();
        for (auto& r : records) {
            TFileData* raw = r.get();
            Form.FileList().Add(std::move(r));
            Form.AddFileRow(raw);
        }
        Form.UpdateCommandStates();
    }

    int Rows() const { return Form.FileListBox()->Model()->Count(); }
    QString Cell(int row, int column) const {
        return TResultsModel::CellText(*Form.FileListBox()->Model()->Record(row), column);
    }
    QStringList Names() const {
        QStringList names;
        for (int r = 0; r < Rows(); ++r)
            names << Cell(r, ColumnName);
        return names;
    }
    bool Enabled(const char* name) const { return Form.Command(name)->isEnabled(); }
    QString Shown() const { return Form.HTMLWindow()->toPlainText(); }

    TMainForm Form;
    QAbstractItemModelTester ModelTester{Form.FileListBox()->Model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList Questions, Errors, Dialogs, Started;
    std::vector<TMessageRecord> Messages;
    QList<QUrl> Opened;
    bool Answer = false;
    bool OpenerWorks = true;
    std::function<int(QDialog&)> DialogResult;
};

// A fresh settings folder per test, made before any window.
class THome {
public:
    THome() {
        qputenv("LINTROVE_HOME", Dir.path().toUtf8());
        InitDateFormats("en_GB");
    }
    QTemporaryDir Dir;
};

// Writes a fixture file and gives its full path.
inline std::string WriteFile(const QTemporaryDir& dir, const QString& name,
                             const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return dir.filePath(name).toStdString();
}

} // namespace lintrove::testing
