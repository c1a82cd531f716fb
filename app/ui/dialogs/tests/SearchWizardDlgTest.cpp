// SearchWizardDlgTest.cpp - the search assistant driven as a user would.
#include "ui/dialogs/SearchWizardDlg.h"
#include "DialogTestSupport.h"
#include "platform/persistence/Registry.h"
#include "support/TestFolder.h"
#include "ui/dialogs/FolderTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace lintrove;
using lintrove::testing::Click;
using lintrove::testing::StartingSearchData;
using lintrove::testing::Texts;
using lintrove::testing::TypeInto;

namespace {

using THarness = lintrove::testing::TSearchDialogHarness<TSearchWizardDlg>;

// Drives the search wizard with simulated clicks and keys, then compares its widgets and the
// search parameters with what they should hold. Each test builds its own harness h: h.Data is what
// the dialog loads when h.Show opens it and what Finish writes back, and h.Dlg gives direct access
// to the widgets. The small list helpers turn a list widget into plain strings and pick entries
// with the mouse. Mouse steps need a shown dialog with the right page in front, so tests call Show
// and then ShowPage or Next before they touch a list. Stored choices travel between dialogs only
// through a registry file in a temporary folder.
QStringList Entries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// The result follows the order of the list, not the order in which the entries were clicked.
QStringList SelectedEntries(const QListWidget* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) entries << list->item(i)->text();
    return entries;
}

// Selects the named entries as a user does: a click on the first, Ctrl+click
// on the others.
void Select(QListWidget* list, const QStringList& names) {
    bool first = true;
    for (const QString& name : names) {
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        // By default this macro returns from the helper alone, so an unknown name records a
        // failure while the calling test runs on.
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        const QRect rect = list->visualItemRect(found.first());
        // visualItemRect answers in viewport coordinates, so the click must go to the viewport and
        // not to the list itself. The plain first click replaces an older selection; Ctrl then
        // adds to it. Naming an entry twice would switch it off again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier, rect.center());
        first = false;
    }
}

