// AllMatchesTest.cpp - the all-matches document: order, title, stop.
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

} // namespace
} // namespace lintrove::testing
