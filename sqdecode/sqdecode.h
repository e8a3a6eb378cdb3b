/* sqdecode.h -- the face of libsqdecode, the restorer of files in the
 * squeezed format.
 *
 * A squeezed file holds a header (the magic 0x76 0xFF, a checksum, the name
 * of the original file up to a byte 0, a node count and the decode tree of a
 * Huffman code over 257 symbols) and then the coded data: Huffman codes
 * whose bits are taken from bit 0 of each byte up. The decoded bytes carry
 * runs of one repeated byte folded behind the byte 0x90; the symbol 256,
 * the end code, ends the data. Many files carry a date stamp after the end
 * code, at the next byte boundary.
 *
 * A decoder takes a file's bytes in pieces of any size and gives its
 * restored bytes into room of any size. It stops where either runs out and
 * goes on exactly there at the next call, so the bytes it gives, the place
 * where it stops and its status are the same however the input and the
 * output are cut. It never reads outside the input it is given nor writes
 * outside the room it is given, keeps no state outside its record, never
 * ends the process, throws, or calls back into its caller, and allocates
 * memory only in sq_decoder_new.
 *
 * Threads: one decoder is used by one thread at a time; any number of
 * decoders may be used at once, in one thread or in many. Every function
 * that takes no decoder may be called from any thread at any time.
 *
 * A typical use, restoring a FILE* into another:
 *
 *     sq_decoder *decoder = sq_decoder_new();
 *     unsigned char in[65536], out[65536];
 *     size_t length = 0, at = 0, used, given;
 *     sq_status status = SQ_NEED_INPUT;
 *     while (status == SQ_NEED_INPUT || status == SQ_NEED_ROOM) {
 *         if (at == length) {                       // the last piece is used up
 *             length = fread(in, 1, sizeof in, from), at = 0;
 *             if (length == 0) { status = sq_finish(decoder); break; }
 *         }
 *         status = sq_decode(decoder, in + at, length - at, &used, out, sizeof out, &given);
 *         at += used;
 *         fwrite(out, 1, given, to);
 *     }
 *     // SQ_END: every byte restored; sq_checksum_ok(decoder) says whether
 *     // they sum to the stored checksum. Else sq_status_text(status) says why.
 *     sq_decoder_free(decoder);
 */
#ifndef SQDECODE_H
#define SQDECODE_H

#include <stddef.h>
#include <stdint.h>

/* SQ_API marks the functions of the face: exported from a shared build of
 * the library, and imported from it on Windows when SQDECODE_SHARED is
 * defined. */
#if defined(_WIN32) && defined(SQDECODE_SHARED)
#if defined(SQDECODE_BUILDING)
#define SQ_API __declspec(dllexport)
#else
#define SQ_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) && defined(SQDECODE_BUILDING)
#define SQ_API __attribute__((visibility("default")))
#else
#define SQ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SQDECODE_VERSION_MAJOR 1
#define SQDECODE_VERSION_MINOR 0
#define SQDECODE_VERSION_PATCH 0
#define SQDECODE_VERSION_NUMBER \
    (SQDECODE_VERSION_MAJOR * 10000 + SQDECODE_VERSION_MINOR * 100 + SQDECODE_VERSION_PATCH)
#define SQDECODE_VERSION_STRING "1.0.0"

/* The version of the library linked, as "1.0.0" and as 10000; they may
 * differ from the macros above when a program runs with another build of a
 * shared library. */
SQ_API const char *sq_version(void);
SQ_API unsigned sq_version_number(void);

/* ---- Statuses ---------------------------------------------------------- */

typedef enum sq_status {
    SQ_END = 0,            /* the end code was decoded and every restored byte has been given */
    SQ_NEED_INPUT = 1,     /* all of `in` was taken; call again with more input (or sq_finish) */
    SQ_NEED_ROOM = 2,      /* `out` is full; call again with more room */
    SQ_NOT_SQUEEZED = -1,  /* the first two bytes are not the magic 0x76 0xFF; also from sq_finish
                              when fewer than two bytes came */
    SQ_BAD_TREE_SIZE = -2, /* the node count lies outside 0..256 */
    SQ_BAD_TREE = -3,      /* a child of 256 or more (what sqrestore reports as a bad tree) */
    SQ_END_IN_RUN = -4,    /* the end code where a run count belongs */
    SQ_SHORT_HEADER = -5,  /* from sq_finish: the input ended inside the header (after the magic) */
    SQ_SHORT_DATA = -6     /* from sq_finish: the input ended before the end code */
} sq_status;

