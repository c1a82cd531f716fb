// ClashProbe.cpp - a stand-in for another library of the process that exports
// its own DllEntryMain (libtln32 does). It counts the calls that reach it.
#include <cstdint>

namespace {
int Calls = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t DllEntryMain(void*, uint32_t, void*) {
    ++Calls;
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ClashProbeCalls() {
    return Calls;
}
