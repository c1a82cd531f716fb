// HelpPagesTest.cpp - every help topic the program opens exists, shows in the
// help window's text browser with a title, and links only to pages and
// anchors that exist.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

namespace {

// The build has to define LINTROVE_HELP_FOLDER as a quoted string, as QStringLiteral accepts only
// a literal.
const QString HelpFolder = QStringLiteral(LINTROVE_HELP_FOLDER);

// Gives an empty string when the file cannot be opened, so callers can't tell a missing page from
// an empty one; the link test rejects both.
QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Works on the help pages themselves, without the program's help window. One test renders each
// topic in a QTextBrowser and checks title and wording; the other reads the raw HTML and follows
// the links on disk.
class HelpPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a page, its exact title and a phrase from its visible text. A page may have
    // several rows, one per phrase that must not get lost.
    void everyTopicShows_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mustMention");
        QTest::newRow("default") << "index.htm"
                                 << "Lintrove Help"
                                 << "Quote file specifications";
        // The phrase is looked up as plain text, not as a pattern: the page has to show these
        // characters, with the dots, stars and bar. The same goes for "$G" below.
        QTest::newRow("search") << "html/search-dialog.htm"
                                << "Search Criteria"
                                << "worda.*wordb|wordb.*worda";
        QTest::newRow("replace") << "html/repl-dialog.htm"
                                 << "Replace"
                                 << "Cancel All";
        QTest::newRow("editor") << "html/config-editor.htm"
                                << "Preferences"
                                << "$G";
        // The match text is the results document's link to the editor.
        QTest::newRow("default: editing at a match")
            << "index.htm"
            << "Lintrove Help"
            << "Click the highlighted match in the results";
        QTest::newRow("editor: started from a match")
            << "html/config-editor.htm"
            << "Preferences"
            << "clicking a highlighted match in the results";
    }
    void everyTopicShows() {
        QFETCH(QString, topic);
        QFETCH(QString, title);
        QFETCH(QString, mustMention);
        const QString path = QDir(HelpFolder).filePath(topic);
        // Checked first so that a missing page is reported by its path, not as a wrong title.
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QTextBrowser browser;
        browser.setSource(QUrl::fromLocalFile(path));
        QCOMPARE(browser.documentTitle(), title);
        // The plain text has no tags, so a phrase is found even where the HTML puts markup inside
        // it.
        QVERIFY(browser.toPlainText().contains(mustMention));
    }

    void linksReachPagesAndAnchorsThatExist() {
        const QStringList pages = {"index.htm", "html/search-dialog.htm", "html/repl-dialog.htm",
                                   "html/config-editor.htm"};
        // Sees only lower-case href attributes in double quotes; a link written otherwise would go
        // unchecked.
        const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        int links = 0;
        for (const QString& page : pages) {
            const QString path = QDir(HelpFolder).filePath(page);
            const QString html = ReadText(path);
            QVERIFY2(!html.isEmpty(), qPrintable(page));
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(!target.contains("://"), qPrintable(page + ": " + target));
                // "a.htm#x" splits into file "a.htm" and anchor "x". "#x" leaves the file empty,
                // which means the page itself, and "a.htm" leaves the anchor empty.
                const QString file = target.section('#', 0, 0);
                const QString anchor = target.section('#', 1);
                // A link is relative to the folder of the page holding it: "repl-dialog.htm" in
                // html/search-dialog.htm means html/repl-dialog.htm.
                const QString targetPath =
                    file.isEmpty() ? path : QFileInfo(path).dir().filePath(file);
                QVERIFY2(QFileInfo::exists(targetPath), qPrintable(page + ": " + target));
                // An anchor counts only when written as name="..."; an id attribute would not
                // satisfy this.
                if (!anchor.isEmpty())
                    QVERIFY2(ReadText(targetPath).contains("name=\"" + anchor + "\""),
                             qPrintable(page + ": " + target));
                ++links;
            }
        }
        // Keeps the test from passing without having checked anything, for instance when the
        // expression no longer matches the pages' way of writing links.
        QVERIFY(links >= 5);
    }
};

QTEST_MAIN(HelpPagesTest)
#include "HelpPagesTest.moc"
