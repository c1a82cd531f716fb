// FakeEntry.cpp - a stand-in for the regular-expression library's export of
// the same name: a DllEntryMain that counts its calls and returns 2. Loaded
// ahead of libtln32, it wins every lookup of that name by the dynamic linker.
#include <cstdint>

namespace {
int Calls = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t DllEntryMain(void*, uint32_t, void*) {
    ++Calls;
    return 2;
}

extern "C" __attribute__((visibility("default"))) int FakeEntryCalls() {
    return Calls;
}
