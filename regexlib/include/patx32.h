/* patx32.h - public interface of libpatx32, the regular-expression library.
 *
 * Patterns are compiled into numbered handles (1..127, 0 is never a handle).
 * Only 32-bit integers and NUL-terminated 8-bit strings cross this boundary;
 * nothing is thrown. Offsets are byte offsets from the start of the text.
 *
 * Threads: RegExec and RegExecEx may run at the same time on any handles, the
 * same one included (each call keeps its own match state); RegComp and RegFree
 * serialise on an internal lock. A handle must not be freed while a run on it
 * is under way. The last error id is kept per thread.
 */
#ifndef PATX32_H
#define PATX32_H

#include <stdint.h>

#if defined(__GNUC__)
#define PATX32_API __attribute__((visibility("default")))
#else
#define PATX32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Error ids; 12..19 and 21 have no message. */
enum {
    RegErrNone = 0,
    RegErrNoMatch = 1,
    RegErrParam = 2,
    RegErrTooComplex = 3,
    RegErrNoMemory = 4,
    RegErrTooManyGroups = 5,
    RegErrUnmatchedParen = 6,
    RegErrBadRepeat = 7,
    RegErrNestedRepeat = 8,
    RegErrBadRange = 9,
    RegErrUnmatchedBracket = 10,
    RegErrTrailingBackslash = 11,
    RegErrInternal = 20,
    RegErrStopped = 22 /* RegExecStoppable: the caller asked the run to stop */
};

/* How many failed attempts (backtracking steps) of matching a stoppable run
 * makes between two questions; between two failures a run only moves on
 * through the pattern and the text. */
#define PATX32_STOP_INTERVAL 4096

/* Compiles pattern; returns a handle, or 0 with the error id in *error
 * (4 when all 127 handles are held, 2 for a null pattern, 3 when the program
 * would take 32767 bytes or more, else the first syntax error reading from
 * left to right). On success *error is left untouched. A failed compile holds
 * no memory, and its handle number is the one the next compile issues. */
PATX32_API int32_t RegComp(const char* pattern, int32_t* error);

/* First match of handle in text: 0 and span[0], span[1] = start, end (the
 * offset of the first matched byte and the offset just past the last); or,
 * with span untouched, 1 when the text holds no match, 2 for an invalid handle
 * or a null text, 4 when a run would need more backtracking memory than one
 * run may take (only for texts of megabytes against repeated groups). */
PATX32_API int32_t RegExec(int32_t handle, const char* text, int32_t* span);

/* As RegExec, with the two offsets in separate out-parameters. */
PATX32_API int32_t RegExecEx(int32_t handle, const char* text, int32_t* start, int32_t* end);

/* Asked by a stoppable run; non-zero ends the run. */
typedef int32_t (*RegStopQuery)(void* context);

/* As RegExec, and every PATX32_STOP_INTERVAL failed attempts the run asks
 * stopRequested(context): when that gives non-zero the run ends at once and
 * returns RegErrStopped (22), span untouched. A run that fails fewer times
 * never asks. With a null stopRequested it is RegExec. stopRequested may be
 * called from the thread of the run only, never after the call returns. */
PATX32_API int32_t RegExecStoppable(int32_t handle, const char* text, int32_t* span,
                                    RegStopQuery stopRequested, void* context);

/* Copies the message of id into buffer (size in bytes, NUL included,
 * truncated to fit); an id without a message gives an empty string, a size
 * below 1 leaves the buffer alone. The first argument is not read. Returns 0. */
PATX32_API int32_t RegError(int32_t unused, int32_t id, char* buffer, int32_t size);

/* Releases a handle; an invalid handle is ignored. Returns 0 when a handle
 * was released, 2 when it was invalid (callers need not look). */
PATX32_API int32_t RegFree(int32_t handle);

/* Attach routine: reason 1 (process attach) initialises the handle table, so
 * every earlier handle becomes invalid and its program is released; other
 * reasons do nothing. The same routine runs when the library is loaded.
 * Returns 1. */
PATX32_API int32_t DllEntryMain(void* instance, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#endif /* PATX32_H */
