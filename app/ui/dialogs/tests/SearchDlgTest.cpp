// SearchDlgTest.cpp - the search criteria dialog driven as a user would.
#include "ui/dialogs/SearchDlg.h"
#include "DialogTestSupport.h"
#include "platform/persistence/Registry.h"
#include "support/TestFolder.h"
#include "ui/dialogs/InfoDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace lintrove;
using lintrove::testing::Click;
using lintrove::testing::StartingSearchData;
using lintrove::testing::Texts;
using lintrove::testing::TypeInto;

namespace {

using THarness = lintrove::testing::TSearchDialogHarness<TSearchDlg>;

// Returns the items of the drop-down list from top to bottom, not the text in the edit field. The
// history tests need the two apart, because the field can show a text that is not in the list.
QStringList ComboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Most tests build a harness that holds the dialog, its search data and a log of the messages it
// would have shown. The usual path is Show, which loads the data into the fields, then some typing
// and clicking, then PressOK, and then a look at the data or the log. Each test has its own
// harness, so no history or data carries over.
class SearchDlgTest : public QObject {
    Q_OBJECT
private slots:
    // The date texts in these tests are day, month, year: "01/12/2023" is 1 December. The formats
    // must be set before a dialog reads or shows a date.
    void initTestCase() { InitDateFormats("en_GB"); }

    void captionsAndAccessKeys() {
        THarness h;
        QCOMPARE(h.Dlg.windowTitle(), QString("Search Criteria"));
        // Controls are found by object name, so renaming one breaks this test even if the dialog
        // looks the same. The captions include the "&" marks, so a moved access key is noticed
        // too.
        const QList<QPair<QString, QString>> captions = {
            {"NormalSearch", "&Normal (Regular expressions)"},
            {"SoundexSearch", "Sounde&x"},
            {"QuickSearch", "&Quick (No regular expressions)"},
            {"WholeWordsOnly", "&Whole Words Only"},
            {"MatchCase", "&Match Case"},
            {"Invert", "In&vert match (-v)"},
            {"StopAfterFirst", "Sto&p after first match"},
            {"SkipText", "Skip &Text Files"},
            {"SkipBinary", "Skip &Binary Files"},
            {"SearchZIPs", "Look in &ZIPs"},
            {"RecurseSubdirs", "&Recurse folders"},
            {"CountFilesFirst", "&Count Files First"},
            {"SkipUnderscoreDirs", "S&kip _vti*"},
            {"NormalFormat", "&Normal (unformatted)"},
            {"DelimitedFormat", "&Delimited list"},
            {"FixedWidthFormat", "&Fixed-width list"},
            {"DateNone", "No date filter"},
            {"DateLess", "Less than"},
            {"DateGreater", "Greater than"},
            {"DateBetween", "Between dates"},
            {"SizeNone", "No size filter"},
            {"SizeBetween", "Between sizes"},
            {"OKButton", "&OK"},
            {"CancelButton", "Cancel"},
            {"HelpButton", "&Help"},
            {"PickFolder", "..."},
        };
        for (const auto& [name, caption] : captions) {
            // The common base class covers radio buttons, check boxes, push buttons and the tool
            // button, so one table serves them all.
            auto* button = h.Dlg.findChild<QAbstractButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QCOMPARE(button->text(), caption);
        }
        QCOMPARE(h.Dlg.findChild<QLabel*>("SearchStringLabel")->text(), QString("&Search String:"));
        QCOMPARE(h.Dlg.FileSpecLabel->text(), QString("&File Specifications:"));
        QCOMPARE(h.Dlg.FolderLabel->text(), QString("Fol&ders:"));
        QCOMPARE(
            h.Dlg.ZIPNote->text(),
            QString("Please note that files within ZIPs will not be included in this search."));
        QCOMPARE(ComboItems(h.Dlg.SeparatorChar), QStringList({",", ";", "Tab", "Space"}));
        // Other tests address pages by these positions: 2 is Filters and 3 is the regular
        // expression page. Moving a tab means changing them too.
        QCOMPARE(h.Dlg.PageControl->count(), 4);
        QCOMPARE(h.Dlg.PageControl->tabText(0), QString("General"));
        QCOMPARE(h.Dlg.PageControl->tabText(1), QString("Text file format"));
        QCOMPARE(h.Dlg.PageControl->tabText(2), QString("Filters"));
        QCOMPARE(h.Dlg.PageControl->tabText(3), QString("Regular expression lookup"));
        QVERIFY(h.Dlg.OKButton->isDefault());
        // Spin ranges.
        QCOMPARE(h.Dlg.FieldNumber->maximum(), 100);
        QCOMPARE(h.Dlg.FieldStart->maximum(), 1000);
        QCOMPARE(h.Dlg.DateLessEdit->maximum(), 100);
        // Size fields count in thousands, so the upper limit of 1000 stands for 1000000 in the
        // search data.
        QCOMPARE(h.Dlg.SizeMaxEdit->maximum(), 1000);
        QCOMPARE(h.Dlg.SizeMaxEdit->minimum(), 0);
    }

    void accessKeysReachTheirControls() {
        THarness h;
        h.Show();
        // Shortcuts and keyboard focus work only in the active window, so the test waits for
        // activation before it sends keys.
        h.Dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&h.Dlg));
        // For a label the access key moves the focus to the field it belongs to: Alt+D comes from
        // "Fol&ders:" and must land in the Folders box.
        QTest::keyClick(&h.Dlg, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.Folders);
        QTest::keyClick(&h.Dlg, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.FileSpec);
        QTest::keyClick(&h.Dlg, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.SearchString);
        QTest::keyClick(&h.Dlg, Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY(h.Dlg.QuickSearch->isChecked()); // a shortcut animates the click
        // Reaching the mode by keyboard must have the same effect as a mouse click: Quick search
        // turns Match Case off.
        QVERIFY(!h.Dlg.MatchCase->isEnabled());
    }

