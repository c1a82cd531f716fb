// tln32.cpp - the exported C functions of libtln32 and its load-time attach.
//
// Every export checks its handle through the stream table and works under
// that stream's lock. Nothing is thrown across the boundary: each export runs
// inside Guarded, so whatever is thrown inside gives its failure result.
//
// The attach step is a hidden function of its own. The regular-expression
// library exports a DllEntryMain with the same prototype, and a call to the
// exported name from inside this library could be bound to that one; the
// export only forwards to the hidden step.
#include "tln32.h"

#include "Guard.h"
#include "StreamTable.h"

#include <atomic>
#include <cstdlib>

namespace {

void FlushStreamsAtExit() {
    tln::Streams.FlushAll();
}

// Makes sure the buffered output of streams still open when the process
// exits is written out. The table itself needs no set-up: it is constant-
// initialised and ready before any code runs.
int32_t AttachProcess() {
    static std::atomic<bool> attached{false};
    if (!attached.exchange(true)) std::atexit(FlushStreamsAtExit);
    return 1;
}

__attribute__((constructor)) void AttachAtLoad() {
    AttachProcess();
}

} // namespace

extern "C" {

int32_t TlnOpen(const char* name, const char* mode) {
    return tln::Guarded(int32_t{0}, [&] { return tln::Streams.Open(name, mode); });
}

int32_t TlnOpenFd(int32_t fd, const char* mode, const char* ahead, int32_t aheadSize,
                  int32_t aheadEnds) {
    if (aheadSize < 0) return 0;
    return tln::Guarded(int32_t{0}, [&] {
        return tln::Streams.Adopt(fd, mode, ahead, static_cast<std::size_t>(aheadSize),
                                  aheadEnds != 0);
    });
}

int32_t TlnClose(int32_t handle) {
    return tln::Guarded(int32_t{-1}, [&] { return tln::Streams.Close(handle) ? 0 : -1; });
}

char* TlnGets(char* buffer, int32_t size, int32_t handle) {
    // Captured by value: the call runs once per line and stays in registers.
    return tln::Guarded(static_cast<char*>(nullptr), [buffer, size, handle] {
        return tln::Streams.With(
            handle, static_cast<char*>(nullptr),
            [buffer, size](tln::TStream& stream) { return stream.Gets(buffer, size); });
    });
}

int32_t TlnEof(int32_t handle) {
    return tln::Guarded(int32_t{0}, [handle] {
        return tln::Streams.With(handle, int32_t{0}, [](tln::TStream& stream) {
            return stream.AtEof() ? tln::EofFlagValue : 0;
        });
    });
}

int32_t TlnPuts(const char* string, int32_t handle) {
    if (string == nullptr) return -1;
    return tln::Guarded(int32_t{-1}, [&] {
        return tln::Streams.With(handle, int32_t{-1}, [&](tln::TStream& stream) {
            return stream.Puts(string) ? 0 : -1;
        });
    });
}

int32_t DllEntryMain(void* /*instance*/, uint32_t /*reason*/, void* /*reserved*/) {
    return tln::Guarded(int32_t{1}, [] { return AttachProcess(); });
}

} // extern "C"