/* A short English text for a status, such as "invalid decode tree" or
 * "input ends before the end code"; "unknown status" for a value that is
 * none. The text is constant and lives as long as the program. */
SQ_API const char *sq_status_text(int status);

/* ---- The decoder record ------------------------------------------------ */

typedef struct sq_decoder sq_decoder;

/* A decoder ready for the first byte of a file, with the default settings;
 * NULL when there is no memory. Its record takes about 430 KB, most of it
 * buffers of the table decoder that are touched only for long files. */
SQ_API sq_decoder *sq_decoder_new(void);
/* Frees a decoder made by sq_decoder_new; NULL is fine. */
SQ_API void sq_decoder_free(sq_decoder *decoder);

/* A caller may bring its own memory for a record instead: static storage,
 * a stack of its own, an arena. SQ_DECODER_SIZE bytes aligned to
 * SQ_DECODER_ALIGN are enough on every target (sq_decoder_size() gives the
 * exact size on this one). sq_decoder_init makes a decoder there, ready as
 * sq_decoder_new's, and gives `memory` as the decoder; NULL when `memory`
 * is NULL, smaller than sq_decoder_size() or not so aligned. Nothing needs
 * freeing afterwards. */
#define SQ_DECODER_SIZE ((size_t)448 * 1024)
#define SQ_DECODER_ALIGN 16
SQ_API sq_decoder *sq_decoder_init(void *memory, size_t size);
SQ_API size_t sq_decoder_size(void);

/* Makes the decoder ready for the first byte of another file, as a new one;
 * its settings stay. Clears a sticky error. */
SQ_API void sq_decoder_reset(sq_decoder *decoder);

/* ---- Settings ---------------------------------------------------------- */

/* How a decoder goes about its work; none of them changes a restored byte,
 * a stopping point or a status. The plain walk decodes a bit at a time
 * through the tree; once the file looks long enough to repay it (about
 * 10 microseconds), the decoder builds look-up tables from the tree and the
 * table decoder takes over, with several walks over a large piece of input
 * at once. Tests choose other values to run every path on small files. */
typedef struct sq_settings {
    size_t table_at_once_bytes; /* the table is built at the first data when this many coded bytes
                                   are at hand in that call (default 512) */
    uint64_t table_after_bytes; /* otherwise once the plain walk has restored this many bytes
                                   (default 1024); 0 with table_at_once_bytes 0: the table decoder
                                   from the first byte; both at their most: the plain walk alone */
    unsigned walks;             /* the walks of the table decoder over a large piece, 1 to 6
                                   (default 4) */
    size_t smallest_piece_bytes; /* the fewest coded bytes that one walk takes (default 2048; at
                                    least 1) */
} sq_settings;

/* The default settings into *settings. */
SQ_API void sq_default_settings(sq_settings *settings);
/* The decoder's settings into *settings. */
SQ_API void sq_get_settings(const sq_decoder *decoder, sq_settings *settings);
/* Sets the decoder's settings, values out of range brought into it; may be
 * called at any time, and takes effect at the next call of sq_decode. */
SQ_API void sq_set_settings(sq_decoder *decoder, const sq_settings *settings);

/* ---- Restoring --------------------------------------------------------- */

