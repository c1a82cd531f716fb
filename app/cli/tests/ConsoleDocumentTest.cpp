// ConsoleDocumentTest.cpp - the console's results document written to a
// file: whole, whatever its size.
#include "ConsoleRun.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

namespace {

using lintrove::testing::TestFolder;

// The viewer's limit of 10 000 000 characters is for loading a document
// into the window; the file written for --html has none.
TEST(ConsoleDocument, HtmlOverTheViewersLimitIsWrittenWhole) {
    TestFolder tree;
    constexpr int Lines = 10500;
    std::string text;
    for (int i = 0; i < Lines; ++i)
        text += "x" + std::string(990, 'a') + "\n";
    tree.Write("big.txt", text);
    const std::string out = tree / "out.htm";
    const TResult result = RunCli({"--html", out, "-r-", "x", "big.txt"}, tree.Path);
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string document = ReadBytes(out);
    EXPECT_GT(document.size(), std::size_t{10'000'000});
    EXPECT_NE(document.find(std::to_string(Lines) + " matches in 1 file."), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 16), "</BODY></HTML>\r\n");
}

} // namespace
