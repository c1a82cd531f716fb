// MimeTypeTest.cpp - a file's MIME type by its name and its first bytes,
// whatever bytes the name is made of.
#include "platform/files/MimeType.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace lintrove;
using lintrove::testing::TestFolder;

// The type was looked up by the name decoded as UTF-8, so a file whose name
// is not valid UTF-8 could not be opened and was never typed by its bytes.
TEST(MimeType, NamesThatAreNotUtf8AreTypedByTheirBytes) {
    TestFolder folder;
    const std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n";
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Type;
    } cases[] = {
        {"report", pdf, "application/pdf"},
        {"r\xC3\xA9sum\xC3\xA9", pdf, "application/pdf"}, // UTF-8
        {"r\xE9sum\xE9", pdf, "application/pdf"},         // Latin-1
        {"\xFF\xFE", "#!/bin/sh\necho hi\n", "application/x-shellscript"},
        {"caf\xE9.txt", "plain words\n", "text/plain"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Write(c.Name, c.Bytes);
        EXPECT_EQ(MimeTypeName(path), c.Type) << c.Name;
        EXPECT_FALSE(MimeTypeComment(path).empty()) << c.Name;
    }
    // A name that cannot be opened keeps what its name alone says.
    EXPECT_EQ(MimeTypeName(folder / "gone\xE9.txt"), "text/plain");
}
