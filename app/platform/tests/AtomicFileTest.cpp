// AtomicFileTest.cpp - replacing a file through a writer that fails.
#include "platform/persistence/AtomicFile.h"

#include "support/TestFiles.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lintrove;
using lintrove::testing::FolderEntries;
using lintrove::testing::ReadBytes;
using lintrove::testing::TestFolder;

// A writer that throws leaves the temporary file's descriptor open no
// longer than the call, and the file as it was.
TEST(AtomicFile, AWriterThatThrowsLeaksNoDescriptor) {
    TestFolder folder;
    const std::string path = folder.Write("settings.ini", "old\n");
    const std::size_t openBefore = FolderEntries("/proc/self/fd").size();
    EXPECT_THROW(
        ReplaceFileAtomically(path, [](int) -> bool { throw std::runtime_error("no memory"); }),
        std::runtime_error);
    EXPECT_EQ(FolderEntries("/proc/self/fd").size(), openBefore);
    EXPECT_EQ(ReadBytes(path), "old\n");
}
