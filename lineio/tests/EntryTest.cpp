// EntryTest.cpp - the library's boundary: its attach step never reaches
// another library's DllEntryMain, its own export still answers 1, and the
// shared object exports exactly its seven functions and needs nothing beyond
// the C/C++ runtime.
//
// This program links a stand-in DllEntryMain (FakeEntry.cpp) ahead of
// libtln32, as the program links libpatx32, so a plain call of that name
// from anywhere resolves to the stand-in.
#include "tln32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <dlfcn.h>

extern "C" int FakeEntryCalls();

namespace {

std::string RunCommand(const std::string& command, bool& ran) {
    std::string output;
    ran = false;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    std::size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    ran = pclose(pipe) == 0;
    return output;
}

TEST(Entry, AttachNeverCallsAnotherLibrarysDllEntryMain) {
    // The libraries are loaded and their load-time steps have run: none of
    // them went to the stand-in.
    EXPECT_EQ(FakeEntryCalls(), 0);
    // The stand-in really is what the name resolves to in this process.
    EXPECT_EQ(DllEntryMain(nullptr, 1, nullptr), 2);
    EXPECT_EQ(FakeEntryCalls(), 1);

    void* library = dlopen(TLN32_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    using TEntry = int32_t (*)(void*, uint32_t, void*);
    auto own = reinterpret_cast<TEntry>(dlsym(library, "DllEntryMain"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own(nullptr, 1, nullptr), 1);
    EXPECT_EQ(own(nullptr, 0, nullptr), 1);
    EXPECT_EQ(FakeEntryCalls(), 1);
    dlclose(library);

    // The stream table works in this process all the same.
    int32_t handle = TlnOpen("/dev/null", "r");
    EXPECT_NE(handle, 0);
    EXPECT_EQ(TlnClose(handle), 0);
}

TEST(Entry, ExportsExactlyItsSevenFunctions) {
    bool ran = false;
    std::string symbols = RunCommand(
        std::string("nm -D --defined-only '") + TLN32_LIBRARY_PATH + "' 2>/dev/null", ran);
    if (!ran) GTEST_SKIP() << "nm is not available";
    std::set<std::string> exported;
    std::istringstream lines(symbols);
    std::string address, kind, name;
    while (lines >> address >> kind >> name)
        if (kind != "A") exported.insert(name.substr(0, name.find('@')));
    const std::set<std::string> expected = {"TlnOpen", "TlnOpenFd", "TlnClose",    "TlnGets",
                                            "TlnEof",  "TlnPuts",   "DllEntryMain"};
    EXPECT_EQ(exported, expected);
}

TEST(Entry, NeedsOnlyTheRuntime) {
    bool ran = false;
    std::string headers =
        RunCommand(std::string("objdump -p '") + TLN32_LIBRARY_PATH + "' 2>/dev/null", ran);
    if (!ran) GTEST_SKIP() << "objdump is not available";
    const std::set<std::string> allowed = {"libstdc++.so.6",  "libm.so.6",
                                           "libgcc_s.so.1",   "libc.so.6",
                                           "libpthread.so.0", "ld-linux-x86-64.so.2"};
    std::istringstream lines(headers);
    std::string word;
    int needed = 0;
    while (lines >> word) {
        if (word != "NEEDED") continue;
        std::string library;
        lines >> library;
        ++needed;
        // A sanitizer build adds its own runtime.
        const bool sanitizer = library.rfind("libasan", 0) == 0 ||
                               library.rfind("libubsan", 0) == 0 ||
                               library.rfind("libtsan", 0) == 0;
        EXPECT_TRUE(allowed.count(library) || sanitizer) << "unexpected dependency " << library;
    }
    EXPECT_GT(needed, 0);
}

} // namespace
