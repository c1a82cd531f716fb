// Guard.h - Guarded, the boundary every export of libtln32 crosses.
//
// Nothing is thrown across the C interface: whatever a call throws inside
// (an allocation failure, a fault of the C++ runtime, an exception of any
// type) ends the call with the export's own failure result, the one it
// gives for a handle that is not open.
#pragma once

namespace tln {

template <typename TResult, typename TCall>
TResult Guarded(TResult failure, TCall&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

} // namespace tln
