// Patx32.cpp - the exported C interface of libpatx32.
//
// Invariants: nothing is thrown across this boundary; every entry checks its
// pointers, so a null argument is an error id, never a crash. The exports never
// call each other by their exported names (another library may export the same
// name, DllEntryMain in particular); they share hidden routines instead.
#include "patx32.h"

#include "RegCompiler.h"
#include "RegHandleTable.h"
#include "RegLibrary.h"
#include "RegMatcher.h"
#include "RegMessages.h"

#include <cstring>

extern "C" void* __dso_handle; // this module's own handle, the stand-in for its instance

namespace patx {

namespace {

constexpr uint32_t ReasonProcessAttach = 1;

void* ModuleInstance = nullptr;
// Initial-exec: the library is loaded with the program, and a plain load from
// the thread pointer keeps the per-call cost down.
__attribute__((tls_model("initial-exec"))) thread_local int32_t LastError = RegErrNone;

// RegExec, RegExecEx and RegExecStoppable: 0 with the span, or an error id.
int32_t Execute(int32_t handle, const char* text, int32_t& start, int32_t& end,
                RegStopQuery stopRequested = nullptr, void* context = nullptr) {
    const TRegProgram* program = RegHandleTable().Lookup(handle);
    if (program == nullptr) return RegErrParam; // RegLastError keeps its value
    LastError = RegErrNone;
    TRegMatch match;
    int32_t error = RegErrNone;
    TRegMatchOptions options;
    options.StopRequested = stopRequested;
    options.StopContext = context;
    const int found = RegRunProgram(program, text, match, error, options);
    if (error != RegErrNone) LastError = error;
    if (found) {
        start = static_cast<int32_t>(match.GroupStart[0]);
        end = static_cast<int32_t>(match.GroupEnd[0]);
        return RegErrNone;
    }
    return LastError != RegErrNone ? LastError : RegErrNoMatch;
}

// Runs the attach routine when the library is loaded, so the table is ready
// before the first call.
__attribute__((constructor)) void AttachOnLoad() {
    RegAttach(&__dso_handle, ReasonProcessAttach);
}

} // namespace

int32_t RegAttach(void* instance, uint32_t reason) {
    if (reason == ReasonProcessAttach) {
        RegHandleTable().Reset();
        ModuleInstance = instance;
    }
    return 1;
}

void* RegModuleInstance() {
    return ModuleInstance;
}

int32_t& RegLastError() {
    return LastError;
}

} // namespace patx

using namespace patx;

extern "C" {

int32_t RegComp(const char* pattern, int32_t* error) {
    try {
        TRegHandleTable& table = RegHandleTable();
        const int32_t handle = table.Allocate();
        if (handle == 0) {
            LastError = RegErrNoMemory;
            if (error != nullptr) *error = RegErrNoMemory;
            return 0;
        }
        int32_t id = RegErrNone;
        std::unique_ptr<TRegProgram> program;
        try {
            program = TRegCompiler::Compile(pattern, id);
        } catch (...) {
            id = RegErrNoMemory;
        }
        if (program == nullptr) {
            LastError = id;
            if (error != nullptr) *error = id;
            table.Release(handle); // the same number is issued next
            return 0;
        }
        table.Install(handle, program.release());
        return handle;
    } catch (...) {
        if (error != nullptr) *error = RegErrInternal;
        return 0;
    }
}

int32_t RegExec(int32_t handle, const char* text, int32_t* span) {
    try {
        int32_t start = 0;
        int32_t end = 0;
        const int32_t result = Execute(handle, text, start, end);
        if (result == RegErrNone && span != nullptr) {
            span[0] = start;
            span[1] = end;
        }
        return result;
    } catch (...) {
        return RegErrInternal;
    }
}

int32_t RegExecEx(int32_t handle, const char* text, int32_t* start, int32_t* end) {
    try {
        int32_t s = 0;
        int32_t e = 0;
        const int32_t result = Execute(handle, text, s, e);
        if (result == RegErrNone) {
            if (start != nullptr) *start = s;
            if (end != nullptr) *end = e;
        }
        return result;
    } catch (...) {
        return RegErrInternal;
    }
}

int32_t RegExecStoppable(int32_t handle, const char* text, int32_t* span,
                         RegStopQuery stopRequested, void* context) {
    try {
        int32_t start = 0;
        int32_t end = 0;
        const int32_t result = Execute(handle, text, start, end, stopRequested, context);
        if (result == RegErrNone && span != nullptr) {
            span[0] = start;
            span[1] = end;
        }
        return result;
    } catch (...) {
        return RegErrInternal;
    }
}

int32_t RegError(int32_t /*unused*/, int32_t id, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return 0;
    const char* message = RegMessage(id);
    size_t length = std::strlen(message);
    if (length > static_cast<size_t>(size) - 1) length = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, message, length);
    buffer[length] = '\0';
    return 0;
}

int32_t RegFree(int32_t handle) {
    try {
        return RegHandleTable().Free(handle) ? RegErrNone : RegErrParam;
    } catch (...) {
        return RegErrInternal;
    }
}

int32_t DllEntryMain(void* instance, uint32_t reason, void* /*reserved*/) {
    try {
        return RegAttach(instance, reason);
    } catch (...) {
        return 1;
    }
}

} // extern "C"
