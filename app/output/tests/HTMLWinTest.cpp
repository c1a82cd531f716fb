// HTMLWinTest.cpp - the results document, line by line: head, title block and
// toggle row, file sections, escaping, sizes, the document file itself.
#include "OutputTestSupport.h"
#include "output/DocumentLinks.h"
#include "platform/files/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace lintrove::testing {
namespace {

using Lines = std::vector<std::string>;

// The whole head is one line of the document, so its size can be used directly when characters are
// counted. The style sheet path comes from the program folder that the host reports.
const std::string Head = "<HTML><HEAD><TITLE>Lintrove 2.3 Output</TITLE><link "
                         "rel=\"stylesheet\" type=\"text/css\" "
                         "href=\"/opt/lintrove/style.css\"></HEAD><BODY>";

// Keeps the order given. The matches of one line must stand together, because WriteFileLine is
// told only the index of the first and goes on from there.
TMatchList MatchList(const std::vector<TMatch>& matches) {
    TMatchList list;
    for (const auto& m : matches)
        list.Add(m);
    return list;
}

TEST(EscapeHtml, ReplacesTheFourMarkupCharactersAndKeepsEveryOtherByte) {
    // Text is escaped without regard to entities already in it, so &amp; turns into &amp;amp; and
    // shows in the browser exactly as it stood. Bytes that are not valid UTF-8 pass through.
    const struct {
        std::string In, Out;
    } cases[] = {
        {"", ""},
        {"plain text 'quoted'", "plain text 'quoted'"},
        {"a<b>c&d\"e", "a&lt;b&gt;c&amp;d&quot;e"},
        {"&amp;", "&amp;amp;"},
        {"<<>>", "&lt;&lt;&gt;&gt;"},
        {"\xc3\xa9\xff\xfe\t\r", "\xc3\xa9\xff\xfe\t\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(THTMLWin::EscapeHtml(c.In), c.Out) << c.In;
}

TEST_F(OutputTest, TheDocumentIsHeadBodyAndEndWithCrLfAfterEveryLine) {
    Win->BeginDocument();
    // WriteMessageLine adds the <br>, WriteMessage does not; both escape their text and end the
    // line in the file.
    Win->WriteMessageLine("Searching <here> & there");
    Win->WriteMessage("no line end");
    Win->EndDocument();
    EXPECT_EQ(ReadBytes(Win->DocumentFileName()),
              Head + "\r\nSearching &lt;here&gt; &amp; there<br>\r\nno line end\r\n"
                     "</BODY></HTML>\r\n");
    ASSERT_EQ(Viewer.Loaded.size(), 1u);
    EXPECT_EQ(Viewer.Loaded[0], Win->DocumentFileName());
    EXPECT_EQ(Viewer.Scrolls, 1);
    EXPECT_TRUE(Win->DocumentComplete());
    // Line ends are not counted.
    const std::string log = "Searching &lt;here&gt; &amp; there<br>";
    // The last two numbers are the lengths of "no line end" and "</BODY></HTML>". Counting the CR
    // LF pairs too would make the total eight higher.
    EXPECT_EQ(Win->DocumentChars(), static_cast<int64_t>(Head.size() + log.size() + 11 + 14));
}

TEST_F(OutputTest, TheStyleSheetLinkSurvivesAProgramFolderWithMarkupInIt) {
    // In a link the blank, the quote and the ampersand must become %20, %22 and %26; a raw quote
    // would end the href attribute early.
    Host.Folder = "/opt/my \"lin&trove\"/";
    Win->ClearView();
    const Lines lines = ReadDocumentLines(Win->DocumentFileName());
    // An empty page is the head line and the end line, with nothing between them.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("href=\"/opt/my%20%22lin%26trove%22/style.css\">"), std::string::npos)
        << lines[0];
}

TEST_F(OutputTest, ClearViewShowsAnEmptyPage) {
    Win->ClearView();
    EXPECT_EQ(Body(), Lines{});
    // Clearing goes through the viewer like any other document, otherwise the old page would stay
    // on screen.
    EXPECT_EQ(Viewer.Loaded.size(), 1u);
}

TEST_F(OutputTest, TheDocumentNameIsUniquePerWindowAndLivesInThePrivateFolder) {
    Win->ClearView();
    const std::string name = Win->DocumentFileName();
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(name.rfind(PrivateTempFolder() + "/~lt", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".htm");

    // Both windows share one host, so the names must differ by window and not by host.
    THTMLWin other(nullptr, &Host);
    other.ClearView();
    EXPECT_NE(other.DocumentFileName(), name);
    EXPECT_EQ(access(name.c_str(), F_OK), 0) << "the other window left this document alone";

    // A window keeps its one name for every document; destruction deletes it.
    Win->BeginDocument();
    Win->WriteMessage("second");
    Win->EndDocument();
    EXPECT_EQ(Win->DocumentFileName(), name);
    EXPECT_EQ(Body(), Lines{"second"});
    // The name was copied at the start of the test, so it can still be used after the window is
    // gone.
    Win.reset();
    EXPECT_NE(access(name.c_str(), F_OK), 0);
}

TEST_F(OutputTest, FancyTitleBlockWithTheDefaultToggleRow) {
    // The match window is what puts the tick beside SMW2 in the expected row.
    Host.Window = 2;
    const Lines body = Render([&] { Win->WriteTitle("Lintrove Search Results", "a<b"); });
    const Lines expected = {
        "<TABLE BORDER=0 cellspacing=0 cellpadding=3 WIDTH=100%>",
        "<TR><TD class=header>Lintrove Search Results</td></tr>",
        "<TR><TD class=subheader>a&lt;b</td></tr>",
        "</table><br>",
        "<a href=TogglePlain>Plain</a> | ",
        "<a href=ToggleFileContents>File contents</a> &#10003;",
        " | <a href=ToggleFilenames>File names</a> &#10003; | ",
        "<a href=ToggleLineNumbers>Line numbers</a> &#10003; | ",
        "<a href=ToggleMatchesOnly>Whole line</a> &#10003; | ",
        "<a href=ToggleWordWrap>Word wrap</a>  | ",
        "<a href=ToggleFixedFont>Fixed Font</a>  | ",
        "Match window: +/- ",
        "<a href=SMW0>0</a> | ",
        "<a href=SMW1>1</a> | ",
        "<a href=SMW2>2</a>&#10003; | ",
        "<a href=SMW3>3</a> | ",
        "<a href=SMW4>4</a> | ",
        "<a href=SMW5>5</a> lines",
        "<br>&nbsp;<br>",
    };
    EXPECT_EQ(body, expected);
    // A subtitle marks the view of all matches, where lines get no anchors of their own.
    // WriteTitle sets this as a side effect.
    EXPECT_FALSE(Win->AnchorsLines());
}

TEST_F(OutputTest, PlainTitleBlockHasNoWordWrapToggle) {
    // Each setting is turned away from its default, so the ticks move: File names, Line numbers
    // and Whole line lose theirs and Fixed Font gains one. Word wrap is on as well but does not
    // appear, because the plain layout leaves that toggle out.
    Win->Fancy = false;
    Win->ShowMatchesOnly = true;
    Win->WordWrap = true;
    Win->FixedFont = true;
    Win->LineNumbers = false;
    Win->Filenames = false;
    Host.Window = 5;
    const Lines body = Render([&] { Win->WriteTitle("T&T", ""); });
    const Lines expected = {
        "<b>T&amp;T<br></b><br><br>",
        "<a href=TogglePlain>Fancy</a> | ",
        "<a href=ToggleFileContents>File contents</a> &#10003;",
        " | <a href=ToggleFilenames>File names</a>  | ",
        "<a href=ToggleLineNumbers>Line numbers</a>  | ",
        "<a href=ToggleMatchesOnly>Whole line</a>  | ",
        "<a href=ToggleFixedFont>Fixed Font</a> &#10003; | ",
        "Match window: +/- ",
        "<a href=SMW0>0</a> | ",
        "<a href=SMW1>1</a> | ",
        "<a href=SMW2>2</a> | ",
        "<a href=SMW3>3</a> | ",
        "<a href=SMW4>4</a> | ",
        "<a href=SMW5>5</a>&#10003; lines",
        "<br><hr><br>",
    };
    EXPECT_EQ(body, expected);
    // The empty subtitle turns the anchors on, the reverse of the fancy test above.
    EXPECT_TRUE(Win->AnchorsLines());
}

TEST_F(OutputTest, ToggleRowTicksFollowTheSettings) {
    // Each setting that the row shows, on and off, and every match window.
    Win->WordWrap = true;
    Win->FixedFont = true;
    Win->ShowMatchesOnly = true;
    Lines body = Render([&] { Win->WriteToggleMenu(); });
    // The fixed positions used below rest on this count: seven toggles at 0 to 6, the "Match
    // window" text at 7 and the six window choices at 8 to 13.
    ASSERT_EQ(body.size(), 14u);
    // The Whole line tick is the reverse of ShowMatchesOnly: the setting is on, so the tick is
    // gone.
    EXPECT_EQ(body[4], "<a href=ToggleMatchesOnly>Whole line</a>  | ");
    EXPECT_EQ(body[5], "<a href=ToggleWordWrap>Word wrap</a> &#10003; | ");
    EXPECT_EQ(body[6], "<a href=ToggleFixedFont>Fixed Font</a> &#10003; | ");

    for (int window = 0; window <= 7; ++window) {
        Host.Window = window;
        body = Render([&] { Win->WriteToggleMenu(); });
        ASSERT_EQ(body.size(), 14u);
        // -1 stands for no tick found yet, and is also the expected result when the window is
        // above 5.
        int ticked = -1;
        for (int n = 0; n <= 5; ++n)
            if (body[8 + n].find("&#10003;") != std::string::npos) {
                // A second tick in the same row would fail here, since ticked would already hold
                // the first one.
                EXPECT_EQ(ticked, -1);
                ticked = n;
            }
        // A window above 5 (the preferences allow 10) ticks no choice.
        EXPECT_EQ(ticked, window <= 5 ? window : -1) << window;
    }
}

TEST_F(OutputTest, ToggleRowEndsAfterFileContentsWhenContentsAreOff) {
    Win->ShowFileContents = false;
    const Lines body = Render([&] { Win->WriteToggleMenu(); });
    // The row stops after the second toggle, without a tick or a closing bar, because the
    // remaining toggles only affect lines that are not shown.
    EXPECT_EQ(body, (Lines{"<a href=TogglePlain>Plain</a> | ",
                           "<a href=ToggleFileContents>File contents</a> "}));
}

TEST_F(OutputTest, TitleOffWritesNothingButStillSetsTheAnchoring) {
    Win->Title = false;
    // The anchoring must be set even when no title is written, since the lines that follow depend
    // on it. The two calls differ only in the subtitle, and that alone turns the anchors from on
    // to off.
    EXPECT_EQ(Render([&] { Win->WriteTitle("T", ""); }), Lines{});
    EXPECT_TRUE(Win->AnchorsLines());
    EXPECT_EQ(Render([&] { Win->WriteTitle("T", "search"); }), Lines{});
    EXPECT_FALSE(Win->AnchorsLines());
}

TEST_F(OutputTest, FileHeaderAndFooterInEachLayout) {
    const std::string path = Files.Write("a.txt", "x\n");
    TFileData file(Files.Path, "a.txt");
    TFileData member(Files.Path, "a.txt");
    member.InZip = true;
    member.ZipName = "/z/arch&ive.zip";

    // The pre element has two independent classes. "text" is there unless the fixed font is on;
    // "wrap" is there with word wrap on, and in the plain layout even without it. So fancy, fixed
    // and unwrapped gives a bare <pre>. The fancy table is 5000 wide without wrapping and 100%
    // with it. With file names off, the header, the surrounding table and the footer message all
    // disappear.
    const struct {
        bool Fancy, Filenames, FixedFont, WordWrap, ShowFileContents;
        Lines Expected;
    } cases[] = {
        {true,
         true,
         false,
         false,
         true,
         {"<TABLE BORDER=0 cellspacing=0 cellpadding=3 width=100%><TR><TD class=fileheader>", path,
          "</td>", "</table>", "<table border=0 cellpadding=3 cellspacing=0 WIDTH=5000><tr><td>",
          "<pre class=text>", "</pre>", "msg &amp; more", "</TD></TR></TABLE>&nbsp;"}},
        {true,
         true,
         true,
         true,
         true,
         {"<TABLE BORDER=0 cellspacing=0 cellpadding=3 width=100%><TR><TD class=fileheader>", path,
          "</td>", "</table>", "<table border=0 cellpadding=3 cellspacing=0 WIDTH=100%><tr><td>",
          "<pre class=wrap>", "</pre>", "msg &amp; more", "</TD></TR></TABLE>&nbsp;"}},
        {false,
         true,
         false,
         false,
         true,
         {"<b>", path, "</b><br>", "<pre class=\"text wrap\">", "</pre>", "msg &amp; more",
          "<br>"}},
        {false, true, false, false, false, {"<b>", path, "</b><br>", "msg &amp; more"}},
        {true, false, true, false, true, {"<pre>", "</pre>"}},
        {false, false, true, false, true, {"<pre class=wrap>", "</pre>"}},
        {false, false, false, false, true, {"<pre class=\"text wrap\">", "</pre>"}},
        {true, false, false, false, false, {}},
    };
    for (const auto& c : cases) {
        Win->Fancy = c.Fancy;
        Win->Filenames = c.Filenames;
        Win->FixedFont = c.FixedFont;
        Win->WordWrap = c.WordWrap;
        Win->ShowFileContents = c.ShowFileContents;
        // Header and footer are rendered as a pair, so the comparison also shows that what the
        // header opens is closed again in the right order.
        EXPECT_EQ(Render([&] {
                      Win->WriteFileHeader(file);
                      Win->WriteFileFooter("msg & more");
                  }),
                  c.Expected)
            << "fancy " << c.Fancy << " names " << c.Filenames << " fixed " << c.FixedFont;
    }

    // A ZIP member shows the archive's path and the member's name.
    Win->Fancy = false;
    Win->Filenames = true;
    Win->FixedFont = false;
    Win->ShowFileContents = true;
    // An empty footer message still takes a line of its own, seen as the empty string before the
    // last <br>.
    const Lines body = Render([&] {
        Win->WriteFileHeader(member);
        Win->WriteFileFooter("");
    });
    EXPECT_EQ(body, (Lines{"<b>", "/z/arch&amp;ive.zip/a.txt", "</b><br>",
                           "<pre class=\"text wrap\">", "</pre>", "", "<br>"}));
}

TEST_F(OutputTest, TheBlockOfTheLinesIsClosedWhateverAToggleChangedMeanwhile) {
    // A toggle clicked while a view loads changes the settings between a
    // file's header and its footer.
    TFileData file(Files.Path, "a.txt");
    // With file names off only the pre block is left, so the body must be exactly its opening and
    // closing lines.
    Win->Filenames = false;
    for (const bool fixed : {false, true}) {
        Win->FixedFont = fixed;
        Win->ShowFileContents = true;
        const Lines body = Render([&] {
            Win->WriteFileHeader(file);
            // Both changes fall between header and footer. A footer that went by the current
            // settings would find the contents off and leave the pre block open, so it has to go
            // by what the header opened.
            Win->FixedFont = !fixed;
            Win->ShowFileContents = false;
            Win->WriteFileFooter("");
        });
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(body[0].rfind("<pre", 0), 0u) << body[0];
        EXPECT_EQ(body[1], "</pre>");
    }
}

TEST_F(OutputTest, LineWithoutMatchesIsNumberedAndEscaped) {
    const TMatchList none;
    // The number is filled up with zeros to five digits. With numbers off, the blank that follows
    // it remains, as the second expectation shows.
    EXPECT_EQ(Render([&] { Win->WriteFileLine("a<b>c&d", 1, "/f", 0, none); }),
              Lines{"00001: a&lt;b&gt;c&amp;d<br>"});
    Win->LineNumbers = false;
    EXPECT_EQ(Render([&] { Win->WriteFileLine("a<b>c&d", 1, "/f", 0, none); }),
              Lines{" a&lt;b&gt;c&amp;d<br>"});
}

TEST_F(OutputTest, MatchingLineInTheSingleFileViewIsAnAnchor) {
    // The line has six characters and the match covers columns 3 and 4, the "<d" of "ab<d>f"; 5 is
    // the column after it. The text is cut by these raw positions and escaped afterwards,
    // otherwise &lt; would shift them.
    const TMatchList matches = MatchList({TMatch(7, 6, 3, 5)});
    const Lines body = Render([&] {
        // The title must be written first, because the call decides whether lines get anchors. Its
        // own lines are skipped by looking only at the last one.
        Win->WriteTitle("Lintrove Search Results", "");
        Win->WriteFileLine("ab<d>f", 7, "/d/f.txt", 0, matches);
    });
    EXPECT_EQ(body.back(), "<a class=matchingline name=Line00007:><FONT class=number>00007:"
                           "</FONT> ab<a href=\"openfile?/d/f.txt&7|3\"><FONT class=match>&lt;d"
                           "</FONT></a>&gt;f</a><br>");
    // With a subtitle (the all-matches view) the line has no anchor.
    const Lines all = Render([&] {
        Win->WriteTitle("Lintrove Search Results", "search");
        Win->WriteFileLine("ab<d>f", 7, "/d/f.txt", 0, matches);
    });
    EXPECT_EQ(all.back(), "<FONT class=number>00007:</FONT> ab<a "
                          "href=\"openfile?/d/f.txt&7|3\"><FONT class=match>&lt;d</FONT></a>"
                          "&gt;f<br>");
}

TEST_F(OutputTest, LinesPastThirtyTwoBitsKeepTheirNumberAnchorAndLink) {
    // 2^31 + 5 is 2147483653, which turns negative in a signed 32-bit number. Five digits are only
    // the minimum width, so longer numbers appear whole in the text, the anchor and the link.
    const int64_t line = (int64_t{1} << 31) + 5;
    const TMatchList matches = MatchList({TMatch(line, 6, 3, 5)});
    const Lines body = Render([&] {
        Win->WriteTitle("Lintrove Search Results", "");
        Win->WriteFileLine("ab<d>f", line, "/d/f.txt", 0, matches);
        // 2^32 + 1 would become 1 if it were cut to 32 bits. The index 1 is already past the end
        // of the list with its single match, so the line must be treated as one without matches.
        Win->WriteFileLine("next", (int64_t{1} << 32) + 1, "/d/f.txt", 1, matches);
    });
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body[body.size() - 2],
              "<a class=matchingline name=Line2147483653:><FONT class=number>2147483653:"
              "</FONT> ab<a href=\"openfile?/d/f.txt&2147483653|3\"><FONT class=match>&lt;d"
              "</FONT></a>&gt;f</a><br>");
    EXPECT_EQ(body.back(), "4294967297: next<br>");
}

TEST_F(OutputTest, TwoMatchesOnALineWithAndWithoutShowMatchesOnly) {
    // Matches on line 3 start at index 1 of the list; line 4's are not this line's.
    const TMatchList matches = MatchList(
        {TMatch(2, 5, 1, 2), TMatch(3, 13, 3, 6), TMatch(3, 13, 9, 12), TMatch(4, 3, 1, 2)});
    const std::string line = "x cat y cat z";
    Lines body = Render([&] { Win->WriteFileLine(line, 3, "/p", 1, matches); });
    EXPECT_EQ(body, Lines{"<FONT class=number>00003:</FONT> x <a href=\"openfile?/p&3|3\">"
                          "<FONT class=match>cat</FONT></a> y <a href=\"openfile?/p&3|9\">"
                          "<FONT class=match>cat</FONT></a> z<br>"});

    // Each match now gets an output line of its own with the number repeated; the text around the
    // matches is dropped.
    Win->ShowMatchesOnly = true;
    body = Render([&] { Win->WriteFileLine(line, 3, "/p", 1, matches); });
    EXPECT_EQ(body, (Lines{"<FONT class=number>00003:</FONT> <a href=\"openfile?/p&3|3\">"
                           "<FONT class=match>cat</FONT></a><br>",
                           "<FONT class=number>00003:</FONT> <a href=\"openfile?/p&3|9\">"
                           "<FONT class=match>cat</FONT></a><br>"}));

    // Line numbers off: each line still starts with an empty number element.
    Win->LineNumbers = false;
    body = Render([&] { Win->WriteFileLine(line, 3, "/p", 1, matches); });
    ASSERT_EQ(body.size(), 2u);
    for (const auto& l : body)
        EXPECT_EQ(l.rfind("<FONT class=number></FONT> <a href=", 0), 0u);

    // Lines without matches produce nothing in this mode.
    EXPECT_EQ(Render([&] { Win->WriteFileLine("other", 5, "/p", 4, matches); }), Lines{});
}

TEST_F(OutputTest, TabsBecomeBlanksToEightColumnStopsOfTheLineText) {
    // Columns count from the first character of the line, not from the line
    // number; a UTF-8 character is one column, a byte of any other line one.
    const std::string b7(7, ' '), b8(8, ' ');
    const TMatchList none;
    // In "ab\tc\t\td" the first tab fills columns 2 to 7, c stands at 8, the second tab fills 9 to
    // 15 and the third 16 to 23: six, seven and eight blanks. One invalid byte makes the whole
    // line count by bytes, so "\xc3\xa9\xe9" takes three columns and leaves five. A "<" counts as
    // one column although &lt; has four characters.
    const struct {
        std::string In, Out;
    } cases[] = {
        {"\tx", b8 + "x"},
        {"ab\tc\t\td", "ab" + std::string(6, ' ') + "c" + b7 + b8 + "d"},
        {"12345678\tx", "12345678" + b8 + "x"},
        {"\xc3\xa9\tx", "\xc3\xa9" + b7 + "x"},
        {"\xe9\tx", "\xe9" + b7 + "x"},
        {"\xc3\xa9\xe9\tx", "\xc3\xa9\xe9" + std::string(5, ' ') + "x"},
        {"<\t&", "&lt;" + b7 + "&amp;"},
        // A carriage return inside a line would break it in a browser.
        {"a\rb\tc", "a b" + std::string(5, ' ') + "c"},
        {"no tabs  here", "no tabs  here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Render([&] { Win->WriteFileLine(c.In, 1, "/f", 0, none); }),
                  Lines{"00001: " + c.Out + "<br>"})
            << c.In;

    // Around and inside matches the columns run on through the whole line,
    // also when only the matches are shown.
    const std::string line = "a\tbc\td\te";
    // The second match covers c, the tab and d. The first tab moves b to column 8 and c to 9, so
    // the tab inside the match starts at 10 and takes six blanks.
    const TMatchList matches = MatchList({TMatch(1, 9, 3, 4), TMatch(1, 9, 4, 7)});
    EXPECT_EQ(Render([&] { Win->WriteFileLine(line, 1, "/f", 0, matches); }),
              Lines{"<FONT class=number>00001:</FONT> a" + b7 +
                    "<a href=\"openfile?/f&1|3\"><FONT class=match>b</FONT></a>"
                    "<a href=\"openfile?/f&1|4\"><FONT class=match>c" +
                    std::string(6, ' ') + "d</FONT></a>" + b7 + "e<br>"});
    // The tab keeps its six blanks although the text before the match is not written: the columns
    // must be counted over the hidden text as well.
    Win->ShowMatchesOnly = true;
    EXPECT_EQ(Render([&] { Win->WriteFileLine(line, 1, "/f", 0, matches); }),
              (Lines{"<FONT class=number>00001:</FONT> <a href=\"openfile?/f&1|3\">"
                     "<FONT class=match>b</FONT></a><br>",
                     "<FONT class=number>00001:</FONT> <a href=\"openfile?/f&1|4\">"
                     "<FONT class=match>c" +
                         std::string(6, ' ') + "d</FONT></a><br>"}));
}

TEST_F(OutputTest, UnmatchedTextIsCutAtAThousandCharacters) {
    // The "<" is the thousandth character. The limit counts characters before escaping, so its
    // entity is written whole and not cut after the ampersand.
    const std::string longLine = std::string(999, 'a') + "<" + std::string(500, 'b');
    const TMatchList none;
    Lines body = Render([&] { Win->WriteFileLine(longLine, 1, "/f", 0, none); });
    EXPECT_EQ(body, Lines{"00001: " + std::string(999, 'a') + "&lt;<br>"});

    // Before a match nothing is cut; after the last match 1000 characters are kept.
    const std::string line = std::string(1500, 'x') + "hit" + std::string(1500, 'y');
    // The match starts right after 1500 characters, at column 1501, and ends before 1504. The full
    // 1500 stay in front of it, since a cut there would separate the match from its line.
    const TMatchList matches = MatchList({TMatch(2, 3003, 1501, 1504)});
    body = Render([&] { Win->WriteFileLine(line, 2, "/f", 0, matches); });
    EXPECT_EQ(body, Lines{"<FONT class=number>00002:</FONT> " + std::string(1500, 'x') +
                          "<a href=\"openfile?/f&2|1501\"><FONT class=match>hit</FONT></a>" +
                          std::string(1000, 'y') + "<br>"});
}

TEST_F(OutputTest, OddMatchPositionsAreClampedToTheLine) {
    // An invert-mode record covers the line; an empty match; positions past the end.
    const TMatchList matches =
        MatchList({TMatch(1, 3, 1, 4), TMatch(2, 3, 2, 2), TMatch(3, 3, 3, 9), TMatch(3, 3, 2, 3)});
    const Lines body = Render([&] {
        Win->WriteFileLine("abc", 1, "/f", 0, matches);
        Win->WriteFileLine("abc", 2, "/f", 1, matches);
        // Column 9 is brought back to the end of the line, which leaves "c". The following match
        // goes back to "b", and the rest of the line then starts after that match, so "c" appears
        // a second time. The step back must not give a negative length.
        Win->WriteFileLine("abc", 3, "/f", 2, matches);
    });
    EXPECT_EQ(body, (Lines{"<FONT class=number>00001:</FONT> <a href=\"openfile?/f&1|1\">"
                           "<FONT class=match>abc</FONT></a><br>",
                           "<FONT class=number>00002:</FONT> a<a href=\"openfile?/f&2|2\">"
                           "<FONT class=match></FONT></a>bc<br>",
                           "<FONT class=number>00003:</FONT> ab<a href=\"openfile?/f&3|3\">"
                           "<FONT class=match>c</FONT></a><a href=\"openfile?/f&3|2\">"
                           "<FONT class=match>b</FONT></a>c<br>"}));
}

TEST_F(OutputTest, FileContentsOffWritesNoLinesAndNoSeparators) {
    Win->ShowFileContents = false;
    const TMatchList matches = MatchList({TMatch(1, 3, 1, 2)});
    EXPECT_EQ(Render([&] {
                  Win->WriteFileLine("abc", 1, "/f", 0, matches);
                  Win->WriteSeparator();
              }),
              Lines{});
}

TEST_F(OutputTest, SeparatorOnlyWhenWholeLinesAreShown) {
    EXPECT_EQ(Render([&] { Win->WriteSeparator(); }), Lines{"&nbsp;<br>"});
    // Separators set groups of whole lines apart; in a list of bare matches there is nothing to
    // separate.
    Win->ShowMatchesOnly = true;
    EXPECT_EQ(Render([&] { Win->WriteSeparator(); }), Lines{});
}

TEST_F(OutputTest, HostileFileNameGivesValidMarkupAndALinkToTheExactPath) {
    const std::string name = "a\"b<c>&d|e.txt";
    const std::string path = Files.Write(name, "one match here\n");
    TFileData file(Files.Path, name);
    // "match" fills columns 5 to 9 of a line of 14 characters.
    file.Matches.Add(TMatch(1, 14, 5, 10));
    const Lines body = Render([&] {
        Win->WriteFileHeader(file);
        Win->WriteFileLine("one match here", 1, file.FullPath, 0, file.Matches);
        Win->WriteFileFooter("");
    });
    // The fancy header takes six lines and the footer three, so the line of text is at index 6.
    ASSERT_EQ(body.size(), 10u);
    EXPECT_EQ(body[1], THTMLWin::EscapeHtml(path));
    // The ampersand is not in this set because the entities themselves contain it.
    EXPECT_EQ(body[1].find_first_of("<>\""), std::string::npos);

    const std::string& line = body[6];
    const std::string open = "<a href=\"";
    const auto start = line.find(open);
    ASSERT_NE(start, std::string::npos) << line;
    // The first quote after the opening must be the true end of the attribute. A raw quote from
    // the file name would end the target early, and decoding would then give another path.
    const auto end = line.find('"', start + open.size());
    ASSERT_NE(end, std::string::npos);
    const std::string target = line.substr(start + open.size(), end - start - open.size());
    EXPECT_EQ(target.find_first_of("<>'\" "), std::string::npos) << target;
    // Decoding the link is the real proof: path, line and column must come back unchanged even
    // though the name itself holds the & and | that separate them in the link.
    const auto link = DecodeOpenFileLink(target);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Path, path);
    EXPECT_EQ(link->Line, 1);
    EXPECT_EQ(link->Column, 5);
    // Nothing of the name leaks into markup: the only tags are ours.
    EXPECT_EQ(line.substr(end), "\"><FONT class=match>match</FONT></a> here<br>");
}

TEST_F(OutputTest, NulBytesNeverCutALineOfTheDocument) {
    // The length must be given, because a string made from the bare literal would end at the first
    // NUL.
    const std::string line("a\0b<\0", 5);
    const TMatchList matches = MatchList({TMatch(1, 5, 2, 4)});
    const Lines body = Render([&] { Win->WriteFileLine(line, 1, "/f", 0, matches); });
    // Each NUL is shown as the replacement character and still counts as one column, so the match
    // from 2 to 4 covers it and the b.
    EXPECT_EQ(body, Lines{"<FONT class=number>00001:</FONT> a<a href=\"openfile?/f&1|2\">"
                          "<FONT class=match>&#65533;b</FONT></a>&lt;&#65533;<br>"});
}

TEST_F(OutputTest, InvalidUtf8AndEightBitBytesPassThroughUnchanged) {
    // Holds a lone Latin-1 byte, a lead byte without its continuation, two bytes that UTF-8 does
    // not use, and a sequence cut off at the end of the line.
    const std::string line = "caf\xe9 \xc3\x28 \xff\xfe \xe2\x82";
    const TMatchList none;
    EXPECT_EQ(Render([&] { Win->WriteFileLine(line, 9, "/f", 0, none); }),
              Lines{"00009: " + line + "<br>"});
}

// A document of n characters in all (head and end line included).
void WriteDocumentOf(THTMLWin& win, int64_t n) {
    win.BeginDocument();
    // The head is counted by now and the end line is still to come, so both are taken off the
    // total. If n is too small for them the loop does not run and the check at the end fails.
    int64_t left = n - win.DocumentChars() - 14; // "</BODY></HTML>"
    const std::string block(100000, 'x');
    while (left > 0) {
        const int64_t piece = std::min<int64_t>(left, static_cast<int64_t>(block.size()));
        // WriteText adds nothing to the count beyond the text itself, which lets the sum come out
        // exact. Large blocks keep the number of calls low.
        win.WriteText(std::string_view(block).substr(0, static_cast<std::size_t>(piece)));
        left -= piece;
    }
    win.EndDocument();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(win.DocumentChars(), n);
}

TEST_F(OutputTest, ADocumentIsShownExactlyWhenItIsNotTooLarge) {
    // The limit itself is still allowed; one character more is not. Testing both sides fixes the
    // comparison exactly.
    WriteDocumentOf(*Win, THTMLWin::MaxDocumentChars);
    EXPECT_FALSE(Win->IsTooLarge());
    EXPECT_EQ(Viewer.Loaded.size(), 1u);

    WriteDocumentOf(*Win, THTMLWin::MaxDocumentChars + 1);
    EXPECT_TRUE(Win->IsTooLarge());
    EXPECT_EQ(Viewer.Loaded.size(), 1u) << "the viewer keeps the previous document";
    // The browser gets the complete document.
    const std::string bytes = ReadBytes(Win->DocumentFileName());
    // The last 16 bytes are the 14 characters of the end line and its CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), "</BODY></HTML>\r\n");

    Win->ClearView();
    // The state belongs to the current document, so a small page after a large one is shown again.
    EXPECT_FALSE(Win->IsTooLarge());
    EXPECT_EQ(Viewer.Loaded.size(), 2u);
}

TEST_F(OutputTest, ADocumentThatCannotBeCreatedIsSurvived) {
    // The first document makes the window choose its name, which the test then blocks.
    Win->ClearView();
    const std::string name = Win->DocumentFileName();
    // A folder in the document's place: the file can be neither deleted nor created.
    ASSERT_EQ(unlink(name.c_str()), 0);
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    // The calls after a failed BeginDocument must still be harmless, since the code that writes a
    // view goes on to its end.
    Win->BeginDocument();
    Win->WriteTitle("Lintrove Search Results", "");
    Win->WriteMessageLine("log");
    Win->EndDocument();
    EXPECT_FALSE(Win->DocumentComplete());
    EXPECT_FALSE(Win->IsTooLarge());
    EXPECT_FALSE(Win->SaveCopy(Files / "copy.htm"));
    EXPECT_NE(access((Files / "copy.htm").c_str(), F_OK), 0) << "no half copy is left";

    // Once the place is free again the next document is written as usual.
    ASSERT_EQ(rmdir(name.c_str()), 0);
    Win->BeginDocument();
    Win->WriteMessage("back");
    Win->EndDocument();
    EXPECT_TRUE(Win->DocumentComplete());
    EXPECT_EQ(Body(), Lines{"back"});
}

TEST_F(OutputTest, SaveCopyReplacesTheDestination) {
    EXPECT_FALSE(Win->SaveCopy(Files / "none.htm")) << "no document yet";
    Win->BeginDocument();
    Win->WriteMessage("report");
    // A copy taken now would lack the end line, so it is refused until EndDocument has run.
    EXPECT_FALSE(Win->SaveCopy(Files / "early.htm")) << "the document is not finished";
    Win->EndDocument();

    const std::string destination = Files.Write("export.htm", "old contents that are longer");
    // The copy must equal the document byte for byte, so nothing of the earlier contents may
    // remain.
    EXPECT_TRUE(Win->SaveCopy(destination));
    EXPECT_EQ(ReadBytes(destination), ReadBytes(Win->DocumentFileName()));
    EXPECT_FALSE(Win->SaveCopy(Files / "missing-folder/export.htm"));
}

TEST_F(OutputTest, WithoutAViewerOrHostTheDocumentIsStillWritten) {
    THTMLWin bare(nullptr, nullptr);
    bare.BeginDocument();
    bare.WriteToggleMenu();
    bare.EndDocument();
    const Lines lines = ReadDocumentLines(bare.DocumentFileName());
    ASSERT_GT(lines.size(), 10u);
    // Only the end of the link is checked, because without a host there is no program folder to
    // expect.
    EXPECT_NE(lines[0].find("/style.css\"></HEAD><BODY>"), std::string::npos);
    EXPECT_EQ(lines[9], "<a href=SMW0>0</a>&#10003; | ");
}

} // namespace
} // namespace lintrove::testing