    void regExpHelpPageHoldsTheWholeTable() {
        THarness h;
        // Collects the text of the labels on the page and then asks for each expected one. The
        // match is on a whole label text, so "10" would not be satisfied by "10*". The order and
        // place of the labels are not tested.
        QStringList shown;
        for (const QLabel* label : h.Dlg.RegExpHelp->findChildren<QLabel*>())
            shown << label->text();
        for (const char* text : {"Lintrove supports the following regular expression characters:",
                                 "Meaning",
                                 "Example",
                                 "Will match",
                                 "Constrain to start of line",
                                 "^Windows",
                                 "Constrain to end of line",
                                 "Windows$",
                                 "Match any character",
                                 "Win.",
                                 "Wind, Wine...",
                                 "Match 0 or more",
                                 "10*",
                                 "1, 10, 100...",
                                 "Match 1 or more",
                                 "10+",
                                 "10, 100, 1000...",
                                 "Optionally match",
                                 "10?",
                                 "1 and 10",
                                 "Expression group",
                                 "b(an)*a",
                                 "ba, bana, banana",
                                 "Character group",
                                 "[0-9]",
                                 "0 to 9 inclusive",
                                 "Quote next character",
                                 "\\?",
                                 "Logical OR",
                                 "hello|world",
                                 "hello or world",
                                 "Logical AND can be achieved using",
                                 "worda.*wordb|wordb.*worda",
                                 "(This works at a line level, not at a file level)"})
            QVERIFY2(shown.contains(QString::fromLatin1(text)), text);
        // Tests the heading by its font. The loop above has already made sure that a label with
        // this text exists, so this one cannot pass by finding nothing.
        for (const QLabel* label : h.Dlg.RegExpHelp->findChildren<QLabel*>())
            if (label->text() == "Meaning")
                QVERIFY(label->font().bold() && label->font().underline());
    }

