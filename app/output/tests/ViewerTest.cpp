// ViewerTest.cpp - rendered documents as the window's viewer shows them: a
// QTextBrowser loads the document file offscreen, and the test reads back the
// text, the link targets, the anchors and the style sheet it used.
#include "OutputTestSupport.h"
#include "output/DocumentLinks.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <filesystem>
#include <set>

namespace lintrove::testing {
namespace {

// Renders result pages through THTMLWin into a real Qt text browser and checks what a user would
// see, instead of comparing HTML text. The fixture joins a viewer, a host and temporary folders;
// each test writes source files, renders them between BeginDocument and EndDocument, and then
// walks the loaded QTextDocument with ReadBack to collect its text, links and anchor names. The
// browser also records each style sheet it asks for. A QApplication must exist before any widget,
// so this function makes the single one on its first call.
QApplication& App() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // are static like the application itself.
    static int argc = 1;
    static char name[] = "output_viewer_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Notes the address of each style sheet the document requests and then leaves the loading to
// QTextBrowser, so the page is styled as usual.
class TRecordingBrowser : public QTextBrowser {
public:
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::StyleSheetResource) StyleSheets.push_back(name);
        return QTextBrowser::loadResource(type, name);
    }
    std::vector<QUrl> StyleSheets;
};

// Adapts the browser to the viewer interface that THTMLWin drives. An empty document counts as not
// loaded.
class TBrowserViewer : public THTMLViewer {
public:
    // Without this a click on a link would make the browser navigate away from the document.
    TBrowserViewer() { Browser.setOpenLinks(false); }
    bool LoadDocument(const std::string& path) override {
        Browser.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        return !Browser.document()->isEmpty();
    }
    void ScrollToTop() override { Browser.moveCursor(QTextCursor::Start); }
    bool HasDocument() const override { return !Browser.document()->isEmpty(); }

    TRecordingBrowser Browser;
};

struct TLink {
    std::string Href;
    std::string Text;
    // The format after the style sheet was applied, kept so that a test can check the link's look.
    QTextCharFormat Format;
};

struct TShown {
    std::vector<TLink> Links;
    std::set<std::string> AnchorNames;
    QString Text;
};

// Walks each block and, within it, each fragment, a run of text with one format. A link whose text
// changes format midway would therefore give several entries, in document order.
TShown ReadBack(const QTextDocument& document) {
    TShown shown;
    shown.Text = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            for (const QString& name : format.anchorNames())
                shown.AnchorNames.insert(name.toStdString());
            // A named anchor without a target is an anchor too, so the href is tested as well to
            // keep only real links.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                shown.Links.push_back(
                    {format.anchorHref().toStdString(), fragment.text().toStdString(), format});
        }
    }
    return shown;
}

// Made before any widget of the fixture.
struct TWithApplication {
    TWithApplication() { App(); }
};

// Base classes are built before members, so TWithApplication creates the application before the
// Viewer member makes its widget.
class ViewerTest : public ::testing::Test, private TWithApplication {
protected:
    void SetUp() override {
        setenv("LINTROVE_HOME", Home.Path.c_str(), 1);
        // A program folder whose name needs encoding in the style sheet link.
        Host.Folder = Files / "prog dir #1";
        std::filesystem::create_directory(Host.Folder);
        std::filesystem::copy_file(LINTROVE_STYLE_SHEET, Host.Folder + "/style.css");
        // The window gets plain pointers to Viewer and Host. Win is declared after both, so it is
        // destroyed before them.
        Win = std::make_unique<THTMLWin>(&Viewer, &Host);
    }

    TestFolder Home;
    TestFolder Files;
    TBrowserViewer Viewer;
    TRecordingHost Host;
    std::unique_ptr<THTMLWin> Win;
};

