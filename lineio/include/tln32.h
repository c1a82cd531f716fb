/* tln32.h - public interface of libtln32, the buffered text-line reader and
 * writer.
 *
 * A handle is a non-zero 32-bit value naming one open stream (0 is failure).
 * It is valid from TlnOpen until TlnClose; a handle that was never issued or
 * is already closed is rejected with the function's failure result.
 *
 * Without "b" in the mode a stream is in text mode: CR LF reads as LF, a lone
 * CR stays, a Ctrl-Z (byte 26) ends the file, and LF is written as CR LF.
 * Each stream buffers 4096 bytes; at most 37 streams are open at a time.
 * Every call locks the stream it works on, so different streams may be used
 * from different threads. Nothing is thrown across this boundary: a fault
 * inside a call gives the call's failure result.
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

/* Opens name with a stream mode: "r" (read an existing file), "w" (create or
 * empty, then write), "a" (create or append), each optionally followed by "b"
 * (binary), "t" (text, the default), "f" (fail unless name is a regular
 * file; a FIFO or device is closed again at once, never read or written)
 * and, for "w" and "a", "x" (fail when the file exists). A new file gets the
 * permissions 0666 less the umask.
 * Returns 0 when the file cannot be opened, the mode is not understood, or
 * all 37 stream entries are in use. */
TLN32_API int32_t TlnOpen(const char* name, const char* mode);

/* Opens a stream that reads from fd, a descriptor open for reading, with a
 * reading mode ("r", then optionally "b" or "t", and "f": fail unless fd is
 * a regular file). ahead holds aheadSize bytes already read from fd (null
 * when aheadSize is 0): they are read first, with the mode's conversions,
 * as if they were still in the file, then what fd gives from where it
 * stands; when aheadEnds is non-zero they are all the file has left and fd
 * is never read. A non-blocking pipe or FIFO is read as a blocking one; a
 * non-blocking regular file stays non-blocking, and a read of it that would
 * wait fails (the stream then ends, as at a read error).
 * On success the stream owns fd and TlnClose closes it. Returns 0 when the
 * mode is not a reading mode or not understood, aheadSize is negative, or
 * all 37 stream entries are in use; fd is then still the caller's. */
TLN32_API int32_t TlnOpenFd(int32_t fd, const char* mode, const char* ahead, int32_t aheadSize,
                            int32_t aheadEnds);

/* Writes out what is buffered, closes the file and frees the stream.
 * 0, or -1 when the handle is not open, or when flushing or closing failed or
 * an earlier write of this stream was lost. */
TLN32_API int32_t TlnClose(int32_t handle);

/* Reads at most size - 1 characters up to and including a LF, NUL-terminated.
 * Returns the address where the LF was (now a NUL), or 0 when the buffer holds
 * no LF before its first NUL. When the stream ends (or fails) before the first
 * character, nothing is stored and the buffer keeps its earlier contents.
 * A size of 0 or less reads nothing. */
TLN32_API char* TlnGets(char* buffer, int32_t size, int32_t handle);

/* 16 once a read has met the end of the file (or failed), else 0. */
TLN32_API int32_t TlnEof(int32_t handle);

/* Writes string (LF as CR LF in text mode): 0, or -1 when not all of it could
 * be written. After a failed write every later TlnPuts of the stream gives -1. */
TLN32_API int32_t TlnPuts(const char* string, int32_t handle);

/* Attach routine; arguments ignored. Returns 1. Same prototype as in patx32.h;
 * the library runs its own attach step at load and never calls this export. */
TLN32_API int32_t DllEntryMain(void* instance, uint32_t reason, void* reserved);

#ifdef __cplusplus
}
#endif

#endif /* TLN32_H */
