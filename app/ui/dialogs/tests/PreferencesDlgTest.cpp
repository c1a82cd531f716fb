// PreferencesDlgTest.cpp - the preferences dialog driven as a user would.
#include "ui/dialogs/PreferencesDlg.h"
#include "DialogTestSupport.h"
#include "model/ProgramData.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace lintrove;
using lintrove::testing::Click;
using lintrove::testing::TypeInto;

namespace {

// The values the tests start from. The limits and the thread count are not set here, so they keep
// what TProgramData gives them; the tests expect 0 for both limits.
TProgramData StoredPreferences() {
    TProgramData data;
    data.MatchWindow = 3;
    data.OMWAS = true;
    data.ShowDlgOnStart = false;
    data.ExitConfirm = true;
    data.EditorCommand = "Notepad.exe $f";
    data.ShortFilenames = false;
    return data;
}

// A dialog over its own preferences. Data has to be declared before Dlg: members are built in that
// order, and the dialog's constructor is given Data. Tests change Data before Show and read it
// again after OK or Cancel.
struct THarness {
    THarness() : Data(StoredPreferences()), Dlg(Data) {}
    // A failing QVERIFY here leaves only Show; the calling test goes on to its next line with the
    // failure recorded.
    void Show() {
        Dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Dlg));
    }
    TProgramData Data;
    TPreferencesDlg Dlg;
};

// QSpinBox does not give public access to its edit field, so it is looked up as a child. Its text
// is what the user sees, with suffixes such as " MB" or the word "Automatic", which value() would
// hide.
QLineEdit* FieldOf(QSpinBox* spin) {
    return spin->findChild<QLineEdit*>();
}

// The field of TProgramData that the spin box named control edits.
int32_t& FieldFor(TProgramData& data, const QString& control) {
    // Returns a reference so that a test can both set the stored value and read the result. Any
    // name but the two limits ends at SearchThreads, so a new number field needs its own line
    // here.
    if (control == "ZipExtractLimit") return data.ZipExtractLimit;
    if (control == "RecordMemoryLimit") return data.RecordMemoryLimitMB;
    return data.SearchThreads;
}

} // namespace

