// AllMatchesTest.cpp - the all-matches document: order, title, stop; the
// same document written from lines as they are found.
#include "output/AllMatches.h"
#include "OutputTestSupport.h"

namespace lintrove::testing {
namespace {

class AllMatchesTest : public OutputTest {
protected:
    std::unique_ptr<TFileData> File(const std::string& name, const std::string& text) {
        Files.Write(name, text);
        auto file = std::make_unique<TFileData>(Files.Path, name);
        file->Matches.Add(TMatch(1, static_cast<int32_t>(text.find('\n')), 1, 4));
        return file;
    }
    static std::size_t Find(const std::vector<std::string>& lines, const std::string& text) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return i;
        return std::string::npos;
    }
};

TEST_F(AllMatchesTest, FilesAppearInTheGivenOrderUnderTheDescription) {
    auto a = File("a.txt", "aaa line\n");
    auto b = File("b.txt", "bbb line\n");
    std::vector<int> progress;
    EXPECT_TRUE(WriteAllMatches(*Win, {b.get(), a.get()}, "'x' in *.txt",
                                [&](int i) { progress.push_back(i); }));
    const auto body = Body();
    ASSERT_NE(Find(body, "'x' in *.txt"), std::string::npos);
    ASSERT_NE(Find(body, "b.txt"), std::string::npos);
    EXPECT_LT(Find(body, "b.txt"), Find(body, "a.txt"));
    EXPECT_EQ(Find(body, "name=Line"), std::string::npos) << "a subtitle means no anchors";
    EXPECT_EQ(progress, (std::vector<int>{0, 1}));
    EXPECT_EQ(Viewer.Loaded.size(), 1u);
}

TEST_F(AllMatchesTest, StopEndsAfterTheFileBeingRenderedAndFinishesTheDocument) {
    auto a = File("a.txt", "aaa\nline 2\nline 3\n");
    auto b = File("b.txt", "bbb\n");
    Host.AbortAfterPumps = 1;
    EXPECT_FALSE(WriteAllMatches(*Win, {a.get(), b.get()}, "s"));
    const auto body = Body(); // ends with the closing line
    EXPECT_NE(Find(body, "** File loading aborted by user ** "), std::string::npos);
    EXPECT_EQ(Find(body, "b.txt"), std::string::npos);
}

// How a search hands a file's lines to the body: every line (a file read
// on the search thread), or only as long as records remain or the body
// wants the next line (a file read again from a worker's records).
enum class TFeed { EveryLine, AsWanted };

class AllMatchesBodyTest : public AllMatchesTest {
protected:
    // A file of lines "line N" with a record on each line in matchLines.
    std::unique_ptr<TFileData> Lines(const std::string& name, int count,
                                     const std::vector<int64_t>& matchLines) {
        std::string text;
        for (int n = 1; n <= count; ++n)
            text += "line " + std::to_string(n) + "\n";
        Files.Write(name, text);
        auto file = std::make_unique<TFileData>(Files.Path, name);
        for (const int64_t n : matchLines)
            file->Matches.Add(TMatch(n, static_cast<int32_t>(5 + std::to_string(n).size()), 1, 5));
        return file;
    }
    static void Feed(TAllMatchesBody& body, const TFileData& file, int count, TFeed feed,
                     bool ends = true) {
        body.BeginFile(file);
        const TMatchList& matches = file.Matches;
        int64_t k = 0;
        bool wants = false;
        for (int64_t n = 1; n <= count; ++n) {
            if (feed == TFeed::AsWanted && k == matches.Count() && !wants) break;
            const int64_t first = k;
            while (k < matches.Count() && matches[k].LineNumber == n)
                ++k;
            const std::string line = "line " + std::to_string(n);
            wants = body.FileLine(
                file, line, n,
                std::span<const TMatch>(matches.begin() + first, matches.begin() + k));
        }
        if (ends) body.EndFile(file);
    }
    // The document of the kept records of files.
    std::string Kept(const std::vector<const TFileData*>& files) {
        WriteAllMatches(*Win, files, "s");
        return ReadBytes(Win->DocumentFileName());
    }
    std::string Saved(THTMLWin& win) {
        const std::string out = Files / "saved.htm";
        EXPECT_TRUE(win.SaveBodyDocument(out, ResultsDocumentTitle, "s"));
        return ReadBytes(out);
    }
};

// Every layout of matches in a short file (touching, overlapping and parted
// windows, matches on the first and last lines, windows cut by either end)
// with windows of 0 to 3 lines, fed both ways.
TEST_F(AllMatchesBodyTest, WrittenAsFoundIsTheDocumentOfTheKeptRecords) {
    constexpr int Count = 7;
    for (int window = 0; window <= 3; ++window) {
        Host.Window = window;
        for (unsigned mask = 1; mask < (1u << Count); ++mask) {
            std::vector<int64_t> matchLines;
            for (int n = 1; n <= Count; ++n)
                if (mask & (1u << (n - 1))) matchLines.push_back(n);
            const auto file = Lines("f.txt", Count, matchLines);
            const std::string kept = Kept({file.get()});
            for (const TFeed feed : {TFeed::EveryLine, TFeed::AsWanted}) {
                SCOPED_TRACE("window " + std::to_string(window) + ", matches " +
                             std::to_string(mask) +
                             (feed == TFeed::AsWanted ? ", as wanted" : ", every line"));
                THTMLWin win(nullptr, &Host);
                TAllMatchesBody body(win, window);
                ASSERT_TRUE(body.Begin());
                Feed(body, *file, Count, feed);
                body.FileListed(*file);
                body.End();
                ASSERT_EQ(Saved(win), kept);
            }
        }
    }
}

// A file begun but not listed (its scan ran out of memory) leaves nothing,
// however much of it was written;
// a listed file whose lines never came (it could not be read again) gets
// the section of its kept records; a body that is still open is not saved.
TEST_F(AllMatchesBodyTest, OnlyListedFilesKeepTheirSections) {
    Host.Window = 1;
    const auto a = Lines("a.txt", 5, {2});
    // Larger than the body's write buffer: dropping it cuts the file back.
    constexpr int LostLines = 3000;
    std::vector<int64_t> every(LostLines);
    for (int n = 0; n < LostLines; ++n)
        every[n] = n + 1;
    const auto lost = Lines("lost.txt", LostLines, every);
    const auto unread = Lines("unread.txt", 5, {3});
    const auto d = Lines("d.txt", 5, {5});
    const std::string kept = Kept({a.get(), unread.get(), d.get()});

    THTMLWin win(nullptr, &Host);
    TAllMatchesBody body(win, 1);
    ASSERT_TRUE(body.Begin());
    Feed(body, *a, 5, TFeed::EveryLine);
    body.FileListed(*a);
    Feed(body, *lost, LostLines, TFeed::EveryLine, false);
    body.FileListed(*unread);
    Feed(body, *d, 5, TFeed::EveryLine);
    body.FileListed(*d);
    // The last file begun is not listed either.
    Feed(body, *lost, LostLines, TFeed::AsWanted);
    EXPECT_FALSE(win.SaveBodyDocument(Files / "open.htm", ResultsDocumentTitle, "s"));
    body.End();
    EXPECT_TRUE(win.DocumentComplete());
    EXPECT_EQ(Saved(win), kept);
}

} // namespace
} // namespace lintrove::testing