/* Takes bytes of the file from `in` (in_length of them; `in` may be NULL
 * when in_length is 0) and gives restored bytes into `out` (room for
 * out_room; NULL is fine when out_room is 0). *in_used and *out_given say
 * how many it took and gave; both may be NULL when the caller needs them
 * not. The bytes not taken are given again at the next call, before any
 * new ones.
 *
 * It reads the header, then the coded data, and gives the original bytes:
 * the end code gives no byte. A call with out_room 0 takes no coded data:
 * it reads the header alone and returns SQ_NEED_ROOM once it is whole, so a
 * caller can look at the stored name (sq_safe_name) before it decides where
 * the bytes go. A call whose room fills still decodes up to the next symbol
 * that needs room, so that an end code right after the last byte is taken in
 * the same call.
 *
 * Returns
 *   SQ_NEED_INPUT  every byte of `in` was taken and more are needed; nothing
 *                  restored is held back. Call again with the next bytes of
 *                  the file, or sq_finish when there are none.
 *   SQ_NEED_ROOM   `out` is full (or out_room was 0). Call again with room,
 *                  and with the bytes not taken; the next call may give no
 *                  byte and return SQ_END.
 *   SQ_END         the end code was decoded and every byte restored has been
 *                  given. *in_used counts up to the byte that holds the end
 *                  code's last bit, so what follows (a date stamp, padding)
 *                  is the caller's: sq_read_date_stamp reads the stamp.
 *                  Every later call returns SQ_END and takes nothing.
 *   an error       SQ_NOT_SQUEEZED, SQ_BAD_TREE_SIZE, SQ_BAD_TREE or
 *                  SQ_END_IN_RUN. *in_used counts up to the byte that
 *                  showed it: the second byte of the magic, the node count's
 *                  high byte, the high byte of the child, the byte of the end
 *                  code's last bit. The bytes given before (for
 *                  SQ_END_IN_RUN: those before the marker) are all there
 *                  are. Every later call returns the error again, taking and
 *                  giving nothing, until sq_decoder_reset.
 *
 * What may be called next: sq_decode again, sq_finish, sq_decoder_reset,
 * and the functions that read the decoder's state. */
SQ_API sq_status sq_decode(sq_decoder *decoder, const unsigned char *in, size_t in_length, size_t *in_used,
                    unsigned char *out, size_t out_room, size_t *out_given);

/* Says that the file has no more bytes. SQ_END when the end code was
 * decoded; SQ_NOT_SQUEEZED when fewer than two bytes came; SQ_SHORT_HEADER
 * when the file ended inside the header after its magic; SQ_SHORT_DATA when
 * it ended before the end code; an earlier error again. Any error it gives
 * is sticky, as those of sq_decode are. When the last sq_decode returned
 * SQ_NEED_ROOM and restored bytes are still owed, it returns SQ_NEED_ROOM
 * and changes nothing: give them room first. */
SQ_API sq_status sq_finish(sq_decoder *decoder);

/* The whole file at `in` restored in one call into `out`: the decoder is
 * reset (its settings stay), then sq_decode and, when the input is used up
 * before the end code, sq_finish. Returns SQ_END, an error, or
 * SQ_NEED_ROOM when out_room is too small; *in_used and *out_given as for
 * sq_decode. The decoder can then be asked for the header, the checksum and
 * the safe name as after sq_decode. */
SQ_API sq_status sq_restore(sq_decoder *decoder, const unsigned char *in, size_t in_length, size_t *in_used,
                     unsigned char *out, size_t out_room, size_t *out_given);

/* ---- What the decoder knows -------------------------------------------- */

/* What the next byte of input belongs to. */
typedef enum sq_part {
    SQ_PART_MAGIC = 0,      /* the magic; no byte taken yet, or one */
    SQ_PART_CHECKSUM = 1,   /* the stored checksum */
    SQ_PART_NAME = 2,       /* the stored name */
    SQ_PART_NODE_COUNT = 3, /* the node count: the name is whole */
    SQ_PART_TREE = 4,       /* the entries of the tree */
    SQ_PART_DATA = 5,       /* the coded data: the header is whole */
    SQ_PART_AFTER_END = 6   /* what follows the end code, which the decoder does not take */
} sq_part;
/* After an error the part stays where the error was found. */
SQ_API sq_part sq_decoder_part(const sq_decoder *decoder);

/* The checksum stored in the header: the low 16 bits of the sum of the
 * original bytes. 0 until it has been read. */
SQ_API unsigned sq_stored_checksum(const sq_decoder *decoder);