// Each test follows the same round: fill Data, show the dialog, work its controls by key and
// mouse, close it and compare Data. A page is made current before its controls are used, since the
// dialog first opens on the Editor page.
class PreferencesDlgTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndTexts() {
        THarness h;
        QCOMPARE(h.Dlg.windowTitle(), QString("Preferences"));
        QCOMPARE(h.Dlg.PageControl->tabText(0), QString("Options"));
        QCOMPARE(h.Dlg.PageControl->tabText(1), QString("Editor"));
        QCOMPARE(h.Dlg.PageControl->tabText(2), QString("Compatibility"));
        QCOMPARE(h.Dlg.OMWAS->text(), QString("Show matches as soon as search is complete"));
        QCOMPARE(h.Dlg.ShowDlgOnStart->text(), QString("Show search dialog on program startup"));
        QCOMPARE(h.Dlg.ExitConfirm->text(), QString("Confirm program exit"));
        QCOMPARE(h.Dlg.ShortFilenames->text(),
                 QString("Use 8+3 filenames for files created during replace"));
        QCOMPARE(h.Dlg.OKBtn->text(), QString("OK"));
        QCOMPARE(h.Dlg.CancelBtn->text(), QString("Cancel"));
        QCOMPARE(h.Dlg.HelpBtn->text(), QString("&Help"));
        QVERIFY(h.Dlg.OKBtn->isDefault());
        // Labels are collected from the whole dialog, so texts on pages not in front are found
        // too. A text must match a label exactly, blanks included.
        QStringList shown;
        for (const QLabel* label : h.Dlg.findChildren<QLabel*>())
            shown << label->text();
        for (const char* text :
             {"Number of lines to show either side of matching lines", "Match Window:", "lines",
              "[0 = show matching lines only]",
              "Editor command line:", "Syntax: <Editor filename> [$F] [$L] [$G] [$C] [$E]",
              "$F = Filename (Do not enclose in quotes - they will be added if "
              "needed)",
              "$L = First matching line number", "$G = Match string",
              "$C = Column number of start of match", "$E = Filename without quotes added ",
              "Novell/short filename compatibility",
              "Search &threads:", "&ZIP extract limit:", "&Record memory limit:"})
            QVERIFY2(shown.contains(QString::fromLatin1(text)), text);
        h.Show();
        // The user cannot resize it.
        QCOMPARE(h.Dlg.minimumSize(), h.Dlg.maximumSize());
        QVERIFY(h.Dlg.width() >= 410 && h.Dlg.height() >= 245);
    }

    void showLoadsTheStoredValues() {
        THarness h;
        h.Show();
        // The displayed text is compared here, so the value must have reached the screen.
        QCOMPARE(FieldOf(h.Dlg.MatchWindowSize)->text(), QString("3"));
        QVERIFY(h.Dlg.OMWAS->isChecked());
        QVERIFY(!h.Dlg.ShowDlgOnStart->isChecked());
        QVERIFY(h.Dlg.ExitConfirm->isChecked());
        QCOMPARE(h.Dlg.EditorCommand->text(), QString("Notepad.exe $f"));
        QVERIFY(!h.Dlg.ShortFilenames->isChecked());
    }

    // Both ways of giving up must end as Rejected and leave Data alone, after edits on two pages.
    void cancelStoresNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }
    void cancelStoresNothing() {
        QFETCH(bool, escape);
        THarness h;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.OptionsSheet);
        // The arrow key is used because this field ignores typed digits.
        QTest::keyClick(h.Dlg.MatchWindowSize, Qt::Key_Up);
        Click(h.Dlg.OMWAS);
        Click(h.Dlg.ExitConfirm);
        QTest::keyClick(h.Dlg.ZipExtractLimit, Qt::Key_Up);
        TypeInto(h.Dlg.RecordMemoryLimit, "64");
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.EditorSheet);
        h.Dlg.EditorCommand->selectAll();
        QTest::keyClicks(h.Dlg.EditorCommand, "vi $f");
        if (escape)
            QTest::keyClick(&h.Dlg, Qt::Key_Escape);
        else
            Click(h.Dlg.CancelBtn);
        QCOMPARE(h.Dlg.result(), int(QDialog::Rejected));
        QVERIFY(!h.Dlg.isVisible());
        QCOMPARE(h.Data.MatchWindow, 3);
        QVERIFY(h.Data.OMWAS);
        QVERIFY(h.Data.ExitConfirm);
        QCOMPARE(h.Data.EditorCommand, std::string("Notepad.exe $f"));
        // These two were raised to non-zero values in the dialog, so 0 shows that the edits were
        // dropped.
        QCOMPARE(h.Data.ZipExtractLimit, 0);
        QCOMPARE(h.Data.RecordMemoryLimitMB, 0);
        // The next showing shows the stored values again.
        h.Show();
        // The same dialog object is shown again, so the abandoned edits must be replaced by the
        // stored values at each showing.
        QCOMPARE(h.Dlg.EditorCommand->text(), QString("Notepad.exe $f"));
        QCOMPARE(h.Dlg.MatchWindowSize->value(), 3);
        QCOMPARE(FieldOf(h.Dlg.ZipExtractLimit)->text(), QString("Automatic"));
    }

    // The number fields: 0 shows as automatic, a typed number is taken on
    // OK, and each reaches as far as the bound the stored value is read into.
    void limitsShownAndTakenBack_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<int>("taken");
        // The texts are made from the bounds themselves, so the rows still fit when a bound
        // changes.
        const QString zipMax = QString::number(ZipExtractLimitMaxMB);
        const QString recordMax = QString::number(RecordMemoryLimitMaxMB);
        // The thread count is a plain number: no unit, and 0 shows as "0", not as "Automatic".
        QTest::newRow("threads 4") << "SearchThreads" << 4 << "4"
                                   << "" << 4;
        QTest::newRow("threads typed") << "SearchThreads" << 0 << "0"
                                       << "12" << 12;
        QTest::newRow("ZIP automatic") << "ZipExtractLimit" << 0 << "Automatic"
                                       << "" << 0;
        QTest::newRow("ZIP 500 MB") << "ZipExtractLimit" << 500 << "500 MB"
                                    << "" << 500;
        QTest::newRow("ZIP typed over automatic") << "ZipExtractLimit" << 0 << "Automatic"
                                                  << "2048" << 2048;
        // Typing 0 is the way back from a fixed limit to the automatic one.
        QTest::newRow("ZIP typed 0") << "ZipExtractLimit" << 500 << "500 MB"
                                     << "0" << 0;
        QTest::newRow("ZIP at its bound")
            << "ZipExtractLimit" << ZipExtractLimitMaxMB << zipMax + " MB"
            << "" << ZipExtractLimitMaxMB;
        // A stored value one above the bound is shown as the bound, and OK stores the bound even
        // though the user typed nothing.
        QTest::newRow("ZIP beyond its bound")
            << "ZipExtractLimit" << ZipExtractLimitMaxMB + 1 << zipMax + " MB"
            << "" << ZipExtractLimitMaxMB;
        QTest::newRow("record automatic") << "RecordMemoryLimit" << 0 << "Automatic"
                                          << "" << 0;
        QTest::newRow("record typed") << "RecordMemoryLimit" << 300 << "300 MB"
                                      << "64" << 64;
        QTest::newRow("record at its bound")
            << "RecordMemoryLimit" << RecordMemoryLimitMaxMB << recordMax + " MB"
            << "" << RecordMemoryLimitMaxMB;
        // The lower end works alike: -1 shows as "Automatic" and OK turns it into 0.
        QTest::newRow("record below 0") << "RecordMemoryLimit" << -1 << "Automatic"
                                        << "" << 0;
    }
    void limitsShownAndTakenBack() {
        QFETCH(QString, control);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(int, taken);
        THarness h;
        // Has to come before Show, which is when the dialog loads the stored values.
        FieldFor(h.Data, control) = stored;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.OptionsSheet);
        // Found by object name, so the names in the rows must match those the dialog gives its
        // spin boxes.
        auto* spin = h.Dlg.findChild<QSpinBox*>(control);
        QVERIFY(spin);
        QCOMPARE(FieldOf(spin)->text(), shown);
        // An empty entry leaves the field alone; the row then checks what OK makes of the loaded
        // value. TypeInto takes a spin box because it needs only focus, selectAll and key events.
        if (!typed.isEmpty()) TypeInto(spin, typed);
        Click(h.Dlg.OKBtn);
        QCOMPARE(h.Dlg.result(), int(QDialog::Accepted));
        QCOMPARE(FieldFor(h.Data, control), taken);
    }

    void accessKeysReachTheNumberFields() {
        THarness h;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.OptionsSheet);
        h.Dlg.activateWindow();
        // Access keys and focus work only in the active window, and activation may arrive after
        // the request, so the test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&h.Dlg));
        // The letters are those marked with "&" in the labels: "Search &threads:", "&ZIP extract
        // limit:" and "&Record memory limit:". A changed label needs a changed key here.
        const std::pair<Qt::Key, QSpinBox*> keys[] = {{Qt::Key_T, h.Dlg.SearchThreads},
                                                      {Qt::Key_Z, h.Dlg.ZipExtractLimit},
                                                      {Qt::Key_R, h.Dlg.RecordMemoryLimit}};
        for (const auto& [key, field] : keys) {
            QTest::keyClick(&h.Dlg, key, Qt::AltModifier);
            QCOMPARE(h.Dlg.focusWidget(), field);
        }
    }

    // Each control is moved away from its value in StoredPreferences, so one that OK forgot to
    // store would still show the old value. The limits have their own test.
    void okStoresEveryControl() {
        THarness h;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.OptionsSheet);
        // Two steps up from the stored 3 give the 5 expected below.
        QTest::keyClick(h.Dlg.MatchWindowSize, Qt::Key_Up);
        QTest::keyClick(h.Dlg.MatchWindowSize, Qt::Key_Up);
        Click(h.Dlg.OMWAS);
        Click(h.Dlg.ShowDlgOnStart);
        Click(h.Dlg.ExitConfirm);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.CompatSheet);
        Click(h.Dlg.ShortFilenames);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.EditorSheet);
        // With everything selected, the first typed character replaces the old command.
        h.Dlg.EditorCommand->selectAll();
        QTest::keyClicks(h.Dlg.EditorCommand, "kate --line $L $F");
        Click(h.Dlg.OKBtn);
        QCOMPARE(h.Dlg.result(), int(QDialog::Accepted));
        QCOMPARE(h.Data.MatchWindow, 5);
        QVERIFY(!h.Data.OMWAS);
        QVERIFY(h.Data.ShowDlgOnStart);
        QVERIFY(!h.Data.ExitConfirm);
        QVERIFY(h.Data.ShortFilenames);
        QCOMPARE(h.Data.EditorCommand, std::string("kate --line $L $F"));
    }

    void matchWindowStaysWithinItsRangeAndCannotBeTyped_data() {
        // Keys are kept as int in the rows and cast back when pressed.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("expected");
        QTest::newRow("down from 0") << 0 << int(Qt::Key_Down) << 3 << 0;
        // The range ends at 10: from 8, two of the five presses count and the other three change
        // nothing.
        QTest::newRow("up to 10") << 8 << int(Qt::Key_Up) << 5 << 10;
        QTest::newRow("no wrap-around at 10") << 10 << int(Qt::Key_Up) << 1 << 10;
        // A page step is ten single steps, so the first press would reach 14 and is held at 10,
        // where the others leave it.
        QTest::newRow("page up") << 4 << int(Qt::Key_PageUp) << 3 << 10;
    }
    void matchWindowStaysWithinItsRangeAndCannotBeTyped() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, expected);
        THarness h;
        h.Data.MatchWindow = start;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.OptionsSheet);
        h.Dlg.MatchWindowSize->setFocus();
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(h.Dlg.MatchWindowSize, static_cast<Qt::Key>(key));
        QCOMPARE(FieldOf(h.Dlg.MatchWindowSize)->text(), QString::number(expected));
        // Typing, deleting and pasting change nothing.
        QTest::keyClicks(h.Dlg.MatchWindowSize, "7");
        QTest::keyClick(h.Dlg.MatchWindowSize, Qt::Key_Backspace);
        QTest::keyClick(h.Dlg.MatchWindowSize, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(FieldOf(h.Dlg.MatchWindowSize)->text(), QString::number(expected));
        // The stored value is checked as well, so the ignored keys cannot have changed a number
        // that the field doesn't show.
        Click(h.Dlg.OKBtn);
        QCOMPARE(h.Data.MatchWindow, expected);
    }

    // Each row gives what the file chooser returns and the command expected both in the field and,
    // after OK, in Data.
    void pickerReplacesTheWholeCommand_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("command");
        QTest::newRow("plain path") << "/usr/bin/gedit"
                                    << "/usr/bin/gedit";
        // A path with a blank is put in double quotes, while one without stays bare. The old " $f"
        // is gone in both cases, as the pick replaces the whole command.
        QTest::newRow("path with a blank") << "/opt/My Editor/edit"
                                           << "\"/opt/My Editor/edit\"";
        // An empty result means the chooser was cancelled, and the command stays as it was.
        QTest::newRow("cancelled") << ""
                                   << "Notepad.exe $f";
    }
    void pickerReplacesTheWholeCommand() {
        QFETCH(QString, picked);
        QFETCH(QString, command);
        THarness h;
        QString startFolder;
        // Takes the place of the file dialog and must be set before the button is clicked. It also
        // records the folder the dialog would open on.
        h.Dlg.ChooseFile = [&](QWidget*, const QString& folder) {
            startFolder = folder;
            return picked;
        };
        h.Show();
        Click(h.Dlg.PickFolder);
        QCOMPARE(startFolder, QString("/usr/bin"));
        QCOMPARE(h.Dlg.EditorCommand->text(), command);
        Click(h.Dlg.OKBtn);
        QCOMPARE(QString::fromStdString(h.Data.EditorCommand), command);
    }

    // The page is remembered by the dialog object from one showing to the next, and even Cancel
    // keeps it. It is not among the values put back at each showing.
    void opensOnEditorFirstThenOnTheLastTab() {
        THarness h;
        h.Show();
        QCOMPARE(h.Dlg.PageControl->currentWidget(), h.Dlg.EditorSheet);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.CompatSheet);
        Click(h.Dlg.CancelBtn);
        h.Show();
        QCOMPARE(h.Dlg.PageControl->currentWidget(), h.Dlg.CompatSheet);
    }

    void helpOpensTheEditorTopic() {
        THarness h;
        QStringList topics;
        // Collects the topics instead of opening a help window; comparing the whole list also
        // shows that Help was asked for exactly once.
        h.Dlg.Help = [&](const QString& topic) { topics << topic; };
        h.Show();
        Click(h.Dlg.HelpBtn);
        QCOMPARE(topics, QStringList({"html/config-editor.htm"}));
        // Help must not close the dialog.
        QVERIFY(h.Dlg.isVisible());
    }
};

// Supplies the application object that the dialogs need and runs the tests, once per row where a
// _data slot exists.
QTEST_MAIN(PreferencesDlgTest)
#include "PreferencesDlgTest.moc"
