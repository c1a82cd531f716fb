// ClashTest.cpp - libpatx32 loaded after another library that exports a
// DllEntryMain of its own: the process resolves that name to the other library,
// so libpatx32's load-time attach must never go through the exported name.
#include "patx32.h"

#include <gtest/gtest.h>

extern "C" int ClashProbeCalls();

namespace {

TEST(Patx32Load, AttachAtLoadDoesNotCallAnotherLibrarysDllEntryMain) {
    EXPECT_EQ(ClashProbeCalls(), 0);
    // The name resolves to the other library here, as it would for any caller.
    EXPECT_EQ(DllEntryMain(nullptr, 1, nullptr), 1);
    EXPECT_EQ(ClashProbeCalls(), 1);

    int32_t error = 0;
    const int32_t first = RegComp("a+", &error);
    EXPECT_EQ(first, 1);
    int32_t span[2] = {0, 0};
    EXPECT_EQ(RegExec(first, "baa", span), 0);
    EXPECT_EQ(span[0], 1);
    EXPECT_EQ(span[1], 3);
    RegFree(first);
}

} // namespace