/* The stored name as far as it has been read: its first bytes, at most
 * SQ_STORED_NAME_KEPT, as they stand in the file (no 0 at their end), with
 * *kept set to how many; *length (when not NULL) to the length of the
 * whole name read so far, which may be longer. */
#define SQ_STORED_NAME_KEPT 255
SQ_API const unsigned char *sq_stored_name(const sq_decoder *decoder, size_t *kept, uint64_t *length);

/* The node count of the header; -1 until it has been read. */
SQ_API int sq_node_count(const sq_decoder *decoder);

/* The low 16 bits of the sum of every byte given so far. */
SQ_API unsigned sq_restored_checksum(const sq_decoder *decoder);
/* 1 when the end code was decoded and the restored bytes sum to the stored
 * checksum; else 0. */
SQ_API int sq_checksum_ok(const sq_decoder *decoder);

/* The run byte: the last plain byte restored, which a run marker repeats
 * (0 before any). A restorer that must add copies of its own, as the DOS
 * program does for the end code found as a run count, reads it here. */
SQ_API unsigned sq_run_byte(const sq_decoder *decoder);

/* ---- The date stamp ---------------------------------------------------- */

/* The date stamp that many squeezed files carry right after the end code:
 * SQ_DATE_STAMP_SIZE bytes, four little-endian words: 0xFF77, a DOS date
 * (bits 15-9 years since 1980, 8-5 month, 4-0 day), a DOS time (bits 15-11
 * hours, 10-5 minutes, 4-0 seconds / 2), and a check word, the low 16 bits
 * of the sum of the first three. */
#define SQ_DATE_STAMP_SIZE 8
typedef struct sq_date_stamp {
    int year, month, day, hour, minute, second; /* as a clock shows them: 1980.., 1-12, 1-31, 0-23,
                                                   0-59, 0-58 */
} sq_date_stamp;
/* Reads the stamp from the first `length` bytes after the end code: 1 when
 * they hold one whose check word matches and whose date and time a clock
 * can show, with *stamp filled; else 0 and *stamp left as it was. */
SQ_API int sq_read_date_stamp(const unsigned char *bytes, size_t length, sq_date_stamp *stamp);

/* ---- Safe names -------------------------------------------------------- */

/* A stored name is untrusted input. Its safe form is one plain file name:
 * the bytes lose bit 7 (CP/M's file attributes), only what follows the last
 * "/", "\" or ":" is kept, control bytes (0x00-0x1F, 0x7F) are dropped, and
 * blanks and dots are trimmed at both ends. Under SQ_NAMES_WINDOWS the
 * bytes < > " | ? * are dropped as well, and a name that Windows takes for a
 * device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, in any
 * case, with or without an extension) gets a "_" in front. With
 * SQ_NAME_LOWER_CASE the letters A-Z become a-z. The result is never empty,
 * ".", ".." nor holds a separator, a control byte or a 0.
 *
 * When nothing of the stored name is left, the name comes from
 * `fallback_path`, the path of the file it was read from: its last part
 * (separators as the rules have them: "/" alone on POSIX; "/", "\" and ":"
 * on Windows), its control bytes dropped, without a final ".sq" in any
 * case, or else followed by ".out"; no fallback_path (NULL) gives no name.
 *
 * The functions write the name and a 0 into `out` (out_size bytes, cut to
 * fit as snprintf does) and return the name's length, which may be more
 * than was written; SQ_SAFE_NAME_MAX bytes always fit. 0: no name. */
#define SQ_SAFE_NAME_MAX 4100
enum { SQ_NAMES_POSIX = 0, SQ_NAMES_WINDOWS = 1 };
#define SQ_NAME_LOWER_CASE 1u

/* The safe name of the decoder's stored name (read so far). */
SQ_API size_t sq_safe_name(const sq_decoder *decoder, const char *fallback_path, int rules, unsigned flags,
                    char *out, size_t out_size);
/* The safe name of any name's bytes. */
SQ_API size_t sq_safe_name_of(const unsigned char *name, size_t length, const char *fallback_path, int rules,
                       unsigned flags, char *out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif /* SQDECODE_H */
