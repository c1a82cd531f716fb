// RegMessages.h - the library's message for each error id (its string table).
#pragma once

#include <cstdint>

namespace patx {

// The message of id, or an empty text for an id without one (12..19, above 20,
// negative).
const char* RegMessage(int32_t id);

} // namespace patx