TEST_F(ViewerTest, AllMatchesViewShowsTextLinksAndStyles) {
    // Holds characters with a meaning in HTML text and attributes. The name must read back
    // unchanged from the page and from the decoded link.
    const std::string hostile = "a\"b<c>&d|e.txt";
    Files.Write(hostile, "first line\nthe match is here\nlast line\n");
    Files.Write("plain.txt", "nothing\nanother match\n");
    TFileData first(Files.Path, hostile);
    first.Matches.Add(TMatch(2, 17, 5, 10));
    TFileData second(Files.Path, "plain.txt");
    second.Matches.Add(TMatch(2, 13, 9, 14));
    Host.Window = 1;

    Win->BeginDocument();
    Win->WriteTitle("Lintrove Search Results", "Searching for \"match\" & more");
    // With true as the last argument no line anchors are expected; the single-file test passes
    // false and does expect them.
    EXPECT_TRUE(Win->RenderFileLines(first, ViewMatches, true));
    EXPECT_TRUE(Win->RenderFileLines(second, ViewMatches, true));
    Win->EndDocument();
    ASSERT_TRUE(Viewer.HasDocument());

    const TShown shown = ReadBack(*Viewer.Browser.document());
    const QString text = shown.Text;
    EXPECT_TRUE(text.contains("Lintrove Search Results"));
    EXPECT_TRUE(text.contains("Searching for \"match\" & more"));
    EXPECT_TRUE(text.contains(QString::fromStdString(first.FullPath))) << text.toStdString();
    EXPECT_TRUE(text.contains("00002: the match is here"));
    EXPECT_TRUE(text.contains("00001: first line"));
    EXPECT_TRUE(text.contains("00002: another match"));
    // The ticks are real check marks, not a symbol font's letter.
    EXPECT_TRUE(text.contains(QChar(0x2713)));
    EXPECT_FALSE(text.contains(QChar(0xFC)));

    std::set<std::string> targets;
    std::vector<TLink> matches;
    for (const TLink& link : shown.Links) {
        targets.insert(link.Href);
        // rfind from position 0 can only match at the start, so this is a prefix test. The links
        // are kept in document order, which puts the match of the first file at index 0.
        if (link.Href.rfind("openfile", 0) == 0) matches.push_back(link);
    }
    // The targets form a set, so a count of 1 means the link is present, not that it occurs just
    // once.
    for (const char* toggle : {"TogglePlain", "ToggleFileContents", "ToggleFilenames",
                               "ToggleLineNumbers", "ToggleMatchesOnly", "ToggleWordWrap",
                               "ToggleFixedFont", "SMW0", "SMW1", "SMW2", "SMW3", "SMW4", "SMW5"})
        EXPECT_EQ(targets.count(toggle), 1u) << toggle;
    ASSERT_EQ(matches.size(), 2u);
    const auto link1 = DecodeOpenFileLink(matches[0].Href);
    ASSERT_TRUE(link1) << matches[0].Href;
    EXPECT_EQ(link1->Path, first.FullPath);
    EXPECT_EQ(link1->Line, 2);
    EXPECT_EQ(link1->Column, 5);
    EXPECT_EQ(matches[0].Text, "match");
    const auto link2 = DecodeOpenFileLink(matches[1].Href);
    ASSERT_TRUE(link2);
    EXPECT_EQ(link2->Path, second.FullPath);

    // The style sheet was found beside the program and styles the matches.
    ASSERT_EQ(Viewer.Browser.StyleSheets.size(), 1u);
    // toLocalFile undoes the URL encoding. An unencoded "#" would have started a fragment and cut
    // the path off after "prog dir ".
    EXPECT_EQ(Viewer.Browser.StyleSheets[0].toLocalFile().toStdString(),
              Host.Folder + "/style.css");
    EXPECT_EQ(matches[0].Format.fontWeight(), QFont::Bold);
    EXPECT_TRUE(shown.AnchorNames.empty()) << "the all-matches view has no line anchors";
}

TEST_F(ViewerTest, SingleFileViewHasTheLineAnchorsAndEveryLine) {
    std::string bytes;
    for (int n = 1; n <= 12; ++n)
        bytes += "row " + std::to_string(n) + " <tag> & \"q\"\n";
    Files.Write("rows.txt", bytes);
    TFileData file(Files.Path, "rows.txt");
    file.Matches.Add(TMatch(3, 19, 1, 4));
    file.Matches.Add(TMatch(11, 20, 6, 7));

    Win->BeginDocument();
    Win->WriteTitle("Lintrove Search Results", "");
    EXPECT_TRUE(Win->RenderFileLines(file, ViewWholeFile, false));
    Win->EndDocument();

    const TShown shown = ReadBack(*Viewer.Browser.document());
    for (int n = 1; n <= 12; ++n) {
        const QString line = QString::fromStdString(FormatLineNumber(n) + " row " +
                                                    std::to_string(n) + " <tag> & \"q\"");
        EXPECT_TRUE(shown.Text.contains(line)) << n;
    }
    // Compares the whole set, so an anchor on a line without a match would fail as well as a
    // lacking one.
    EXPECT_EQ(shown.AnchorNames, (std::set<std::string>{"Line00003:", "Line00011:"}));
    // The window positions to a match by its anchor name.
    Viewer.Browser.resize(400, 100);
    Viewer.Browser.scrollToAnchor(QString::fromStdString(LineAnchorName(11)));
}

TEST_F(ViewerTest, Utf8TextShowsAsWritten) {
    // The bytes C3 A9 are one character in UTF-8; read one byte at a time they would show as two,
    // and the text looked for below would not be found.
    Files.Write("mixed.txt", "caf\xc3\xa9 utf8\nplain ascii\n");
    // No match is added, yet the whole-file view must still list the file's lines.
    TFileData file(Files.Path, "mixed.txt");
    Win->Title = false;
    Win->BeginDocument();
    Win->RenderFileLines(file, ViewWholeFile, true);
    Win->EndDocument();
    const TShown shown = ReadBack(*Viewer.Browser.document());
    EXPECT_TRUE(shown.Text.contains(QString::fromUtf8("caf\xc3\xa9 utf8")));
    EXPECT_TRUE(shown.Text.contains("00002: plain ascii"));
}

} // namespace
} // namespace lintrove::testing
