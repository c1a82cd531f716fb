// RegLibrary.h - the library's process and thread state behind the exports:
// the attach routine, the module instance and the per-thread last error.
#pragma once

#include <cstdint>

namespace patx {

// The attach routine. Reason 1 (process attach) initialises the handle table
// and records the module instance; other reasons do nothing. Returns 1.
// Hidden: the load-time constructor calls this, never the exported name, which
// another library in the process may also export.
int32_t RegAttach(void* instance, uint32_t reason);

// The module instance recorded by the last attach.
void* RegModuleInstance();

// The error id of the last failure inside the library on this thread. A single
// caller sees one library-wide variable; threads never see each other's.
int32_t& RegLastError();

} // namespace patx
