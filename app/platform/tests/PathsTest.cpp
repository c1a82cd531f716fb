// PathsTest.cpp - path joining and the absolute form of typed folders.
#include "platform/files/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lintrove;

TEST(Paths, JoinAndSplitAtTheLastSlash) {
    EXPECT_EQ(JoinPath("/d", "a.txt"), "/d/a.txt");
    EXPECT_EQ(JoinPath("/", "a.txt"), "/a.txt");
    EXPECT_EQ(JoinPath("/d/", "a"), "/d/a");
    EXPECT_EQ(BaseName("/d/e:f/g.h"), "g.h");
    // The colon is an ordinary character in a name; only the slash separates. DirName keeps the
    // root as "/" but returns an empty text when there is no slash at all.
    EXPECT_EQ(DirName("/d/e:f/g.h"), "/d/e:f");
    EXPECT_EQ(DirName("/g.h"), "/");
    EXPECT_EQ(DirName("g.h"), "");
}

TEST(Paths, AbsoluteFolderNormalisesWithoutResolvingLinks) {
    setenv("HOME", "/home/user", 1);
    const std::string cwd = CurrentDirectory();
    // Dots and double slashes are folded in the text alone, so these folders need not exist. Going
    // up from the root stays there, and ~ means HOME only when alone or before a slash: ~x is a
    // name below the current folder.
    struct Case {
        std::string in, out;
    } cases[] = {{"/a/b/", "/a/b"},
                 {"/a/./b/../c", "/a/c"},
                 {"/", "/"},
                 {"//a//b", "/a/b"},
                 {"/..", "/"},
                 {"~/x", "/home/user/x"},
                 {"~", "/home/user"},
                 {"~x", cwd + "/~x"},
                 {"sub", cwd + "/sub"},
                 {".", cwd}};
    for (const auto& c : cases)
        EXPECT_EQ(AbsoluteFolder(c.in), c.out) << c.in;
}
