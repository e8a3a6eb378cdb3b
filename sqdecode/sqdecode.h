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
 * A typical use, restoring a FILE* into another (examples/library/ has it
 * whole):
 *
 *     sq_decoder *decoder = sq_decoder_new();
 *     unsigned char in[16384], out[65536];
 *     size_t length = 0, at = 0, used, given;
 *     sq_status status = SQ_NEED_INPUT;
 *     while (status == SQ_NEED_INPUT || status == SQ_NEED_ROOM) {
 *         if (status == SQ_NEED_INPUT) {            // every byte at hand was taken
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

/* ---- One file on several threads ------------------------------------- */

/* The coded data of a long file can be decoded by several threads at once,
 * exactly. They are cut into segments, each decoded into symbols (the
 * decoded bytes before the run escape) by a decoder of its own, and the
 * symbols then go through the run escape: in order, in the file's own
 * decoder (sq_expand), or in pieces on several threads too, each scanned in
 * order first for the state at its start (sq_scan_symbols), expanded from
 * it anywhere (sq_expand_symbols), and the file's decoder then given the
 * state and the checksum after them all (sq_set_run_state). A segment
 * after the first begins at a guess, the first bit of its first byte, which
 * need not begin a code; it records the places after its first
 * SQ_SYNC_PLACES symbols. The segment before it goes on past its end for as
 * many symbols, recording their places too. Huffman
 * codes find their boundaries again after a few symbols, so the two walks
 * soon stand on one place, and from there the later segment's symbols are
 * the true ones (sq_join_segments finds that place). Where they do not
 * meet, the later segment is decoded again from the true place; no byte
 * ever depends on a guess.
 *
 * A place is a bit number of the coded data: bit 0 is bit 0 of the first
 * byte after the tree. The file's decoder reads the header (sq_decode with
 * no room) and each segment's decoder takes its code from it
 * (sq_segment_decoder); then the segments may be decoded in any order, by
 * any threads, each decoder by one thread at a time. The file's decoder is
 * only read meanwhile. */
#define SQ_SYNC_PLACES 64

/* How a segment's walk ended. */
typedef enum sq_segment_end {
    SQ_SEGMENT_REACHED = 0,   /* every code that begins before `until` was decoded */
    SQ_SEGMENT_END_CODE = 1,  /* the end code begins at the walk's place */
    SQ_SEGMENT_FULL = 2,      /* the symbols filled their room */
    SQ_SEGMENT_PAST_DATA = 3  /* the code at the walk's place runs past the bytes given or is longer
                                 than 57 bits */
} sq_segment_end;

typedef struct sq_segment {
    /* Set by the caller. */
    uint64_t start;         /* the place of its first code: the true one, or a guess */
    uint64_t until;         /* it decodes the codes that begin before this place */
    unsigned char *symbols; /* room for its symbols: 8 for each of its bytes and SQ_SYNC_PLACES + 16
                               more never fill, nor does sq_segment_room */
    size_t room;
    /* Set by sq_decode_segment. */
    size_t count;           /* the symbols of the codes that begin before `until` */
    uint64_t end;           /* the place after them */
    int how;                /* an sq_segment_end: how the walk to `until` ended */
    unsigned synced;        /* places[k] is the place after k of its first symbols, k = 0 to synced */
    uint64_t places[SQ_SYNC_PLACES + 1];
    size_t past;            /* symbols decoded past `until` (only when it was reached), stored after
                               the first `count`, at most SQ_SYNC_PLACES */
    int past_how;           /* how that walk ended: SQ_SEGMENT_REACHED when it took them all */
    uint64_t past_places[SQ_SYNC_PLACES + 1]; /* past_places[k]: after k of them; [0] is `end` */
    uint64_t after_end_code; /* when the end code was met, by either walk: the place after it */
} sq_segment;

/* Makes `decoder` a decoder of segments of the file whose header `file` has
 * read (sq_decoder_part(file) is SQ_PART_DATA or later): it takes the file's
 * decode tree and builds its tables from it (about 10 microseconds). 1 when
 * done, 0 when file's header is not whole. `decoder` keeps its settings. */
SQ_API int sq_segment_decoder(sq_decoder *decoder, const sq_decoder *file);

/* The room for symbols that a segment from `start` to `until` never fills
 * under the code of `decoder`, a decoder of segments: every code takes at
 * least as many bits as the tree's shortest, so the codes that begin there
 * give at most (until - start) / shortest symbols, rounded up; the last
 * step of the walk before `until` may give up to 16 more, of codes that
 * begin after it, and the walk past `until` SQ_SYNC_PLACES more. Less than 8 for each byte
 * wherever the tree has no code of one bit, which lets a caller hold many
 * segments in little memory. 0 while the decoder has no tables (a decoder
 * that sq_segment_decoder has made has them). */
SQ_API size_t sq_segment_room(const sq_decoder *decoder, uint64_t start, uint64_t until);

/* Decodes a segment: `coded` holds `length` bytes of the coded data, from
 * byte `first` of it on (its place is 8 x first), and must hold the
 * segment's bytes and those that its walk past `until` reads (a few hundred
 * bytes after the byte of `until` are plenty for any file a squeezer made).
 * Reads segment->start, until, symbols and room; sets the rest. The walk
 * decodes from `start` every code that begins before `until`, recording the
 * places after its first SQ_SYNC_PLACES symbols; when it reaches `until`,
 * it goes on for up to SQ_SYNC_PLACES more symbols, recording their places.
 * A code that runs past the bytes given, or longer than 57 bits (no
 * squeezer's tree gives one), ends it with SQ_SEGMENT_PAST_DATA. */
SQ_API void sq_decode_segment(sq_decoder *decoder, const unsigned char *coded, size_t length, uint64_t first,
                              sq_segment *segment);

/* What joining two segments found. */
typedef enum sq_join {
    SQ_JOIN_MET = 0,       /* the walks met: after's symbols from *from on are true */
    SQ_JOIN_AGAIN = 1,     /* they did not meet: decode `after` again, from *place (then true) */
    SQ_JOIN_END_CODE = 2,  /* the end code begins at *place: the data end there */
    SQ_JOIN_PAST_DATA = 3  /* the code at *place runs past the bytes that before's walk was given, or
                              is longer than 57 bits: go on with sq_continue_at */
} sq_join;

/* Joins `before`, a segment whose symbols are true, to the segment `after`
 * that begins at its `until`. *kept is how many of before's symbols (its
 * `count`, then those past its `until`) are true; *from the first of after's
 * symbols that is true (SQ_JOIN_MET); *place where the true walk stands
 * after the kept symbols. A segment that filled its room gives
 * SQ_JOIN_AGAIN from the place where it stopped. Returns an sq_join. */
SQ_API int sq_join_segments(const sq_segment *before, const sq_segment *after, size_t *kept, size_t *from,
                            uint64_t *place);

/* The run escape in the file's decoder over true symbols, in order, as
 * sq_decode would apply it: takes up to `count` symbols (NULL is fine when
 * count is 0) and gives restored bytes into `out`, summed for the checksum.
 * SQ_NEED_INPUT when every symbol was taken and every byte given;
 * SQ_NEED_ROOM when the room is full (call again with the symbols not taken,
 * or none, for the copies still owed); an earlier error or SQ_END again. A
 * marker that is the last symbol restores nothing yet: it is taken and left
 * waiting for its count even when the room is full. */
SQ_API sq_status sq_expand(sq_decoder *file, const unsigned char *symbols, size_t count, size_t *used,
                           unsigned char *out, size_t room, size_t *given);

/* The end code after the symbols expanded: SQ_END, or SQ_END_IN_RUN when a
 * run marker waits for its count; sticky, as sq_decode's. SQ_NEED_ROOM,
 * changing nothing, while copies are still owed. */
SQ_API sq_status sq_expand_end(sq_decoder *file);

/* The state of the run escape between two symbols: what the symbols after
 * them need of those before. A record of the caller's, in any memory. */
typedef struct sq_run_state {
    unsigned last;  /* the run byte: the last plain byte restored, which a count repeats (0 before any) */
    unsigned owed;  /* copies of it still owed to the output, 0 to 253 */
    int pending;    /* 1 when a run marker was the last symbol and its count is still to come */
} sq_run_state;

/* The run state of the file's decoder into *state: at the start of the
 * coded data, after sq_expand or after sq_set_run_state. */
SQ_API void sq_get_run_state(const sq_decoder *file, sq_run_state *state);

/* Scans up to `count` symbols (NULL is fine when count is 0) as the run
 * escape takes them from *state, without restoring a byte: first the copies
 * owed, then a plain byte, or a marker with its count, at a time, each
 * taken whole or not at all, while the bytes restored stay within `most`
 * (256 or more always take the copies owed and the next symbol). A marker
 * that is the last symbol is taken and left pending. Sets *state to the
 * state after the symbols taken and *bytes (unless NULL) to the bytes that
 * they restore with the copies owed; returns how many symbols it took. So a
 * caller cuts true symbols into pieces of at most `most` bytes each, with
 * the state at each one's start. Reads no decoder: callable from any thread
 * at any time. */
SQ_API size_t sq_scan_symbols(sq_run_state *state, const unsigned char *symbols, size_t count, uint64_t most,
                              uint64_t *bytes);

/* The run escape from *state, as sq_expand gives it in the file's decoder:
 * takes up to `count` symbols (NULL is fine when count is 0), gives the
 * copies owed and the restored bytes into `out` (room for `room`), and adds
 * them to *checksum, kept to its low 16 bits; *used and *given as for
 * sq_expand (either may be NULL). Sets *state to the state after what it
 * took and gave. SQ_NEED_INPUT when every symbol was taken and every byte
 * given, SQ_NEED_ROOM when the room is full (call again with the symbols
 * not taken, or none, for the copies still owed). A piece of symbols that
 * sq_scan_symbols found to restore n bytes, expanded from the state it
 * started from into room for n, gives all n and returns SQ_NEED_INPUT with
 * *state the scan's state after it. Reads no decoder: callable from any
 * thread at any time, a piece in each. */
SQ_API sq_status sq_expand_symbols(sq_run_state *state, const unsigned char *symbols, size_t count, size_t *used,
                                   unsigned char *out, size_t room, size_t *given, unsigned *checksum);

/* After symbols expanded elsewhere (sq_expand_symbols): sets the run state
 * of the file's decoder to *state and its checksum of the bytes restored to
 * `checksum` (its low 16 bits), as expanding them there with sq_expand would
 * have left them: the checksum the decoder had, with each piece's added.
 * Then sq_expand, sq_expand_end, sq_continue_at and every function that
 * reads the decoder go on from there. Does nothing once the decoder has
 * ended or met an error. */
SQ_API void sq_set_run_state(sq_decoder *file, const sq_run_state *state, unsigned checksum);

/* The file's decoder goes on with sq_decode from `place`, where the true
 * walk stands after the symbols expanded: `byte` is the coded data's byte
 * number place / 8, and the next bytes given to sq_decode are those after
 * it, or, when place is a multiple of 8, that byte itself and those after it
 * (then `byte` is not read). For what the segments cannot do: a code that
 * runs past the bytes given, a file read from a pipe. */
SQ_API void sq_continue_at(sq_decoder *file, uint64_t place, unsigned char byte);

/* ---- CP/M libraries ---------------------------------------------------- */

/* A CP/M library (.LBR) packs files, its members, into one file of 128-byte
 * sectors. Its directory is member 0, from sector 0 on: entries of 32
 * bytes, four to a sector, each holding (words little-endian)
 *
 *   byte  0      the status: 0x00 active, 0xFF unused, 0xFE or any other
 *                value deleted
 *   bytes 1-8    the name, and 9-11 the extension, padded with blanks; bit 7
 *                of each may carry a CP/M attribute
 *   bytes 12-13  the index: the member's first sector
 *   bytes 14-15  the length in sectors
 *   bytes 16-17  the CRC-16/XMODEM of the member's sectors, pad included;
 *                0x0000 when none was recorded
 *   bytes 18-19  the creation date and 20-21 the change date: days since
 *                1977-12-31 (day 1 is 1978-01-01), 0 unknown; a change
 *                date of 0 means the creation date
 *   bytes 22-23  the creation time and 24-25 the change time: DOS times
 *                (bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2)
 *   byte  26     the pad count: the bytes of the last sector that are not
 *                the member's, so that it holds length x 128 - pad bytes
 *   bytes 27-31  filler
 *
 * Entry 0 has a blank name and describes the directory itself; its CRC is
 * taken over the whole directory with that word counted as 0x0000. Members
 * may lie in any order, with unassigned sectors between them, and a damaged
 * directory may let them overlap or run past the end of the file.
 *
 * A program reads a library thus: its first entry to sq_lbr_recognise,
 * which says whether the file is one and how long its directory is; the
 * directory's bytes, each entry to sq_lbr_read_entry and all of them through
 * sq_lbr_directory_crc; the extents of the active members to
 * sq_lbr_find_overlaps; then each active member's sectors through sq_crc16
 * and its first bytes to sq_member_kind_of. None of these functions reads a
 * byte outside those it is given, writes outside the records it is given,
 * allocates memory or keeps state between calls, so they may be called from
 * any thread at any time. */
#define SQ_LBR_SECTOR_SIZE 128
#define SQ_LBR_ENTRY_SIZE 32
#define SQ_LBR_ENTRIES_PER_SECTOR 4

/* The directory of a library, as its first entry gives it. */
typedef struct sq_lbr_directory {
    unsigned sectors; /* its length in sectors, 1 to 65535 */
    unsigned entries; /* sectors x 4, entry 0 its own */
    size_t bytes;     /* sectors x 128, at most 8,388,480 */
    unsigned crc;     /* the CRC that entry 0 records; 0 when none */
} sq_lbr_directory;

enum {
    SQ_LBR_NOT_LIBRARY = 0,        /* not a library */
    SQ_LBR_LIBRARY = 1,            /* a library, its directory within the file */
    SQ_LBR_DIRECTORY_PAST_END = -1 /* the first entry is a library's, but its directory runs past the end
                                      of the file: a damaged library whose directory cannot be read */
};

/* Whether a file is a library, by its content alone (never by its name).
 * Reads the file's first SQ_LBR_ENTRY_SIZE bytes from `first_sector`
 * (length of them are at hand: fewer than 32 make no library); file_size is
 * the size of the whole file in bytes. A library's first entry is active
 * (status 0x00), its name and extension blanks (bit 7 aside), its index 0
 * and its length at least one sector; then
 *   SQ_LBR_LIBRARY             when length x 128 <= file_size,
 *   SQ_LBR_DIRECTORY_PAST_END  when the directory is longer than the file,
 * both with *directory filled (unless directory is NULL). Anything else
 * gives SQ_LBR_NOT_LIBRARY and leaves *directory as it was. Only
 * SQ_LBR_LIBRARY is a library to read; SQ_LBR_DIRECTORY_PAST_END is a
 * damaged one, an error for the library. */
SQ_API int sq_lbr_recognise(const unsigned char *first_sector, size_t length, uint64_t file_size,
                            sq_lbr_directory *directory);

/* What sq_lbr_entry's state says of the status byte. */
enum { SQ_LBR_ACTIVE = 0, SQ_LBR_DELETED = 1, SQ_LBR_UNUSED = 2 };

/* What is wrong with an entry: the bits of sq_lbr_entry's problems. */
#define SQ_LBR_PAST_END 1u /* its sectors run past the end of the file (or it begins beyond it): the
                              `present` bytes of them are there, to be read as a damaged member's */
#define SQ_LBR_BAD_PAD 2u  /* its pad count is above 127, or above 0 for a member of no sector */

/* NAME.EXT: 8 + 1 + 3 bytes and a 0. */
#define SQ_LBR_NAME_SIZE 13

/* One entry of the directory, read and judged. */
typedef struct sq_lbr_entry {
    unsigned number;                   /* its place in the directory; 0 is the directory's own */
    unsigned status;                   /* the status byte as recorded */
    int state;                         /* SQ_LBR_ACTIVE, SQ_LBR_DELETED or SQ_LBR_UNUSED */
    unsigned char stored_name[11];     /* the 8 bytes of the name and 3 of the extension, as recorded */
    char name[SQ_LBR_NAME_SIZE];       /* the made name and a 0: each byte without bit 7, name and
                                          extension without blanks at either end, as NAME.EXT, or NAME
                                          when the extension is blank (empty when both are); any other
                                          byte stays as it is, a 0 too, so hand name and name_length
                                          to sq_safe_name_of for the file name to use */
    size_t name_length;                /* the made name's bytes, 0 to 12 */
    unsigned index;                    /* the member's first sector */
    unsigned length;                   /* its sectors */
    unsigned crc;                      /* the CRC recorded; 0 when none */
    unsigned pad;                      /* the pad count as recorded, 0 to 255 */
    unsigned created, changed;         /* the dates as recorded: days since 1977-12-31, 0 unknown */
    unsigned created_time;             /* the times as recorded */
    unsigned changed_time;
    int dated;                         /* 1 when the member's date is known, in `date` */
    sq_date_stamp date;                /* the change date, or the creation date when that is 0, with its
                                          time (sq_lbr_date); all 0 when not dated */
    uint64_t offset;                   /* where its sectors begin in the file: index x 128 */
    uint64_t stored;                   /* the bytes of its sectors, over which its CRC runs: length x 128 */
    uint64_t size;                     /* the member's bytes: stored - pad (stored with SQ_LBR_BAD_PAD) */
    uint64_t present;                  /* the bytes of its sectors that lie within the file: `stored`
                                          unless SQ_LBR_PAST_END */
    unsigned problems;                 /* SQ_LBR_PAST_END, SQ_LBR_BAD_PAD, or 0 */
} sq_lbr_entry;

/* Reads the entry at `bytes` (SQ_LBR_ENTRY_SIZE of them), entry `number`
 * of the directory of a library of file_size bytes, into *entry, every
 * field set, whatever its status. Entry k lies at byte 32 x k of the
 * directory; the directory's own is entry 0. */
SQ_API void sq_lbr_read_entry(const unsigned char *bytes, unsigned number, uint64_t file_size, sq_lbr_entry *entry);

/* A short English text for one problem bit, such as "member runs past the
 * end of the library"; for several bits that of the lowest; "no problem"
 * for 0, "unknown problem" for bits that are none. The text is constant and
 * lives as long as the program. */
SQ_API const char *sq_lbr_problem_text(unsigned problems);

/* The date and time of a library entry: days since 1977-12-31 and a DOS
 * time, words as recorded. 1 when the date is known (days 1 to 65535) and
 * a clock shows the time, with *stamp filled (years 1978 to 2157); else 0
 * and *stamp left as it was. */
SQ_API int sq_lbr_date(unsigned days, unsigned time, sq_date_stamp *stamp);

/* ---- CRCs -------------------------------------------------------------- */

/* CRC-16/XMODEM (polynomial 0x1021, initial 0, no reflection, no final
 * xor) of `length` bytes, going on from `crc`: begin with 0 and hand the
 * bytes over in pieces of any size, each call's result the next one's
 * `crc`. "123456789" gives 0x31C3. */
SQ_API unsigned sq_crc16(unsigned crc, const unsigned char *bytes, size_t length);

/* The same over a piece of a library's directory that begins at byte `at`
 * of it, with the directory's own CRC word (bytes 16 and 17, in entry 0)
 * counted as 0x0000, as that CRC is taken. */
SQ_API unsigned sq_lbr_directory_crc(unsigned crc, const unsigned char *bytes, size_t length, size_t at);

typedef enum sq_crc_verdict {
    SQ_CRC_NOT_RECORDED = 0, /* the CRC recorded is 0x0000: none was */
    SQ_CRC_OK = 1,
    SQ_CRC_MISMATCH = 2
} sq_crc_verdict;
/* A recorded CRC against the one computed. sqextract takes a member's
 * mismatch as an error for that member, the directory's as a warning. */
SQ_API sq_crc_verdict sq_crc_check(unsigned recorded, unsigned computed);

/* ---- Overlapping members ----------------------------------------------- */

/* The sectors of one entry, as sq_lbr_find_overlaps takes and marks them. */
#define SQ_LBR_NO_OVERLAP ((unsigned)-1)
typedef struct sq_lbr_extent {
    unsigned entry;  /* the entry's number */
    unsigned index;  /* its first sector */
    unsigned length; /* its sectors */
    unsigned with;   /* set: the number of an entry that shares a sector with it, or SQ_LBR_NO_OVERLAP */
} sq_lbr_extent;

/* Finds the extents that share a sector with another: `count` of them at
 * `extents`, the caller's array, which it sorts by first sector, marks, and
 * sorts back by entry number (so an array filled in directory order is in
 * it again). Give the active members, and the directory as entry 0, for a
 * member laid over the directory overlaps it too. An extent of no sector
 * overlaps nothing. Sets every extent's `with` and returns how many
 * overlap; O(count log count) time, no memory beyond the array. */
SQ_API size_t sq_lbr_find_overlaps(sq_lbr_extent *extents, size_t count);

/* ---- Kinds of members -------------------------------------------------- */

typedef enum sq_member_kind {
    SQ_MEMBER_STORED = 0,   /* any other first bytes: the file as it is */
    SQ_MEMBER_SQUEEZED = 1, /* 0x76 0xFF: restored by the decoder */
    SQ_MEMBER_CRUNCHED = 2, /* 0x76 0xFE: crunched, which the library cannot restore */
    SQ_MEMBER_LZH = 3       /* 0x76 0xFD: compressed with LZH, which it cannot restore */
} sq_member_kind;

/* The kind of a member (or of any file) by its first two bytes; reads
 * min(length, 2) of them. Fewer than two: stored. */
SQ_API sq_member_kind sq_member_kind_of(const unsigned char *bytes, size_t length);
/* "stored", "squeezed", "crunched", "LZH"; "unknown kind" for a value that
 * is none. Constant, living as long as the program. */
SQ_API const char *sq_member_kind_text(int kind);

/* ---- Text -------------------------------------------------------------- */

/* CP/M text ends at its first byte 0x1A; what follows it fills the last
 * sector. Its lines end in CR LF. */
#define SQ_TEXT_END 0x1A
#define SQ_TEXT_SAMPLE 65536

/* Whether restored bytes look like text, judged on their first
 * SQ_TEXT_SAMPLE bytes (the first min(length, SQ_TEXT_SAMPLE) are read).
 * The judged bytes are those of the sample before its first 0x1A; what
 * follows that byte is never looked at. They are text when none is 0x00
 * and at most one in sixteen (count x 16 <= judged bytes) is another
 * control byte: 0x01-0x1F and 0x7F, less TAB 0x09, LF 0x0A, FF 0x0C and CR
 * 0x0D. Bytes from 0x80 up count as text (the letters of DOS code pages,
 * and WordStar's marks in bit 7). When no byte precedes the first 0x1A,
 * the bytes are text only when the sample holds nothing but 0x1A (an empty
 * text file, padded): so an empty input is text. 1 for text, else 0. */
SQ_API int sq_looks_like_text(const unsigned char *bytes, size_t length);

/* Text clean-up, the rule of sqextract's --text: the data end at the first
 * byte 0x1A, and CR LF becomes LF; every other byte, a lone CR and a lone
 * LF too, stays. The bytes come in pieces of any size and the cleaned bytes
 * are the same however they are cut: a CR at the end of a piece is held
 * back until the next piece shows whether an LF follows it, and
 * sq_text_finish gives it when none came. The record is the caller's, in
 * any memory; its fields are the cleaner's own. */
typedef struct sq_text_cleaner {
    int ended;       /* a 0x1A was met: no byte more is given */
    int return_held; /* a CR waits for the next byte */
} sq_text_cleaner;

/* Makes the cleaner ready for the first byte of a text. */
SQ_API void sq_text_start(sq_text_cleaner *cleaner);

/* Cleans `length` bytes from `in` (all of them are taken) into `out` and
 * returns how many it gave. `out` needs room for length bytes, and for one
 * more when a CR is held from the piece before (return_held), which comes
 * first. `out` may be `in` itself (then with that one more byte after the
 * piece, in the same buffer) or lie before `in` in the same buffer, so that
 * a buffer is cleaned in place: a byte is written only once every byte of
 * `in` up to its place has been read. Any other overlap is not allowed.
 * After the first 0x1A it takes bytes and gives none. */
SQ_API size_t sq_clean_text(sq_text_cleaner *cleaner, const unsigned char *in, size_t length, unsigned char *out);

/* The end of the text: gives the CR still held into out[0] (room for one
 * byte) and returns 1, or returns 0 and writes nothing. The cleaner then
 * holds nothing. */
SQ_API size_t sq_text_finish(sq_text_cleaner *cleaner, unsigned char *out);

#ifdef __cplusplus
}
#endif

#endif /* SQDECODE_H */
