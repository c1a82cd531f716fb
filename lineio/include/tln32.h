/* tln32.h - public interface of libtln32, the buffered text-line reader and
 * writer.
 *
 * A handle is a non-zero 32-bit value naming one open stream (0 is failure).
 * Without "b" in the mode a stream is in text mode: CR LF reads as LF, a
 * Ctrl-Z ends the file, and LF is written as CR LF.
 */
#ifndef TLN32_H
#define TLN32_H

#include <stdint.h>

#if defined(__GNUC__)
#define TLN32_API __attribute__((visibility("default")))
#else
#define TLN32_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opens name with a stream mode ("r", "w", ...); 0 when it cannot be opened
 * or all 37 stream entries are in use. */
TLN32_API int32_t TlnOpen(const char *name, const char *mode);

/* Flushes, closes and frees the stream: 0, or -1 when flushing or closing failed. */
TLN32_API int32_t TlnClose(int32_t handle);

/* Reads at most size - 1 characters up to and including a LF, NUL-terminated.
 * Returns the address where the LF was (now a NUL), or 0 when the buffer holds
 * no LF. At the end of the file nothing is stored. */
TLN32_API char *TlnGets(char *buffer, int32_t size, int32_t handle);

/* 16 once a read has met the end of the file, else 0. */
TLN32_API int32_t TlnEof(int32_t handle);

/* Writes string (LF as CR LF in text mode): 0, or -1 when not all was written. */
TLN32_API int32_t TlnPuts(const char *string, int32_t handle);

/* Attach routine; arguments ignored. Returns 1. Same prototype as in patx32.h. */
TLN32_API int32_t DllEntryMain(void *instance, uint32_t reason, void *reserved);

#ifdef __cplusplus
}
#endif

#endif /* TLN32_H */
