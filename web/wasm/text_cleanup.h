/* text_cleanup.h -- the page's clean-up of CP/M text, in the WebAssembly
 * module beside the decoder library.
 *
 * Stands in for the library's own rules (sq_looks_like_text, sq_clean_text)
 * until they are part of its face; the worker calls these two functions
 * alone, so that switching over touches web/worker.js's two calls and
 * removes this file.
 */
#ifndef PAGE_TEXT_CLEANUP_H
#define PAGE_TEXT_CLEANUP_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the first bytes of a restored file look like text: up to the
 * first 0x1A (or the first `length` bytes), no control byte but tab, line
 * feed, form feed and carriage return, and at least one byte. */
int page_looks_like_text(const unsigned char *bytes, size_t length);

/* Cleans a text given in pieces: the text ends at its first byte 0x1A, and
 * CR LF becomes LF; every other byte stays. `*state` is 0 before the first
 * piece and is carried from piece to piece; `last` is 1 for the last piece
 * (which may be empty). `out` has room for `length` + 1 bytes. Returns the
 * bytes written. */
size_t page_clean_text(unsigned *state, const unsigned char *in, size_t length, int last, unsigned char *out);

#ifdef __cplusplus
}
#endif

#endif /* PAGE_TEXT_CLEANUP_H */