    void showCopiesEveryField() {
        // Starts from the common data and changes fields to values that differ from it where
        // possible, so a field that is not copied shows up. The few fields not set here, such as
        // the recursion option and the largest size, are expected with their starting values.
        TSearchData start = StartingSearchData();
        start.SearchString = "needle";
        // One entry has a blank in it. The box joins entries with blanks, so that entry has to
        // appear in quotes: *.c "My Notes.txt".
        start.FileSpecs = {"*.c", "My Notes.txt"};
        start.Folders = {"/src", "/home/u/My Files"};
        start.SearchMode = TSearchMode::Quick;
        start.MatchCase = true;
        start.Invert = true;
        start.SkipBinaryFiles = true;
        start.TextFileFormat = TTextFileFormat::FixedWidth;
        start.FieldStart = 5;
        start.FieldWidth = 12;
        start.SeparatorChar = "Tab";
        start.MinDate = EncodeDate(2023, 12, 1);
        // The upper date has a time and the lower one has none. The time is shown only where there
        // is one: "31/01/2024 13:45:00" against "01/12/2023".
        start.MaxDate = EncodeDate(2024, 1, 31) + EncodeTime(13, 45, 0);
        // Sizes are stored in bytes and shown in whole thousands, rounded down: 1500 is shown as
        // 1, and 999 as 0.
        start.LessThanSize = 1500;
        start.GreaterThanSize = 999;
        start.DateFilterMode = TDateFilterMode::OlderThan;
        start.SizeFilterMode = TSizeFilterMode::SmallerThan;
        THarness h(start);
        // Leaves another page in front before the showing, to prove that Show goes back to the
        // General page and puts the focus in the search text.
        h.Dlg.PageControl->setCurrentIndex(3);
        h.Show();

        QCOMPARE(h.Dlg.PageControl->currentWidget(), h.Dlg.General);
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.SearchString);
        QCOMPARE(h.Dlg.SearchString->currentText(), QString("needle"));
        QCOMPARE(h.Dlg.FileSpec->currentText(), QString("*.c \"My Notes.txt\""));
        QCOMPARE(h.Dlg.Folders->currentText(), QString("/src \"/home/u/My Files\""));
        QVERIFY(h.Dlg.QuickSearch->isChecked());
        // Match Case is stored as on but Quick mode is chosen, so the box has to be checked and
        // disabled at the same time.
        QVERIFY(h.Dlg.MatchCase->isChecked());
        QVERIFY(!h.Dlg.MatchCase->isEnabled());
        QVERIFY(!h.Dlg.WholeWordsOnly->isEnabled());
        QVERIFY(h.Dlg.Invert->isChecked());
        QVERIFY(h.Dlg.SkipBinary->isChecked());
        QVERIFY(!h.Dlg.SkipText->isChecked());
        QVERIFY(h.Dlg.RecurseSubdirs->isChecked());
        QVERIFY(h.Dlg.FixedWidthFormat->isChecked());
        QCOMPARE(h.Dlg.FieldStart->value(), 5);
        QCOMPARE(h.Dlg.FieldWidth->value(), 12);
        QCOMPARE(h.Dlg.SeparatorChar->currentText(), QString("Tab"));
        QCOMPARE(h.Dlg.DateMinEdit->text(), QString("01/12/2023"));
        QCOMPARE(h.Dlg.DateMaxEdit->text(), QString("31/01/2024 13:45:00"));
        QCOMPARE(h.Dlg.SizeLessEdit->text(), QString("1"));
        QCOMPARE(h.Dlg.SizeGreaterEdit->text(), QString("0"));
        QCOMPARE(h.Dlg.SizeMaxEdit->text(), QString("100"));
        // The names cross over for dates: a file older than a number of days has an age greater
        // than it, so OlderThan belongs to the "Greater than" radio. For sizes, SmallerThan
        // belongs to "Less than".
        QVERIFY(h.Dlg.DateGreater->isChecked());
        QVERIFY(h.Dlg.SizeLess->isChecked());
        QVERIFY(h.Dlg.FileSpec->isVisible());
        QVERIFY(!h.Dlg.ZIPNote->isVisible());
        QVERIFY(h.Dlg.PageControl->isTabVisible(2));
    }

    void textFileFormatEnabling_data() {
        // The first column is the object name of the radio button, and the others tell which group
        // of controls it enables. In each row exactly one group is on.
        QTest::addColumn<QString>("radio");
        QTest::addColumn<bool>("normalLabels");
        QTest::addColumn<bool>("delimitedFields");
        QTest::addColumn<bool>("fixedFields");
        QTest::newRow("normal") << "NormalFormat" << true << false << false;
        QTest::newRow("delimited") << "DelimitedFormat" << false << true << false;
        QTest::newRow("fixed width") << "FixedWidthFormat" << false << false << true;
    }
    void textFileFormatEnabling() {
        QFETCH(QString, radio);
        QFETCH(bool, normalLabels);
        QFETCH(bool, delimitedFields);
        QFETCH(bool, fixedFields);
        THarness h;
        h.Show();
        // Brings the page to the front first, as a user would have to before reaching its radio
        // buttons.
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.TextFileFormat);
        Click(h.Dlg.findChild<QRadioButton*>(radio));
        QCOMPARE(h.Dlg.NormalLabel1->isEnabled(), normalLabels);
        QCOMPARE(h.Dlg.NormalLabel2->isEnabled(), normalLabels);
        // The casts give the list one element type; a braced list of different widget pointers has
        // none that the compiler could deduce.
        for (QWidget* w : {static_cast<QWidget*>(h.Dlg.SeparatorLabel),
                           static_cast<QWidget*>(h.Dlg.SeparatorChar),
                           static_cast<QWidget*>(h.Dlg.FieldNumberLabel),
                           static_cast<QWidget*>(h.Dlg.FieldNumber)})
            QCOMPARE(w->isEnabled(), delimitedFields);
        for (QWidget* w :
             {static_cast<QWidget*>(h.Dlg.FieldStartLabel), static_cast<QWidget*>(h.Dlg.FieldStart),
              static_cast<QWidget*>(h.Dlg.FieldWidthLabel),
              static_cast<QWidget*>(h.Dlg.FieldWidth)})
            QCOMPARE(w->isEnabled(), fixedFields);
        // Date and size radios never disable a field.
        Click(h.Dlg.DateNone);
        QVERIFY(h.Dlg.DateLessEdit->isEnabled() && h.Dlg.DateMinEdit->isEnabled());
    }

    // Goes through the three modes in one showing. Match Case is checked first, so the test also
    // sees that a change of mode only disables the box and does not clear it.
    void searchModeEnablesMatchCaseAndWholeWords() {
        THarness h;
        h.Show();
        Click(h.Dlg.MatchCase);
        QVERIFY(h.Dlg.MatchCase->isChecked());
        Click(h.Dlg.QuickSearch);
        QVERIFY(!h.Dlg.MatchCase->isEnabled());
        QVERIFY(!h.Dlg.WholeWordsOnly->isEnabled());
        QVERIFY(h.Dlg.MatchCase->isChecked()); // the mark stays
        // Going from Quick straight to Soundex must keep the box disabled; only Normal enables it
        // again.
        Click(h.Dlg.SoundexSearch);
        QVERIFY(!h.Dlg.MatchCase->isEnabled());
        Click(h.Dlg.NormalSearch);
        QVERIFY(h.Dlg.MatchCase->isEnabled());
        QVERIFY(h.Dlg.WholeWordsOnly->isEnabled());
    }

    // Each row changes one thing from a valid dialog and names the message,
    // page and focus that OK must give (no message: the dialog closes).
    void okChecks_data() {
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("fileSpec");
        QTest::addColumn<QString>("folders");
        QTest::addColumn<bool>("skipBoth");
        QTest::addColumn<QString>("dateRadio");
        QTest::addColumn<QString>("minDate");
        QTest::addColumn<QString>("maxDate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("focus");
        // A date that is valid in the format set by initTestCase. Rows that do not test dates use
        // it for both fields.
        const QString ok = "05/03/2024";
        const QString dateError =
            "Invalid date or date format. Months need to be specified as a number.";
        QTest::newRow("valid") << "hello"
                               << "NormalSearch" << false << "*.txt"
                               << "/tmp" << false << "DateNone" << ok << ok << ""
                               << ""
                               << "";
        QTest::newRow("empty search text")
            << ""
            << "NormalSearch" << false << "*.txt"
            << "/tmp" << false << "DateNone" << ok << ok << "No search string specified"
            << "General"
            << "SearchString";
        // An open bracket is an error only where the text is a regular expression. The next two
        // rows type the same text in Quick and Soundex mode and expect the dialog to accept it.
        QTest::newRow("( in normal mode") << "("
                                          << "NormalSearch" << false << "*.txt"
                                          << "/tmp" << false << "DateNone" << ok << ok
                                          << "Error in regular expression: Unmatched ("
                                          << "General"
                                          << "SearchString";
        QTest::newRow("( in quick mode") << "("
                                         << "QuickSearch" << false << "*.txt"
                                         << "/tmp" << false << "DateNone" << ok << ok << ""
                                         << ""
                                         << "";
        QTest::newRow("( in soundex mode") << "("
                                           << "SoundexSearch" << false << "*.txt"
                                           << "/tmp" << false << "DateNone" << ok << ok << ""
                                           << ""
                                           << "";
        // Match Case is on in this row, so the check of the pattern is also exercised with the
        // text as typed.
        QTest::newRow("[ in normal mode") << "a[b"
                                          << "NormalSearch" << true << "*.txt"
                                          << "/tmp" << false << "DateNone" << ok << ok
                                          << "Error in regular expression: Unmatched ["
                                          << "General"
                                          << "SearchString";
        QTest::newRow("empty file specification")
            << "hello"
            << "NormalSearch" << false << ""
            << "/tmp" << false << "DateNone" << ok << ok << "Error in filename specification"
            << "General"
            << "FileSpec";
        // Blanks are not the same as an empty field: three blanks pass the check, while the empty
        // text of the row above is refused. What is stored then is tested in
        // blanksOnlyFileSpecLeavesFileSpecsEmpty.
        QTest::newRow("blanks-only file specification")
            << "hello"
            << "NormalSearch" << false << "   "
            << "/tmp" << false << "DateNone" << ok << ok << ""
            << ""
            << "";
        QTest::newRow("empty folders")
            << "hello"
            << "NormalSearch" << false << "*.txt"
            << "" << false << "DateNone" << ok << ok << "Error in folder specification"
            << "General"
            << "Folders";
        // This error belongs to two boxes together, so no field is named to take the focus.
        QTest::newRow("skip text and binary")
            << "hello"
            << "NormalSearch" << false << "*.txt"
            << "/tmp" << true << "DateNone" << ok << ok
            << "Skip Text AND Skip Binary selected - no files would be searched!"
            << "General"
            << "";
        // A filter by days does not use the two dates, yet they are checked as soon as a date
        // filter is chosen. The month is written as a name, which is refused.
        QTest::newRow("month name with a days filter")
            << "hello"
            << "NormalSearch" << false << "*.txt"
            << "/tmp" << false << "DateLess"
            << "05/Mar/2024" << ok << dateError << "Filters"
            << "DateMinEdit";
        // The text has the right form, but there is no 31 February, so the value has to be checked
        // as well as the pattern. The focus goes to the second date field because the first is
        // valid.
        QTest::newRow("bad upper date")
            << "hello"
            << "NormalSearch" << false << "*.txt"
            << "/tmp" << false << "DateBetween" << ok << "31/02/2024" << dateError << "Filters"
            << "DateMaxEdit";
        // Without a date filter the dates are not looked at, so even "March" and an empty field
        // let the dialog close.
        QTest::newRow("bad date without date filter") << "hello"
                                                      << "NormalSearch" << false << "*.txt"
                                                      << "/tmp" << false << "DateNone"
                                                      << "March"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "";
        // A time after the date is optional and may be given without seconds.
        QTest::newRow("date with time") << "hello"
                                        << "NormalSearch" << false << "*.txt"
                                        << "/tmp" << false << "DateBetween"
                                        << "05/03/2024 10:30" << ok << ""
                                        << ""
                                        << "";
    }
    void okChecks() {
        QFETCH(QString, searchText);
        QFETCH(QString, mode);
        QFETCH(bool, matchCase);
        QFETCH(QString, fileSpec);
        QFETCH(QString, folders);
        QFETCH(bool, skipBoth);
        QFETCH(QString, dateRadio);
        QFETCH(QString, minDate);
        QFETCH(QString, maxDate);
        QFETCH(QString, message);
        QFETCH(QString, page);
        QFETCH(QString, focus);

        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), searchText);
        // The mode is set before Match Case, because Quick and Soundex disable that box.
        Click(h.Dlg.findChild<QRadioButton*>(mode));
        // A click toggles, so it is made only when the box does not yet have the wanted state, and
        // only when it can be clicked.
        if (h.Dlg.MatchCase->isEnabled() && h.Dlg.MatchCase->isChecked() != matchCase)
            Click(h.Dlg.MatchCase);
        TypeInto(h.Dlg.FileSpec->lineEdit(), fileSpec);
        TypeInto(h.Dlg.Folders->lineEdit(), folders);
        if (skipBoth) {
            Click(h.Dlg.SkipText);
            Click(h.Dlg.SkipBinary);
        }
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.Filters);
        Click(h.Dlg.findChild<QRadioButton*>(dateRadio));
        TypeInto(h.Dlg.DateMinEdit, minDate);
        TypeInto(h.Dlg.DateMaxEdit, maxDate);
        // Leaves a page in front that no error belongs to. The dialog itself must then bring up
        // the page of the wrong field, or the check of the page fails.
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.RegExpHelp);
        h.PressOK();
        if (message.isEmpty()) {
            // If a message came up where none was expected, its text becomes the failure message.
            QVERIFY2(h.Log.Messages.empty(), qPrintable(h.Log.LastText()));
            QVERIFY(h.Accepted());
            return;
        }
        // Exactly one message: the checks stop at the first error.
        QCOMPARE(h.Log.Messages.size(), std::size_t(1));
        QCOMPARE(h.Log.Messages[0].Caption, QString("Search Criteria Error"));
        QCOMPARE(h.Log.Messages[0].Title, QString("Invalid Criteria:"));
        QCOMPARE(h.Log.Messages[0].Text, message);
        QVERIFY(h.Dlg.isVisible());
        QCOMPARE(h.Dlg.PageControl->currentWidget()->objectName(), page);
        // Without a field to go to, the focus stays where the user was.
        QCOMPARE(h.Dlg.focusWidget()->objectName(), focus.isEmpty() ? QString("OKButton") : focus);
    }

    void patternIsCheckedAsTheEngineCompilesIt() {
        THarness h;
        std::vector<std::string> compiled;
        // Takes the place of the real pattern check and records what it is given. An empty result
        // means that the pattern is good.
        h.Dlg.CheckPattern = [&](const std::string& pattern) {
            compiled.push_back(pattern);
            return std::string();
        };
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), "a\\w[x-z]");
        // Adds a letter outside ASCII to the typed text. Its two UTF-8 bytes, C3 A9, must reach
        // the check unchanged in both rounds.
        h.Dlg.SearchString->lineEdit()->insert(QString::fromUtf8("é"));
        h.PressOK();
        QVERIFY(h.Accepted());
        // The second round types nothing and starts from the stored text. That the pattern then
        // arrives in lower case shows that the upper-case form went to the check alone and was not
        // saved.
        h.Show();
        Click(h.Dlg.MatchCase);
        h.PressOK();
        QVERIFY(h.Accepted());
        // Upper-cased (ASCII letters only) unless Match Case is on.
        QCOMPARE(compiled, (std::vector<std::string>{"A\\W[X-Z]\xc3\xa9", "a\\w[x-z]\xc3\xa9"}));
    }

    void failedCheckWritesNothingBeforeIt() {
        TSearchData start = StartingSearchData();
        THarness h(start);
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), "");
        // The file specification is valid and Invert is switched, but the search text is checked
        // before either is written. Both must still have their starting values after the error.
        TypeInto(h.Dlg.FileSpec->lineEdit(), "*.c");
        Click(h.Dlg.Invert);
        h.PressOK();
        QCOMPARE(h.Log.LastText(), QString("No search string specified"));
        QCOMPARE(Texts(h.Data.FileSpecs), QStringList({"*.txt"}));
        QCOMPARE(h.Data.SearchString, std::string("Not specified"));
        QVERIFY(!h.Data.Invert);
        // A refused text is not added to the history.
        QCOMPARE(h.Dlg.SearchString->count(), 0);
    }

    // OK checks and writes field by field in a fixed order, and an error does not undo what came
    // before it. Two refused attempts show where the writing stops; code that reads the data after
    // a refusal must expect such a mix.
    void fieldsWrittenBeforeAFailedCheckStay() {
        THarness h;
        h.Show();
        // A rejected folder text: the file specifications are already replaced.
        TypeInto(h.Dlg.SearchString->lineEdit(), "word");
        TypeInto(h.Dlg.FileSpec->lineEdit(), "*.c *.h");
        TypeInto(h.Dlg.Folders->lineEdit(), "");
        h.PressOK();
        QCOMPARE(h.Log.LastText(), QString("Error in folder specification"));
        QCOMPARE(Texts(h.Data.FileSpecs), QStringList({"*.c", "*.h"}));
        // The search text is valid, but it is written only after the folders have passed, so the
        // data still holds the starting text.
        QCOMPARE(h.Data.SearchString, std::string("Not specified"));

        // A rejected date: everything up to the text file format is written,
        // the filters are not.
        TypeInto(h.Dlg.Folders->lineEdit(), "/var");
        Click(h.Dlg.Invert);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.TextFileFormat);
        Click(h.Dlg.DelimitedFormat);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.Filters);
        Click(h.Dlg.SizeBetween);
        // A date filter has to be chosen, or the wrong date would not be checked at all.
        Click(h.Dlg.DateBetween);
        TypeInto(h.Dlg.DateMinEdit, "yesterday");
        h.PressOK();
        QCOMPARE(h.Log.LastText(),
                 QString("Invalid date or date format. Months need to be specified as a number."));
        QCOMPARE(h.Data.SearchString, std::string("word"));
        QCOMPARE(Texts(h.Data.Folders), QStringList({"/var"}));
        QVERIFY(h.Data.Invert);
        QCOMPARE(int(h.Data.TextFileFormat), 1);
        // The size filter was chosen and had no error, yet it is not stored: the dates are checked
        // before either filter is written.
        QCOMPARE(int(h.Data.SizeFilterMode), 0);
        QCOMPARE(int(h.Data.DateFilterMode), 0);
        // The text is in the history although the dialog was never accepted: it is added once the
        // search text passes.
        QCOMPARE(ComboItems(h.Dlg.SearchString), QStringList({"word"}));

        // Cancel keeps what was written.
        Click(h.Dlg.CancelButton);
        QCOMPARE(h.Dlg.result(), int(QDialog::Rejected));
        QVERIFY(h.Data.Invert);
    }

    void searchFilesInListHidesTheFileRowsButStillChecksThem() {
        TSearchData start = StartingSearchData();
        start.SearchFilesInList = true;
        // The list is emptied so that the hidden field is empty too. The dialog still refuses it,
        // although the user cannot see the field in this showing.
        start.FileSpecs.clear();
        THarness h(start);
        h.Show();
        // The element type is spelled out because the controls are of different classes and the
        // list needs one common pointer type.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 h.Dlg.FileSpec, h.Dlg.FileSpecLabel, h.Dlg.Folders, h.Dlg.FolderLabel,
                 h.Dlg.PickFolder, h.Dlg.BevelOne, h.Dlg.BevelTwo, h.Dlg.CountFilesFirst,
                 h.Dlg.RecurseSubdirs, h.Dlg.SkipText, h.Dlg.SkipBinary, h.Dlg.SkipUnderscoreDirs,
                 h.Dlg.SearchZIPs})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(h.Dlg.ZIPNote->isVisible());
        // Position 2 is the Filters page. Its tab is hidden together with the file fields, since
        // the files are already given.
        QVERIFY(!h.Dlg.PageControl->isTabVisible(2));

        h.PressOK();
        QCOMPARE(h.Log.LastText(), QString("Error in filename specification"));
        QVERIFY(h.Dlg.isVisible());

        // The next showing for a walk brings everything back.
        Click(h.Dlg.CancelButton);
        // The dialog reads the same data object at each showing, so changing it between two
        // showings is enough to switch the layout back.
        h.Data.SearchFilesInList = false;
        h.Data.FileSpecs = {"*.txt"};
        h.Show();
        QVERIFY(h.Dlg.FileSpec->isVisible());
        QVERIFY(!h.Dlg.ZIPNote->isVisible());
        QVERIFY(h.Dlg.PageControl->isTabVisible(2));
        h.PressOK();
        QVERIFY(h.Accepted());
    }

    void searchFilesInListShowsTheHiddenFiltersPageForABadDate() {
        TSearchData start = StartingSearchData();
        start.SearchFilesInList = true;
        // With a date filter stored, the dates are checked on OK even though their page has no
        // visible tab.
        start.DateFilterMode = TDateFilterMode::NewerThan;
        THarness h(start);
        h.Show();
        // The text is set directly because the page is hidden and a user could not type there.
        h.Dlg.DateMinEdit->setText("05/Mar/2024"); // as a .par file may leave it
        h.PressOK();
        QCOMPARE(h.Log.LastText(),
                 QString("Invalid date or date format. Months need to be specified as a number."));
        // The page comes to the front without its tab, so the date can be mended.
        QCOMPARE(h.Dlg.PageControl->currentWidget(), h.Dlg.Filters);
        QVERIFY(h.Dlg.DateMinEdit->isVisible());
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.DateMinEdit);
        QVERIFY(!h.Dlg.PageControl->isTabVisible(2));
        TypeInto(h.Dlg.DateMinEdit, "05/03/2024");
        h.PressOK();
        QVERIFY(h.Accepted());
    }

    void defaultMessageUsesTheSharedInfoDlg() {
        // Built without the harness, whose log would catch the message: this test is about the
        // path that shows a real message dialog.
        TSearchData data = StartingSearchData();
        TSearchDlg dlg(data);
        TInfoDlg shared;
        dlg.SetInfoDlg(&shared);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        TypeInto(dlg.SearchString->lineEdit(), "");
        QWidget* shownModal = nullptr;
        // Plays the user who reads the message and presses OK.
        QTimer::singleShot(0, &dlg, [&] {
            shownModal = QApplication::activeModalWidget();
            QTest::keyClick(&shared, Qt::Key_Return);
        });
        Click(dlg.OKButton);
        QCOMPARE(shownModal, static_cast<QWidget*>(&shared));
        QVERIFY(!shared.isVisible());
        // The shared dialog is hidden but keeps its texts, so they can be read after it has been
        // closed.
        QCOMPARE(shared.windowTitle(), QString("Search Criteria Error"));
        QCOMPARE(shared.Title->text(), QString("Invalid Criteria:"));
        QCOMPARE(shared.InfoText->text(), QString("No search string specified"));
        QVERIFY(dlg.isVisible());
    }

    void anExceptionInAHandlerIsReportedAndTheDialogStaysOpen() {
        THarness h;
        // The return type has to be written out: the body only throws, so it would otherwise be
        // taken as void and not fit the callback.
        h.Dlg.CheckPattern = [](const std::string&) -> std::string {
            throw std::runtime_error("pattern store unavailable");
        };
        h.Show();
        QString caption, text;
        // Reads the box and closes it from inside its own event loop. Without the accept, PressOK
        // would not return.
        QTimer::singleShot(0, &h.Dlg, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        h.PressOK();
        // The caption ends with a blank, and the comparison is exact, so the blank is part of what
        // is tested.
        QCOMPARE(caption, QString("Lintrove "));
        QCOMPARE(text, QString("pattern store unavailable"));
        QVERIFY(h.Dlg.isVisible());
    }

    void blanksOnlyFileSpecLeavesFileSpecsEmpty() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.FileSpec->lineEdit(), "   ");
        h.PressOK();
        QVERIFY(h.Accepted());
        // The blanks are accepted but yield no entry: the stored list is empty and does not hold
        // an entry made of blanks.
        QVERIFY(h.Data.FileSpecs.empty());
    }

    void sizesAreThousands_data() {
        // Loading divides by 1000 and OK multiplies back, so accepting without a change can alter
        // the value: 1500 is shown as 1 and stored as 1000, and 999 becomes 0. A value above the
        // range is held at the limit: 5000000 would be 5000, is shown as 1000 and is stored as
        // 1000000.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("storedAfterOK");
        QTest::newRow("1500 bytes") << 1500 << 1 << 1000;
        QTest::newRow("999 bytes") << 999 << 0 << 0;
        QTest::newRow("100000 bytes") << 100000 << 100 << 100000;
        QTest::newRow("beyond the range") << 5000000 << 1000 << 1000000;
    }
    void sizesAreThousands() {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, storedAfterOK);
        TSearchData start = StartingSearchData();
        // One value goes into all four size fields, so one row tests the four conversions
        // together.
        start.MinSize = start.MaxSize = start.LessThanSize = start.GreaterThanSize = stored;
        THarness h(start);
        h.Show();
        for (QSpinBox* spin :
             {h.Dlg.SizeMinEdit, h.Dlg.SizeMaxEdit, h.Dlg.SizeLessEdit, h.Dlg.SizeGreaterEdit})
            QCOMPARE(spin->text(), QString::number(shown));
        h.PressOK();
        QVERIFY(h.Accepted());
        QCOMPARE(h.Data.MinSize, storedAfterOK);
        QCOMPARE(h.Data.MaxSize, storedAfterOK);
        QCOMPARE(h.Data.LessThanSize, storedAfterOK);
        QCOMPARE(h.Data.GreaterThanSize, storedAfterOK);
    }

    void filterRadios_data() {
        // The stored numbers do not follow the order of the rows: "less" is 2 and "greater" is 1,
        // for dates as for sizes. They are written as plain numbers so that a reordered
        // enumeration makes the test fail.
        QTest::addColumn<QString>("dateRadio");
        QTest::addColumn<int>("dateMode");
        QTest::addColumn<QString>("sizeRadio");
        QTest::addColumn<int>("sizeMode");
        QTest::newRow("none") << "DateNone" << 0 << "SizeNone" << 0;
        QTest::newRow("less") << "DateLess" << 2 << "SizeLess" << 2;
        QTest::newRow("greater") << "DateGreater" << 1 << "SizeGreater" << 1;
        QTest::newRow("between") << "DateBetween" << 3 << "SizeBetween" << 3;
    }
    void filterRadios() {
        QFETCH(QString, dateRadio);
        QFETCH(int, dateMode);
        QFETCH(QString, sizeRadio);
        QFETCH(int, sizeMode);
        THarness h;
        h.Show();
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.Filters);
        Click(h.Dlg.findChild<QRadioButton*>(dateRadio));
        Click(h.Dlg.findChild<QRadioButton*>(sizeRadio));
        // Less than reads the less-than days, greater than the greater-than days.
        TypeInto(h.Dlg.DateLessEdit, "3");
        TypeInto(h.Dlg.DateGreaterEdit, "40");
        TypeInto(h.Dlg.SizeLessEdit, "2");
        TypeInto(h.Dlg.SizeGreaterEdit, "9");
        h.PressOK();
        QVERIFY(h.Accepted());
        QCOMPARE(int(h.Data.DateFilterMode), dateMode);
        QCOMPARE(int(h.Data.SizeFilterMode), sizeMode);
        QCOMPARE(h.Data.LessThanDays, 3);
        QCOMPARE(h.Data.GreaterThanDays, 40);
        QCOMPARE(h.Data.LessThanSize, 2000);
        QCOMPARE(h.Data.GreaterThanSize, 9000);

        // The next showing checks the radio of the stored mode.
        h.Show();
        QVERIFY(h.Dlg.findChild<QRadioButton*>(dateRadio)->isChecked());
        QVERIFY(h.Dlg.findChild<QRadioButton*>(sizeRadio)->isChecked());
    }

    void okWritesEveryOption() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), "needle");
        // Each click toggles, so the result depends on the starting data. Recursion and counting
        // start on and end off, while the other boxes start off and end on. Skip Binary is left
        // alone, as skipping both kinds of file would be refused.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
                 h.Dlg.WholeWordsOnly, h.Dlg.MatchCase, h.Dlg.Invert, h.Dlg.StopAfterFirst,
                 h.Dlg.SkipText, h.Dlg.SearchZIPs, h.Dlg.RecurseSubdirs, h.Dlg.CountFilesFirst,
                 h.Dlg.SkipUnderscoreDirs})
            Click(b);
        // Comes after the boxes, because Soundex disables Match Case and Whole Words. Their marks
        // stay, and both are still stored as on.
        Click(h.Dlg.SoundexSearch);
        h.Dlg.PageControl->setCurrentWidget(h.Dlg.TextFileFormat);
        Click(h.Dlg.DelimitedFormat);
        // The separator is typed into the box's edit field and not picked from its list.
        TypeInto(h.Dlg.SeparatorChar->lineEdit(), ";");
        TypeInto(h.Dlg.FieldNumber, "4");
        h.PressOK();
        QVERIFY(h.Accepted());
        QCOMPARE(h.Data.SearchString, std::string("needle"));
        QVERIFY(h.Data.WholeWordsOnly && h.Data.MatchCase && h.Data.Invert &&
                h.Data.StopAfterFirstMatch && h.Data.SkipTextFiles && h.Data.SearchZips &&
                h.Data.SkipUnderscoreDirs);
        QVERIFY(!h.Data.RecurseSubdirectories && !h.Data.CountFilesFirst &&
                !h.Data.SkipBinaryFiles);
        QCOMPARE(int(h.Data.SearchMode), 1);
        QCOMPARE(int(h.Data.TextFileFormat), 1);
        QCOMPARE(h.Data.SeparatorChar, std::string(";"));
        QCOMPARE(h.Data.FieldNumber, 4);
    }

    void enterInTheSearchTextPressesOK() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), "typed");
        // The key goes to the edit field inside the box, not to the dialog, so it must pass on
        // from there to the default button.
        QTest::keyClick(h.Dlg.SearchString->lineEdit(), Qt::Key_Return);
        QVERIFY(h.Accepted());
        QCOMPARE(h.Data.SearchString, std::string("typed"));
    }

    // Escape has to act as Cancel: nothing typed reaches the data or the history, and the next
    // showing loads the stored text again.
    void cancelKeepsParametersAndHistory() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString->lineEdit(), "typed");
        QTest::keyClick(&h.Dlg, Qt::Key_Escape);
        QCOMPARE(h.Dlg.result(), int(QDialog::Rejected));
        QCOMPARE(h.Data.SearchString, std::string("Not specified"));
        QCOMPARE(h.Dlg.SearchString->count(), 0);
        h.Show(); // what was typed is gone
        QCOMPARE(h.Dlg.SearchString->currentText(), QString("Not specified"));
    }

    void historyTakesNewTextsAtTheTopOnce() {
        THarness h;
        // Runs one accepted showing. A failed check in here returns from the lambda only, so the
        // test goes on, but Qt Test still counts it as failed.
        const auto accept = [&](const QString& text, const QString& spec, const QString& folder) {
            h.Show();
            TypeInto(h.Dlg.SearchString->lineEdit(), text);
            TypeInto(h.Dlg.FileSpec->lineEdit(), spec);
            TypeInto(h.Dlg.Folders->lineEdit(), folder);
            h.PressOK();
            QVERIFY(h.Accepted());
        };
        // The second round differs from the first only in case. "HELLO" and "*.TXT" count as known
        // and add nothing, so the first spelling stays, but "/tmp/a" is a new folder and goes on
        // top. In the third round "/tmp/A" is already in the list and keeps its place below
        // "/tmp/a"; known texts are not moved up.
        accept("Hello", "*.txt", "/tmp/A");
        accept("HELLO", "*.TXT", "/tmp/a");
        accept("world", "*.txt", "/tmp/A");
        QCOMPARE(ComboItems(h.Dlg.SearchString), QStringList({"world", "Hello"}));
        QCOMPARE(ComboItems(h.Dlg.FileSpec), QStringList({"*.txt"}));
        // Folder names differ by case on this system.
        QCOMPARE(ComboItems(h.Dlg.Folders), QStringList({"/tmp/a", "/tmp/A"}));
        // The box keeps the accepted text, not the list's first item.
        h.Show();
        QCOMPARE(h.Dlg.SearchString->currentText(), QString("world"));
    }

    void historyRoundTripsThroughTheStore() {
        lintrove::testing::TestFolder folder;
        const std::string file = folder / "registry.reg";
        {
            THarness h;
            // The three lists are search texts, file specifications and folders, from the top item
            // down. They differ in length and content, so mixed-up lists would be noticed.
            h.Dlg.SetHistory({"b", "a"}, {"*.c"}, {"/x", "/y"});
            TRegistry registry(file);
            h.Dlg.SaveHistory(registry);
        }
        THarness h;
        TRegistry registry(file);
        h.Dlg.LoadHistory(registry);
        QCOMPARE(ComboItems(h.Dlg.SearchString), QStringList({"b", "a"}));
        QCOMPARE(ComboItems(h.Dlg.FileSpec), QStringList({"*.c"}));
        QCOMPARE(ComboItems(h.Dlg.Folders), QStringList({"/x", "/y"}));
        // Loading does not change what the boxes show.
        h.Show();
        QCOMPARE(h.Dlg.SearchString->currentText(), QString("Not specified"));
    }

    void folderChooserReplacesTheFoldersText_data() {
        // The columns are what the chooser returns, what the box then shows and what OK stores. A
        // folder with a blank is shown in quotes and stored without them. An empty result means
        // that the chooser was cancelled, and the old text stays.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("with a blank") << "/home/u/My Files"
                                      << "\"/home/u/My Files\"" << QStringList{"/home/u/My Files"};
        QTest::newRow("plain") << "/srv/data"
                               << "/srv/data" << QStringList{"/srv/data"};
        QTest::newRow("cancelled") << ""
                                   << "/tmp /var" << QStringList{"/tmp", "/var"};
    }
    void folderChooserReplacesTheFoldersText() {
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QStringList, folders);
        THarness h;
        QString initial;
        // Takes the place of the system's folder dialog and records the text it is started with,
        // which is the whole content of the box and not just its first folder.
        h.Dlg.ChooseFolder = [&](QWidget*, const QString& start) {
            initial = start;
            return chosen;
        };
        // Set after the dialog was made but before it is shown, which is when the data is loaded
        // into the fields.
        h.Data.Folders = {"/tmp", "/var"};
        h.Show();
        Click(h.Dlg.PickFolder);
        QCOMPARE(initial, QString("/tmp /var"));
        QCOMPARE(h.Dlg.Folders->currentText(), shown);
        h.PressOK();
        QVERIFY(h.Accepted());
        QCOMPARE(Texts(h.Data.Folders), folders);
    }

    void helpOpensTheSearchDialogTopic() {
        THarness h;
        QStringList topics;
        h.Dlg.Help = [&](const QString& topic) { topics << topic; };
        h.Show();
        Click(h.Dlg.HelpButton);
        // Comparing the whole list also proves that one click asks for the topic just once.
        QCOMPARE(topics, QStringList({"html/search-dialog.htm"}));
        QVERIFY(h.Dlg.isVisible());
    }
};

QTEST_MAIN(SearchDlgTest)
#include "SearchDlgTest.moc"