void DoubleClick(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    const QPoint at = list->visualItemRect(found.first()).center();
    // Qt's item views report a double-click only for the entry that was pressed just before, so a
    // plain click at the same point has to come first.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row. The class has no
// fields, so no test depends on what another left in it.
class SearchWizardDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so every harness is built after the date
    // formats are set.
    void initTestCase() { InitDateFormats("en_GB"); }

    // Show is not called here: the captions, labels and built-in choices must be in place once the
    // dialog is constructed.
    void pagesHoldTheirTexts() {
        THarness h;
        QCOMPARE(h.Dlg.windowTitle(), QString("Search Assistant"));
        QCOMPARE(h.Dlg.CancelBtn->text(), QString("&Cancel"));
        QCOMPARE(h.Dlg.BackBtn->text(), QString("< &Back"));
        QCOMPARE(h.Dlg.NextBtn->text(), QString("&Next >"));
        QCOMPARE(h.Dlg.FinishBtn->text(), QString("&Finish"));
        QCOMPARE(h.Dlg.NormalSearch->text(), QString("Normal (regular expressions)"));
        QCOMPARE(h.Dlg.SoundexSearch->text(), QString("Soundex - 'sounds like'"));
        QCOMPARE(h.Dlg.QuickSearch->text(), QString("Quick (no regular expressions)"));
        QCOMPARE(h.Dlg.MatchCase->text(), QString("Match case"));
        QCOMPARE(h.Dlg.WholeWordsOnly->text(), QString("Find whole words only"));
        QCOMPARE(h.Dlg.RecurseSubdirs->text(), QString("&Search in subfolders"));
        // A picture that failed to load would give a null pixmap of size 0 x 0, so the size also
        // proves that the image was found.
        QCOMPARE(h.Dlg.Bitmap->pixmap().size(), QSize(98, 198));
        QStringList shown;
        // findChildren descends through all pages of the notebook, hidden ones too, so one pass
        // gathers the labels of the whole wizard whichever page is in front.
        for (const QLabel* label : h.Dlg.Notebook->findChildren<QLabel*>())
            shown << label->text();
        for (const char* text :
             {"Welcome to Lintrove Search Assistant",
              "The Search Assistant will help you set up and start a search.",
              "What text do you want to find?", "What type of search do you want to do?",
              "Which folders do you want to search in?",
              "Navigate the folders in the left-hand list, then click on the > button to \n"
              "include in the search.",
              "Include", "What files do you want to search?",
              "Double-click on the types of files you want to search in the left-hand\n"
              "list, or type a new extension in the Custom File Specification box.",
              "File Types", "Custom file specification:", "Congratulations!",
              "You are now ready to search. Press the Finish button to go!",
              "When you are familiar with the way Lintrove works, \n"
              "you may wish to switch to Expert mode.\n"
              "You can do this by selecting 'Expert Mode' on the 'Options' menu."})
            QVERIFY2(shown.contains(QString::fromLatin1(text)), text);
        // The 13 built-in choices in sorted order. Tests further down count from this number.
        QCOMPARE(Entries(h.Dlg.SrcList),
                 QStringList({"*.*", "*.c", "*.cpp", "*.dll", "*.doc", "*.exe", "*.h", "*.htm",
                              "*.html", "*.java", "*.pas", "*.rtf", "*.txt"}));
    }

    // Every value set here goes in through the parameters before Show, so the checks prove that
    // showing the dialog copies them into the widgets.
    void showStartsOnTheFirstPage() {
        TSearchData start = StartingSearchData();
        start.SearchString = "abc";
        start.SearchMode = TSearchMode::Soundex;
        start.MatchCase = true;
        start.RecurseSubdirectories = false;
        THarness h(start);
        h.Show();
        QCOMPARE(h.Dlg.CurrentPage(), 0);
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.SearchString);
        QCOMPARE(h.Dlg.SearchString->text(), QString("abc"));
        QVERIFY(h.Dlg.SoundexSearch->isChecked());
        // Soundex greys out the two options but leaves their check marks alone: MatchCase stays
        // ticked while disabled, so the user's choice survives a change of mode.
        QVERIFY(h.Dlg.MatchCase->isChecked() && !h.Dlg.MatchCase->isEnabled());
        QVERIFY(!h.Dlg.WholeWordsOnly->isEnabled());
        QVERIFY(!h.Dlg.RecurseSubdirs->isChecked());
        // The button follows the custom specification field, which is empty at this point.
        QVERIFY(!h.Dlg.FileSpecEditInclButton->isEnabled());
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.txt"}));
        QCOMPARE(Entries(h.Dlg.DirectoryList), QStringList({"/tmp"}));
        // The folder list starts at the current folder.
        QCOMPARE(h.Dlg.CurrentPath->text(), QDir::currentPath());
        // Leaving Soundex must enable both options at once, without showing the dialog again.
        Click(h.Dlg.NormalSearch);
        QVERIFY(h.Dlg.MatchCase->isEnabled() && h.Dlg.WholeWordsOnly->isEnabled());
    }

    // Each list holds the page expected after each press, starting from page 0. When the search
    // runs over files already listed, the folder page 1 and the file type page 2 have no use, so
    // Next leads from 0 straight to 3 and Back from 3 to 0.
    void nextAndBack_data() {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<QList<int>>("nextPages");
        QTest::addColumn<QList<int>>("backPages");
        QTest::newRow("walk") << false << QList<int>{1, 2, 3} << QList<int>{2, 1, 0};
        QTest::newRow("search files in list") << true << QList<int>{3} << QList<int>{0};
    }
    void nextAndBack() {
        QFETCH(bool, inList);
        QFETCH(QList<int>, nextPages);
        QFETCH(QList<int>, backPages);
        TSearchData start = StartingSearchData();
        start.SearchFilesInList = inList;
        THarness h(start);
        h.Show();
        // Finish can be pressed on every page, but the default button, the one Enter triggers,
        // changes from Next to Finish on page 3. On page 0 Back is off, on page 3 Next is off.
        const auto checkButtons = [&] {
            const int page = h.Dlg.CurrentPage();
            QCOMPARE(h.Dlg.NextBtn->isEnabled(), page < 3);
            QCOMPARE(h.Dlg.BackBtn->isEnabled(), page > 0);
            QVERIFY(h.Dlg.FinishBtn->isEnabled());
            QCOMPARE(h.Dlg.NextBtn->isDefault(), page < 3);
            QCOMPARE(h.Dlg.FinishBtn->isDefault(), page == 3);
        };
        // Covers page 0 before the first press; the loops check only the pages they arrive at.
        checkButtons();
        for (int page : nextPages) {
            Click(h.Dlg.NextBtn);
            QCOMPARE(h.Dlg.CurrentPage(), page);
            checkButtons();
        }
        for (int page : backPages) {
            Click(h.Dlg.BackBtn);
            QCOMPARE(h.Dlg.CurrentPage(), page);
            checkButtons();
        }
        // ShowPage keeps within the pages.
        h.Dlg.ShowPage(7);
        QCOMPARE(h.Dlg.CurrentPage(), 3);
        h.Dlg.ShowPage(-1);
        QCOMPARE(h.Dlg.CurrentPage(), 0);
    }

    void enterPressesNextThenFinish() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString, "word");
        // A line edit does not consume Return, so the key travels up to the dialog, which clicks
        // its default button. On page 0 that is Next.
        QTest::keyClick(h.Dlg.SearchString, Qt::Key_Return);
        QCOMPARE(h.Dlg.CurrentPage(), 1);
        // Jumping to the last page makes Finish the default button, so the same key now ends the
        // dialog. The text typed above and the starting lists satisfy the checks that Finish
        // makes.
        h.Dlg.ShowPage(3);
        QTest::keyClick(&h.Dlg, Qt::Key_Return);
        QVERIFY(h.Accepted());
    }

    void severalChoicesArriveInReverseOrder() {
        THarness h;
        // Cleared before Show, because Show fills the include list from these parameters;
        // otherwise the starting *.txt would be in the list as well.
        h.Data.FileSpecs.clear();
        h.Show();
        h.Dlg.ShowPage(2);
        Select(h.Dlg.SrcList, {"*.c", "*.h"});
        Click(h.Dlg.IncludeBtn);
        // A multiple selection arrives back to front: *.c and *.h are selected in that order, and
        // *.h comes out first.
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.h", "*.c"}));
        // The choices stay, and the first of them stays selected.
        QVERIFY(h.Dlg.SrcList->findItems("*.c", Qt::MatchExactly).size() == 1);
        QCOMPARE(SelectedEntries(h.Dlg.SrcList), QStringList({"*.c", "*.h"}));
        // The click was on the include button, yet the keyboard focus must be back in the list so
        // that the user can go on choosing.
        QCOMPARE(h.Dlg.focusWidget(), h.Dlg.SrcList);
        QVERIFY(h.Dlg.ExcludeBtn->isEnabled());
    }

    // Specifications are compared without regard to case, and the spelling that came first stays:
    // neither *.txt by double-click nor *.Txt by typing may join or replace *.TXT.
    void includingADuplicateInOtherCaseAddsNothing() {
        TSearchData start = StartingSearchData();
        start.FileSpecs = {"*.TXT"};
        THarness h(start);
        h.Show();
        h.Dlg.ShowPage(2);
        DoubleClick(h.Dlg.SrcList, "*.txt");
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.TXT"}));
        TypeInto(h.Dlg.FileSpecEdit, "*.Txt");
        Click(h.Dlg.FileSpecEditInclButton);
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.TXT"}));
        // MatchFixedString ignores case by default, so a count of one shows that the typed *.Txt
        // was not added to the choices beside the built-in *.txt.
        QCOMPARE(h.Dlg.SrcList->findItems("*.txt", Qt::MatchFixedString).size(), 1);
    }

    void customSpecificationBecomesASortedStoredChoice() {
        lintrove::testing::TestFolder folder;
        const std::string file = folder / "registry.reg";
        {
            // This dialog and its registry object are gone at the end of the block, before the
            // second pair opens the same file. The new choice can therefore reach the second
            // dialog only through what was saved.
            THarness h;
            h.Show();
            h.Dlg.ShowPage(2);
            QVERIFY(!h.Dlg.FileSpecEditInclButton->isEnabled());
            TypeInto(h.Dlg.FileSpecEdit, "*.log");
            QVERIFY(h.Dlg.FileSpecEditInclButton->isEnabled());
            Click(h.Dlg.FileSpecEditInclButton);
            // A typed specification goes to the end of the include list, which keeps the order of
            // arrival, while the choices on the left are kept sorted.
            QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.txt", "*.log"}));
            // Including empties the field, and the empty field in turn disables the button, so a
            // second click cannot add the same text again.
            QVERIFY(h.Dlg.FileSpecEdit->text().isEmpty());
            QVERIFY(!h.Dlg.FileSpecEditInclButton->isEnabled());
            TRegistry registry(file);
            h.Dlg.SaveFilespecChoices(registry);
        }
        THarness h;
        TRegistry registry(file);
        h.Dlg.LoadFilespecChoices(registry);
        // The 13 built-in choices plus *.log, which must stand between *.java and *.pas and not at
        // the end.
        QCOMPARE(Entries(h.Dlg.SrcList),
                 QStringList({"*.*", "*.c", "*.cpp", "*.dll", "*.doc", "*.exe", "*.h", "*.htm",
                              "*.html", "*.java", "*.log", "*.pas", "*.rtf", "*.txt"}));
    }

    // The store reads back 21 choices: past them the oldest custom choice
    // goes, never a built-in one, and what the list shows is what the next
    // start shows, through several restarts.
    void choicesPastTheStoredLimitDropTheOldestCustomOne() {
        lintrove::testing::TestFolder folder;
        const std::string file = folder / "registry.reg";
        // One session of the program: load the stored choices, type the new ones, note what the
        // list shows and save. A second dialog then loads the same file and must show the same
        // list. Successive calls share the file, so each one continues from the state the last one
        // saved.
        const auto addAndRestart = [&](const QStringList& specs) {
            QStringList shown;
            {
                THarness h;
                TRegistry registry(file);
                // Loading comes before typing, so that choices from earlier sessions count towards
                // the limit and keep their age.
                h.Dlg.LoadFilespecChoices(registry);
                h.Show();
                h.Dlg.ShowPage(2);
                for (const QString& spec : specs) {
                    TypeInto(h.Dlg.FileSpecEdit, spec);
                    Click(h.Dlg.FileSpecEditInclButton);
                }
                shown = Entries(h.Dlg.SrcList);
                h.Dlg.SaveFilespecChoices(registry);
            }
            THarness h;
            TRegistry registry(file);
            h.Dlg.LoadFilespecChoices(registry);
            // The reloaded list is the one the user last saw.
            [&] { QCOMPARE(Entries(h.Dlg.SrcList), shown); }();
            // Reached even if the comparison fails: the macro's bare return leaves only the small
            // void lambda around it, as it could not stand in a lambda that has to return a list.
            return shown;
        };
        // 13 built-in choices and 5 typed ones make 18, below the limit of 21, so nothing is
        // dropped yet.
        QStringList shown = addAndRestart({"*.a1", "*.a2", "*.a3", "*.a4", "*.z5"});
        QCOMPARE(shown.size(), 18);
        // 18 and 4 more would be 22, one too many, so exactly one choice has to go: *.a1, the
        // first one typed.
        shown = addAndRestart({"*.z6", "*.z7", "*.z8", "*.z9"});
        QCOMPARE(shown.size(), 21);
        QVERIFY(!shown.contains("*.a1"));
        QVERIFY(shown.contains("*.a2"));
        // The list is full now, so a single new choice pushes out the next oldest, *.a2. This
        // works only if the order of age has survived the restarts.
        shown = addAndRestart({"*.b1"});
        QCOMPARE(shown.size(), 21);
        QVERIFY(!shown.contains("*.a2"));
        // The final 21 are the 13 built-in choices and 8 custom ones: *.a3, *.a4, *.z5 to *.z9 and
        // *.b1.
        for (const std::string& builtIn : TSearchWizardDlg::BuiltInChoices())
            QVERIFY(shown.contains(QString::fromStdString(builtIn)));
    }

    void storedChoicesWithoutValueZeroKeepTheBuiltInList() {
        lintrove::testing::TestFolder folder;
        TRegistry registry(folder / "registry.reg");
        // The registry file is new, so the key has to be created here before a value can be
        // written.
        QVERIFY(registry.OpenKey(SettingsKeyPath("Filespec Choices"), true));
        // Only value 1 is written. Without value 0 the stored list counts as absent, and *.zzz
        // must be ignored and not merged into the built-in choices.
        registry.WriteString("1", "*.zzz");
        // The dialog is handed this same object and opens the key on its own, so the key is closed
        // first.
        registry.CloseKey();
        THarness h;
        h.Dlg.LoadFilespecChoices(registry);
        QCOMPARE(h.Dlg.SrcList->count(), 13);
        QVERIFY(h.Dlg.SrcList->findItems("*.zzz", Qt::MatchExactly).isEmpty());
    }

    void excludingMovesEntriesBackAndRestoresTheSelection() {
        TSearchData start = StartingSearchData();
        // Of these only *.c is also a built-in choice, so an excluded *.b has to be added to the
        // choices on the left.
        start.FileSpecs = {"*.a", "*.b", "*.c", "*.d"};
        THarness h(start);
        h.Show();
        h.Dlg.ShowPage(2);
        Select(h.Dlg.FileSpecList, {"*.b"});
        Click(h.Dlg.ExcludeBtn);
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.a", "*.c", "*.d"}));
        // The selection returns to the index that was removed: *.b stood at 1, and after its
        // removal *.c stands there.
        QCOMPARE(SelectedEntries(h.Dlg.FileSpecList), QStringList({"*.c"}));
        QCOMPARE(h.Dlg.SrcList->findItems("*.b", Qt::MatchExactly).size(), 1);
        QCOMPARE(h.Dlg.SrcList->item(0)->text(), QString("*.*"));
        QCOMPARE(h.Dlg.SrcList->item(1)->text(), QString("*.b")); // in its sorted place
        // The noted index lies beyond the end: the last entry is selected.
        Select(h.Dlg.FileSpecList, {"*.d"});
        // The plain click on *.d has replaced the selection of *.c, so only *.d leaves the list.
        Click(h.Dlg.ExcludeBtn);
        // *.d stood at index 2, but only indexes 0 and 1 are left, so the selection falls back to
        // *.c at 1.
        QCOMPARE(SelectedEntries(h.Dlg.FileSpecList), QStringList({"*.c"}));
        // Removing the last entries disables "<".
        Select(h.Dlg.FileSpecList, {"*.a", "*.c"});
        Click(h.Dlg.ExcludeBtn);
        QCOMPARE(h.Dlg.FileSpecList->count(), 0);
        QVERIFY(!h.Dlg.ExcludeBtn->isEnabled());
        // A double-click removes too.
        DoubleClick(h.Dlg.SrcList, "*.rtf");
        // The same gesture works in both directions: on the choices it includes the entry, on the
        // include list it takes it out again.
        DoubleClick(h.Dlg.FileSpecList, "*.rtf");
        QCOMPARE(h.Dlg.FileSpecList->count(), 0);
    }

    void foldersAreIncludedFromTheTree() {
        lintrove::testing::TestFolder folder;
        const QString root = QString::fromStdString(folder.Path);
        QVERIFY(QDir(root).mkpath("Work Area/deep"));
        // Differs from the folder above in case only. Opening it later must lead to this path and
        // not to Work Area.
        QVERIFY(QDir(root).mkpath("work area"));
        TSearchData start = StartingSearchData();
        // The list has to start empty for the exclude button to start disabled.
        start.Folders.clear();
        THarness h(start);
        h.Show();
        h.Dlg.ShowPage(1);
        QVERIFY(!h.Dlg.ExclDirBtn->isEnabled());
        h.Dlg.DirPicker->OpenFolder(root + "/Work Area/deep");
        QCOMPARE(h.Dlg.CurrentPath->text(), root + "/Work Area/deep");
        Click(h.Dlg.InclDirBtn);
        // The second click on the same folder must add nothing: three clicks in all lead to two
        // entries.
        Click(h.Dlg.InclDirBtn);
        h.Dlg.DirPicker->OpenFolder(root + "/work area");
        Click(h.Dlg.InclDirBtn);
        QCOMPARE(Entries(h.Dlg.DirectoryList),
                 QStringList({root + "/Work Area/deep", root + "/work area"}));
        QVERIFY(h.Dlg.ExclDirBtn->isEnabled());

        // The drive list: the root, the home folder, mounted file systems.
        QCOMPARE(h.Dlg.DrivePicker->itemText(0), QString("/"));
        QVERIFY(h.Dlg.DrivePicker->findText(QDir::homePath()) >= 0);
        h.Dlg.DrivePicker->setCurrentIndex(0);
        // setCurrentIndex called from code does not emit activated, which Qt reserves for a choice
        // by the user, so the test sends the signal itself.
        emit h.Dlg.DrivePicker->activated(0);
        QCOMPARE(h.Dlg.CurrentPath->text(), QString("/"));

        // The next showing reopens where the user last stood.
        h.Dlg.DirPicker->OpenFolder(root + "/work area");
        // Cancel closes the dialog, yet the place reached in the tree is remembered for the next
        // showing.
        Click(h.Dlg.CancelBtn);
        h.Show();
        QCOMPARE(h.Dlg.CurrentPath->text(), root + "/work area");
        // The label and the tree are checked apart, since the path could be shown without the
        // folder being selected in the tree.
        QCOMPARE(h.Dlg.DirPicker->SelectedPath(), root + "/work area");

        // Showing the dialog again went back to page 0, so the folder page must be brought forward
        // before its list can be clicked.
        h.Dlg.ShowPage(1);
        DoubleClick(h.Dlg.DirectoryList, root + "/Work Area/deep");
        // The folders included before Cancel are still listed. The removed one stood at index 0,
        // and the entry that moves up into its place becomes selected.
        QCOMPARE(Entries(h.Dlg.DirectoryList), QStringList({root + "/work area"}));
        QCOMPARE(SelectedEntries(h.Dlg.DirectoryList), QStringList({root + "/work area"}));
    }

    void aVanishedFolderReopensAtItsNearestParent() {
        lintrove::testing::TestFolder folder;
        const QString root = QString::fromStdString(folder.Path);
        QVERIFY(QDir(root).mkpath("gone"));
        THarness h;
        h.Show();
        h.Dlg.DirPicker->OpenFolder(root + "/gone");
        Click(h.Dlg.CancelBtn);
        // The folder is deleted only after the dialog has remembered it, so the next Show meets a
        // path that no longer exists and must climb to the closest parent that does, here the test
        // folder.
        QVERIFY(QDir(root).rmdir("gone"));
        h.Show();
        QCOMPARE(h.Dlg.CurrentPath->text(), root);
    }

    // Finish checks text, pattern, file types, folders in this order.
    void finishChecks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<bool>("withFolders");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        const QString noText = "You haven't entered the text you want to find. Press the OK "
                               "button below, then type the text in.";
        const QString noFiles = "You haven't entered which files you want to search. Press the "
                                "OK button below, then pick one or more filespecs from the list "
                                "on the left.";
        const QString noFolders = "You haven't entered which folders you want to search in. "
                                  "Press the OK button below, then pick one or more folders from "
                                  "the box on the left.";
        // The rows leave out more than one thing at a time, so each message proves the order of
        // the checks as well as its own text. Here everything is absent, but only the text is
        // reported.
        QTest::newRow("nothing") << ""
                                 << "NormalSearch" << false << false << noText << 0;
        // The empty lists are not reported either, because the pattern is checked before them.
        QTest::newRow("bad pattern")
            << "("
            << "NormalSearch" << false << false
            << "There is an error in the regular expression: Unmatched (. Please correct." << 0;
        // The same text passes in quick mode, which takes it literally, so the next check, for
        // file types, speaks up.
        QTest::newRow("quick mode takes (") << "("
                                            << "QuickSearch" << false << false << noFiles << 2;
        // File types are checked before folders although the folder page comes first in the
        // wizard, so the dialog goes to page 2 and not to 1.
        QTest::newRow("both lists empty") << "x"
                                          << "NormalSearch" << false << false << noFiles << 2;
        QTest::newRow("no folders") << "x"
                                    << "NormalSearch" << true << false << noFolders << 1;
        // An empty message stands for success; the page number is not looked at in this row.
        QTest::newRow("complete") << "x"
                                  << "SoundexSearch" << true << true << "" << 0;
    }
    void finishChecks() {
        QFETCH(QString, text);
        QFETCH(QString, mode);
        QFETCH(bool, withFiles);
        QFETCH(bool, withFolders);
        QFETCH(QString, message);
        QFETCH(int, page);
        TSearchData start = StartingSearchData();
        // Both lists are emptied so that they hold only what the row asks for.
        start.FileSpecs.clear();
        start.Folders.clear();
        if (withFiles) start.FileSpecs = {"*.c"};
        if (withFolders) start.Folders = {"/tmp"};
        THarness h(start);
        h.Show();
        // The field starts out with the text from the parameters, so typing has to replace it; for
        // the first row it must end up empty.
        TypeInto(h.Dlg.SearchString, text);
        // The mode column holds the object name of a radio button.
        Click(h.Dlg.findChild<QRadioButton*>(mode));
        // Finish is pressed on the last page, so the page checked below was reached by the
        // dialog's own jump to the field at fault.
        h.Dlg.ShowPage(3);
        Click(h.Dlg.FinishBtn);
        if (message.isEmpty()) {
            QVERIFY2(h.Log.Messages.empty(), qPrintable(h.Log.LastText()));
            QVERIFY(h.Accepted());
            return;
        }
        // Exactly one message: the first failed check ends the run, and the later ones stay
        // silent.
        QCOMPARE(h.Log.Messages.size(), std::size_t(1));
        QCOMPARE(h.Log.Messages[0].Caption, QString("Search Assistant Error"));
        QCOMPARE(h.Log.Messages[0].Title, QString("Sorry - I can't search yet..."));
        QCOMPARE(h.Log.Messages[0].Text, message);
        QCOMPARE(h.Dlg.CurrentPage(), page);
        QVERIFY(h.Dlg.isVisible());
        if (page == 0) QCOMPARE(h.Dlg.focusWidget(), h.Dlg.SearchString);
        QCOMPARE(Texts(h.Data.FileSpecs), Texts(start.FileSpecs)); // nothing written
    }

    // The start values differ from what Finish sets, so fields that are rewritten and fields that
    // are carried over can be told apart.
    void finishWritesItsFieldsAndKeepsTheRest() {
        TSearchData start = StartingSearchData();
        start.TextFileFormat = TTextFileFormat::Delimited;
        start.SeparatorChar = ";";
        start.FieldNumber = 3;
        start.Invert = true;
        start.StopAfterFirstMatch = true;
        start.SkipBinaryFiles = true;
        start.SearchZips = true;
        start.DateFilterMode = TDateFilterMode::Between;
        start.SizeFilterMode = TSizeFilterMode::SmallerThan;
        start.CountFilesFirst = false;
        // Two specifications that differ only in case collapse into one, while the two folders
        // below stay apart, because the case of a path matters.
        start.FileSpecs = {"*.c", "*.C"};
        start.Folders = {"/tmp", "/TMP"};
        THarness h(start);
        h.Show();
        TypeInto(h.Dlg.SearchString, "needle");
        Click(h.Dlg.QuickSearch);
        Click(h.Dlg.NextBtn);
        // The click turns the option off, and the result must be false below.
        Click(h.Dlg.RecurseSubdirs);
        Click(h.Dlg.NextBtn);
        Select(h.Dlg.SrcList, {"*.h"});
        Click(h.Dlg.IncludeBtn);
        Click(h.Dlg.NextBtn);
        Click(h.Dlg.FinishBtn);
        QVERIFY(h.Accepted());
        QCOMPARE(h.Data.SearchString, std::string("needle"));
        QCOMPARE(int(h.Data.SearchMode), 2);
        QVERIFY(!h.Data.RecurseSubdirectories);
        // The second spelling *.C is gone, and the *.h chosen in the wizard follows the entry that
        // was there.
        QCOMPARE(Texts(h.Data.FileSpecs), QStringList({"*.c", "*.h"}));
        QCOMPARE(Texts(h.Data.Folders), QStringList({"/tmp", "/TMP"}));
        // Finish resets these three itself: they started as Between, SmallerThan and false.
        QCOMPARE(int(h.Data.DateFilterMode), 0);
        QCOMPARE(int(h.Data.SizeFilterMode), 0);
        QVERIFY(h.Data.CountFilesFirst);
        // Everything else is as it was.
        QCOMPARE(int(h.Data.TextFileFormat), 1);
        QCOMPARE(h.Data.SeparatorChar, std::string(";"));
        QCOMPARE(h.Data.FieldNumber, 3);
        QVERIFY(h.Data.Invert && h.Data.StopAfterFirstMatch && h.Data.SkipBinaryFiles &&
                h.Data.SearchZips);
        // Not set above: the value comes from the shared starting parameters and must pass through
        // untouched.
        QCOMPARE(h.Data.MinSize, 1000);
    }

    // The folder and file type pages are skipped in this mode, so the lists that Finish checks and
    // writes are the ones Show filled from the parameters.
    void searchFilesInListFinishesWithTheCurrentLists() {
        TSearchData start = StartingSearchData();
        start.SearchFilesInList = true;
        THarness h(start);
        h.Show();
        TypeInto(h.Dlg.SearchString, "again");
        Click(h.Dlg.NextBtn);
        QCOMPARE(h.Dlg.CurrentPage(), 3);
        Click(h.Dlg.FinishBtn);
        QVERIFY(h.Accepted());
        QCOMPARE(Texts(h.Data.FileSpecs), QStringList({"*.txt"}));
    }

    void cancelLeavesTheParametersButKeepsTheLists() {
        THarness h;
        h.Show();
        TypeInto(h.Dlg.SearchString, "typed");
        h.Dlg.ShowPage(2);
        TypeInto(h.Dlg.FileSpecEdit, "*.md");
        Click(h.Dlg.FileSpecEditInclButton);
        Click(h.Dlg.CancelBtn);
        QCOMPARE(h.Dlg.result(), int(QDialog::Rejected));
        QCOMPARE(h.Data.SearchString, std::string("Not specified"));
        // The *.md added in the dialog stays in its list only; the parameters are written by
        // Finish alone.
        QCOMPARE(Texts(h.Data.FileSpecs), QStringList({"*.txt"}));
        // The next showing keeps the include list and adds the current specs.
        h.Data.FileSpecs = {"*.cpp"};
        h.Show();
        // The kept entries come first and the specification now in the parameters is added after
        // them.
        QCOMPARE(Entries(h.Dlg.FileSpecList), QStringList({"*.txt", "*.md", "*.cpp"}));
        QCOMPARE(h.Dlg.CurrentPage(), 0);
        // Unlike the lists, the search text is read afresh from the parameters, so the word typed
        // before Cancel is lost.
        QCOMPARE(h.Dlg.SearchString->text(), QString("Not specified"));
    }

    void patternIsCheckedAsTheEngineCompilesIt() {
        THarness h;
        std::vector<std::string> compiled;
        // Takes the place of the real pattern check: it records what it is given, and the empty
        // string it returns means that no error was found.
        h.Dlg.CheckPattern = [&](const std::string& pattern) {
            compiled.push_back(pattern);
            return std::string();
        };
        h.Show();
        TypeInto(h.Dlg.SearchString, "ab[c-d]");
        // Finish works from the first page too; the pages in between need not be visited.
        Click(h.Dlg.FinishBtn);
        QVERIFY(h.Accepted());
        // The pattern is checked once and in upper case, including the range inside the brackets,
        // since that is the form the search compiles.
        QCOMPARE(compiled, std::vector<std::string>{"AB[C-D]"});
    }
};

// Supplies a main that creates the application object and runs the slots. The .moc include after
// it is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(SearchWizardDlgTest)
#include "SearchWizardDlgTest.moc"
