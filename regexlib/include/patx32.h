/* patx32.h - public interface of libpatx32, the regular-expression library.
 *
 * Patterns are compiled into numbered handles (1..127, 0 is never a handle).
 * Only 32-bit integers and NUL-terminated 8-bit strings cross this boundary;
 * nothing is thrown. Offsets are byte offsets from the start of the text.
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

/* Error ids; 12..19 have no message. */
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
  RegErrInternal = 20
};

/* Compiles pattern; returns a handle, or 0 with the error id in *error.
 * On success *error is left untouched. */
PATX32_API int32_t RegComp(const char *pattern, int32_t *error);

/* First match of handle in text: 0 and span[0], span[1] = start, end;
 * otherwise an error id and span untouched. */
PATX32_API int32_t RegExec(int32_t handle, const char *text, int32_t *span);

/* As RegExec, with the two offsets in separate out-parameters. */
PATX32_API int32_t RegExecEx(int32_t handle, const char *text, int32_t *start, int32_t *end);

/* Copies the message of id into buffer (size in bytes, NUL included,
 * truncated to fit). The first argument is not read. Returns 0. */
PATX32_API int32_t RegError(int32_t unused, int32_t id, char *buffer, int32_t size);

/* Releases a handle; an invalid handle is ignored. */
PATX32_API int32_t RegFree(int32_t handle);

/* Attach routine: reason 1 initialises the handle table. Also runs when the
 * library is loaded. Returns 1. */
PATX32_API int32_t DllEntryMain(void *instance, uint32_t reason, void *reserved);

#ifdef __cplusplus
}
#endif

#endif /* PATX32_H */
