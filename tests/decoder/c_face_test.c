/* c_face_test.c -- libsqdecode through its face from C99, as a C program
 * uses it: every function and type of sqdecode.h, on a squeezed file made
 * here byte by byte from the format, with the restored bytes, the statuses
 * and what the decoder knows checked against what the file holds. Built with
 * -std=c99 -Wall -Wextra -pedantic -Werror. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <sqdecode.h>

static int checks, failures;

#define CHECK(condition) check((condition) != 0, #condition, __LINE__)

static void check(int holds, const char *condition, int line) {
    ++checks;
    if (!holds) {
        ++failures;
        fprintf(stderr, "c_face_test.c:%d: failed: %s\n", line, condition);
    }
}

/* "AAAAAB" squeezed under the name A:\DOCS\RUN.TXT, with a date stamp
 * after the end code. The tree's four entries give the codes A 00, B 01,
 * the run marker 0x90 10, the count 5 110 and the end code 111 (a child
 * x < 0 is the leaf ~x); the data A, marker, 5 (four more A), B, end code
 * are the bits 0010 1100 1111, taken from bit 0 of each byte up. */
static const unsigned char squeezed[] = {
    0x76, 0xFF,                                                           /* magic */
    0x87, 0x01,                                                           /* checksum 5 * 'A' + 'B' */
    'A', ':', '\\', 'D', 'O', 'C', 'S', '\\', 'R', 'U', 'N', '.', 'T', 'X', 'T', 0, /* stored name */
    0x04, 0x00,                                                           /* node count */
    0x01, 0x00, 0x02, 0x00,                                               /* entry 0: entries 1 and 2 */
    0xBE, 0xFF, 0xBD, 0xFF,                                               /* entry 1: ~'A', ~'B' */
    0x6F, 0xFF, 0x03, 0x00,                                               /* entry 2: ~0x90, entry 3 */
    0xFA, 0xFF, 0xFF, 0xFE,                                               /* entry 3: ~5, ~256 */
    0x34, 0x0F,                                                           /* the coded data */
    0x77, 0xFF, 0x5D, 0x58, 0xAF, 0x6D, 0x83, 0xC5 /* stamp: 2024-02-29 13:45:30, check word */
};
enum { header_size = 38, file_size = header_size + 2, stamp_at = file_size };
static const char restored[] = "AAAAAB";

/* Memory of the caller's for a record: static, aligned by hand, since C99
 * cannot ask for an alignment. */
static unsigned char memory[SQ_DECODER_SIZE + SQ_DECODER_ALIGN];

static unsigned char *aligned_memory(void) {
    size_t past = (size_t)((uintptr_t)memory % SQ_DECODER_ALIGN);
    return memory + (past == 0 ? 0 : SQ_DECODER_ALIGN - past);
}

static void test_version(void) {
    char made[32];
    sprintf(made, "%d.%d.%d", SQDECODE_VERSION_MAJOR, SQDECODE_VERSION_MINOR, SQDECODE_VERSION_PATCH);
    CHECK(strcmp(sq_version(), SQDECODE_VERSION_STRING) == 0);
    CHECK(strcmp(made, SQDECODE_VERSION_STRING) == 0);
    CHECK(sq_version_number() == SQDECODE_VERSION_NUMBER);
}

static void test_status_texts(void) {
    static const sq_status statuses[] = {SQ_END, SQ_NEED_INPUT, SQ_NEED_ROOM, SQ_NOT_SQUEEZED, SQ_BAD_TREE_SIZE,
                                         SQ_BAD_TREE, SQ_END_IN_RUN, SQ_SHORT_HEADER, SQ_SHORT_DATA};
    size_t i, j, count = sizeof statuses / sizeof statuses[0];
    for (i = 0; i < count; ++i) {
        CHECK(strcmp(sq_status_text(statuses[i]), "unknown status") != 0);
        for (j = 0; j < i; ++j) CHECK(strcmp(sq_status_text(statuses[i]), sq_status_text(statuses[j])) != 0);
    }
    CHECK(strcmp(sq_status_text(SQ_BAD_TREE), "invalid decode tree") == 0);
    CHECK(strcmp(sq_status_text(SQ_SHORT_DATA), "input ends before the end code") == 0);
    CHECK(strcmp(sq_status_text(3), "unknown status") == 0);
    CHECK(strcmp(sq_status_text(-7), "unknown status") == 0);
}

static void test_init_in_memory_of_the_callers(void) {
    unsigned char *place = aligned_memory();
    CHECK(sq_decoder_size() <= SQ_DECODER_SIZE);
    CHECK(sq_decoder_init(NULL, SQ_DECODER_SIZE) == NULL);
    CHECK(sq_decoder_init(place, sq_decoder_size() - 1) == NULL);
    CHECK(sq_decoder_init(place + 1, SQ_DECODER_SIZE) == NULL);
    CHECK(sq_decoder_init(place, sq_decoder_size()) == (sq_decoder *)(void *)place);
    CHECK(sq_decoder_init(place, SQ_DECODER_SIZE) == (sq_decoder *)(void *)place);
}

/* The file a byte at a time into room for two bytes at a time: every call
 * takes what it can, and the stopping point is the end code's byte. */
static void test_restore_in_pieces(sq_decoder *decoder) {
    unsigned char out[16];
    size_t at = 0, made = 0, used, given;
    sq_status status = SQ_NEED_INPUT;
    int calls = 0;
    sq_part part = sq_decoder_part(decoder);
    CHECK(part == SQ_PART_MAGIC);
    CHECK(sq_node_count(decoder) == -1);
    while ((status == SQ_NEED_INPUT || status == SQ_NEED_ROOM) && at < sizeof squeezed && ++calls < 200) {
        status = sq_decode(decoder, squeezed + at, 1, &used, out + made, 2, &given);
        CHECK(used <= 1 && given <= 2);
        at += used;
        made += given;
        if (at == header_size - 10) CHECK(sq_decoder_part(decoder) == SQ_PART_TREE);
    }
    CHECK(status == SQ_END);
    CHECK(at == file_size);
    CHECK(made == strlen(restored) && memcmp(out, restored, made) == 0);
    CHECK(sq_decoder_part(decoder) == SQ_PART_AFTER_END);
    CHECK(sq_stored_checksum(decoder) == 0x0187);
    CHECK(sq_restored_checksum(decoder) == 0x0187);
    CHECK(sq_checksum_ok(decoder) == 1);
    CHECK(sq_node_count(decoder) == 4);
    CHECK(sq_run_byte(decoder) == 'B');
    CHECK(sq_finish(decoder) == SQ_END);
    CHECK(sq_decode(decoder, squeezed + at, sizeof squeezed - at, &used, out, sizeof out, &given) == SQ_END);
    CHECK(used == 0 && given == 0);
}

static void test_what_the_header_holds(const sq_decoder *decoder) {
    size_t kept = 0;
    uint64_t length = 0;
    const unsigned char *name = sq_stored_name(decoder, &kept, &length);
    char safe[SQ_SAFE_NAME_MAX], cut[4];
    CHECK(kept == 15 && length == 15 && memcmp(name, "A:\\DOCS\\RUN.TXT", 15) == 0);
    CHECK(SQ_STORED_NAME_KEPT >= kept);
    CHECK(sq_safe_name(decoder, NULL, SQ_NAMES_POSIX, 0, safe, sizeof safe) == 7 && strcmp(safe, "RUN.TXT") == 0);
    CHECK(sq_safe_name(decoder, NULL, SQ_NAMES_WINDOWS, SQ_NAME_LOWER_CASE, safe, sizeof safe) == 7 &&
          strcmp(safe, "run.txt") == 0);
    CHECK(sq_safe_name(decoder, NULL, SQ_NAMES_POSIX, 0, cut, sizeof cut) == 7 && strcmp(cut, "RUN") == 0);
}

static void test_date_stamp(void) {
    sq_date_stamp stamp = {0, 0, 0, 0, 0, 0};
    unsigned char damaged[SQ_DATE_STAMP_SIZE];
    CHECK(sq_read_date_stamp(squeezed + stamp_at, SQ_DATE_STAMP_SIZE, &stamp) == 1);
    CHECK(stamp.year == 2024 && stamp.month == 2 && stamp.day == 29);
    CHECK(stamp.hour == 13 && stamp.minute == 45 && stamp.second == 30);
    CHECK(sq_read_date_stamp(squeezed + stamp_at, SQ_DATE_STAMP_SIZE - 1, &stamp) == 0);
    memcpy(damaged, squeezed + stamp_at, sizeof damaged);
    damaged[6] ^= 1; /* the check word */
    stamp.year = 1;
    CHECK(sq_read_date_stamp(damaged, sizeof damaged, &stamp) == 0 && stamp.year == 1);
}

static void test_safe_names_of_any_bytes(void) {
    static const unsigned char device[] = {'c', 'o', 'n', '.', 't', 'x', 't'};
    static const unsigned char attributes[] = {'N' | 0x80, 'O', 'T', 'E', 'S', 0x01, '.', 'D', 'O', 'C' | 0x80};
    char safe[SQ_SAFE_NAME_MAX];
    CHECK(sq_safe_name_of(device, sizeof device, NULL, SQ_NAMES_WINDOWS, 0, safe, sizeof safe) == 8 &&
          strcmp(safe, "_con.txt") == 0);
    CHECK(sq_safe_name_of(device, sizeof device, NULL, SQ_NAMES_POSIX, 0, safe, sizeof safe) == 7 &&
          strcmp(safe, "con.txt") == 0);
    CHECK(sq_safe_name_of(attributes, sizeof attributes, NULL, SQ_NAMES_POSIX, 0, safe, sizeof safe) == 9 &&
          strcmp(safe, "NOTES.DOC") == 0);
    CHECK(sq_safe_name_of(NULL, 0, "old/LETTER.SQ", SQ_NAMES_POSIX, 0, safe, sizeof safe) == 6 &&
          strcmp(safe, "LETTER") == 0);
    CHECK(sq_safe_name_of(NULL, 0, "old/LETTER", SQ_NAMES_POSIX, 0, safe, sizeof safe) == 10 &&
          strcmp(safe, "LETTER.out") == 0);
    CHECK(sq_safe_name_of(NULL, 0, NULL, SQ_NAMES_POSIX, 0, safe, sizeof safe) == 0);
}

static void test_settings(sq_decoder *decoder) {
    sq_settings settings, read;
    sq_default_settings(&settings);
    CHECK(settings.table_at_once_bytes == 512 && settings.table_after_bytes == 1024);
    CHECK(settings.walks == 4 && settings.smallest_piece_bytes == 2048);
    sq_get_settings(decoder, &read); /* a new decoder's are the defaults */
    CHECK(read.table_at_once_bytes == 512 && read.table_after_bytes == 1024);
    CHECK(read.walks == 4 && read.smallest_piece_bytes == 2048);
    settings.walks = 0;
    settings.smallest_piece_bytes = 0;
    settings.table_at_once_bytes = 0;
    settings.table_after_bytes = 0;
    sq_set_settings(decoder, &settings);
    sq_get_settings(decoder, &read);
    CHECK(read.walks == 1 && read.smallest_piece_bytes == 1); /* brought into range */
    CHECK(read.table_at_once_bytes == 0 && read.table_after_bytes == 0);
    settings.walks = 99;
    sq_set_settings(decoder, &settings);
    sq_decoder_reset(decoder); /* the settings stay */
    sq_get_settings(decoder, &read);
    CHECK(read.walks == 6);
}

/* The whole file in one call, under the table decoder from the first byte
 * (test_settings left it so), and with too little room. */
static void test_restore_at_once(sq_decoder *decoder) {
    unsigned char out[16];
    size_t used = 0, given = 0;
    CHECK(sq_restore(decoder, squeezed, sizeof squeezed, &used, out, sizeof out, &given) == SQ_END);
    CHECK(used == file_size && given == 6 && memcmp(out, restored, 6) == 0 && sq_checksum_ok(decoder));
    CHECK(sq_restore(decoder, squeezed, sizeof squeezed, &used, out, 5, &given) == SQ_NEED_ROOM);
    CHECK(given == 5 && !sq_checksum_ok(decoder));
}

/* Restored bytes still owed when the input has ended: sq_finish asks for
 * room and changes nothing; with room the decoder gives them and ends. */
static void test_finish_with_bytes_owed(sq_decoder *decoder) {
    unsigned char out[16];
    size_t used = 0, given = 0;
    sq_decoder_reset(decoder);
    CHECK(sq_decode(decoder, squeezed, file_size, &used, out, 2, &given) == SQ_NEED_ROOM);
    CHECK(given == 2);
    CHECK(sq_finish(decoder) == SQ_NEED_ROOM);
    size_t rest = file_size - used;
    CHECK(sq_decode(decoder, squeezed + used, rest, &used, out + 2, sizeof out - 2, &given) == SQ_END);
    CHECK(given == 4 && memcmp(out, restored, 6) == 0);
}

/* Files that are not whole or not right: the status of sq_decode over the
 * whole of each, then of sq_finish, and that the error stays. */
static void test_damaged_files(sq_decoder *decoder) {
    static const struct {
        const char *what;
        size_t length;
        int at, value; /* a byte changed, or at -1 none */
        sq_status status;
    } cases[] = {
        {"one byte", 1, -1, 0, SQ_NOT_SQUEEZED},
        {"no magic", file_size, 1, 0xFE, SQ_NOT_SQUEEZED},
        {"cut in the name", 10, -1, 0, SQ_SHORT_HEADER},
        {"cut in the tree", header_size - 1, -1, 0, SQ_SHORT_HEADER},
        {"cut in the data", file_size - 1, -1, 0, SQ_SHORT_DATA},
        {"node count 260", file_size, 21, 0x01, SQ_BAD_TREE_SIZE},
        {"a child of 257", file_size, 23, 0x01, SQ_BAD_TREE},
        {"the end code as the run count", file_size, 38, 0x74, SQ_END_IN_RUN}, /* A, marker, end */
    };
    size_t i;
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        unsigned char file[sizeof squeezed], out[16];
        size_t used = 0, given = 0;
        sq_status status;
        memcpy(file, squeezed, sizeof file);
        if (cases[i].at >= 0) file[cases[i].at] = (unsigned char)cases[i].value;
        sq_decoder_reset(decoder);
        status = sq_decode(decoder, file, cases[i].length, &used, out, sizeof out, &given);
        if (status == SQ_NEED_INPUT) status = sq_finish(decoder);
        if (status != cases[i].status) fprintf(stderr, "%s: %s\n", cases[i].what, sq_status_text(status));
        CHECK(status == cases[i].status);
        CHECK(sq_decode(decoder, file, cases[i].length, &used, out, sizeof out, &given) == cases[i].status);
        CHECK(used == 0 && given == 0);
        CHECK(sq_finish(decoder) == cases[i].status);
    }
}

/* A library of two sectors made here from the format: the directory (entry
 * 0, one sector, its CRC not recorded), then one member, NOTE.TXT with bit 7
 * set on the T of its extension, of one sector whose last 100 bytes are
 * pad; its CRC recorded, its change date day 2 (1978-01-02) at 12:30:00. */
static unsigned char library[2 * SQ_LBR_SECTOR_SIZE];

static void put_word(unsigned char *at, unsigned word) {
    at[0] = (unsigned char)(word & 0xFF);
    at[1] = (unsigned char)(word >> 8);
}

static void make_library(void) {
    unsigned char *directory = library, *member = directory + SQ_LBR_ENTRY_SIZE, *data = library + 128;
    size_t i;
    memset(library, 0, sizeof library);
    memset(directory + 1, ' ', 11);
    put_word(directory + 14, 1);
    memset(member + 1, ' ', 11);
    memcpy(member + 1, "NOTE", 4);
    memcpy(member + 9, "TX", 2);
    member[11] = 'T' | 0x80;
    put_word(member + 12, 1);
    put_word(member + 14, 1);
    put_word(member + 20, 2);
    put_word(member + 24, 12 << 11 | 30 << 5);
    member[26] = 100;
    for (i = 2; i < SQ_LBR_ENTRIES_PER_SECTOR; ++i) directory[i * SQ_LBR_ENTRY_SIZE] = 0xFF; /* unused */
    memcpy(data, "line one\r\nline two\r\n\x1a", 21);
    put_word(member + 16, sq_crc16(0, data, SQ_LBR_SECTOR_SIZE));
}

static void test_library(void) {
    sq_lbr_directory directory;
    sq_lbr_entry entry;
    sq_lbr_extent extents[2];
    sq_date_stamp date;
    unsigned crc;
    make_library();
    CHECK(sq_lbr_recognise(library, sizeof library, sizeof library, &directory) == SQ_LBR_LIBRARY);
    CHECK(directory.sectors == 1 && directory.entries == 4 && directory.bytes == 128 && directory.crc == 0);
    CHECK(sq_lbr_recognise(squeezed, sizeof squeezed, sizeof squeezed, &directory) == SQ_LBR_NOT_LIBRARY);
    CHECK(sq_lbr_recognise(library, sizeof library, 100, &directory) == SQ_LBR_DIRECTORY_PAST_END);
    sq_lbr_read_entry(library + SQ_LBR_ENTRY_SIZE, 1, sizeof library, &entry);
    CHECK(entry.state == SQ_LBR_ACTIVE && entry.problems == 0);
    CHECK(strcmp(entry.name, "NOTE.TXT") == 0 && entry.name_length == 8);
    CHECK(entry.offset == 128 && entry.stored == 128 && entry.size == 28 && entry.present == 128);
    CHECK(entry.dated && entry.date.year == 1978 && entry.date.month == 1 && entry.date.day == 2);
    CHECK(entry.date.hour == 12 && entry.date.minute == 30 && entry.date.second == 0);
    crc = sq_crc16(0, library + entry.offset, 60);
    crc = sq_crc16(crc, library + entry.offset + 60, 68);
    CHECK(sq_crc_check(entry.crc, crc) == SQ_CRC_OK);
    CHECK(sq_crc_check(entry.crc, crc ^ 1) == SQ_CRC_MISMATCH);
    CHECK(sq_crc_check(0, crc) == SQ_CRC_NOT_RECORDED);
    CHECK(sq_crc16(0, (const unsigned char *)"123456789", 9) == 0x31C3);
    crc = sq_lbr_directory_crc(0, library, SQ_LBR_SECTOR_SIZE, 0);
    CHECK(crc == sq_lbr_directory_crc(sq_lbr_directory_crc(0, library, 17, 0), library + 17, 111, 17));
    CHECK(strcmp(sq_lbr_problem_text(0), "no problem") == 0);
    CHECK(strcmp(sq_lbr_problem_text(SQ_LBR_BAD_PAD), "no problem") != 0);
    CHECK(sq_lbr_date(1, 0, &date) == 1 && date.year == 1978 && date.day == 1);
    CHECK(sq_lbr_date(0, 0, &date) == 0);
    extents[0].entry = 0, extents[0].index = 0, extents[0].length = 1;
    extents[1].entry = 1, extents[1].index = 0, extents[1].length = 2; /* laid over the directory */
    CHECK(sq_lbr_find_overlaps(extents, 2) == 2 && extents[1].with == 0 && extents[0].with == 1);
    extents[1].index = 1, extents[1].length = 1;
    CHECK(sq_lbr_find_overlaps(extents, 2) == 0 && extents[1].with == SQ_LBR_NO_OVERLAP);
    {
        sq_member_kind kind = sq_member_kind_of(squeezed, 2);
        sq_crc_verdict verdict = sq_crc_check(0x1234, 0x1234);
        CHECK(kind == SQ_MEMBER_SQUEEZED && verdict == SQ_CRC_OK);
    }
    CHECK(sq_member_kind_of(library + 128, 2) == SQ_MEMBER_STORED);
    CHECK(strcmp(sq_member_kind_text(SQ_MEMBER_CRUNCHED), "crunched") == 0);
}

static void test_text(void) {
    static const unsigned char text[] = "one\r\ntwo\r";
    unsigned char out[16];
    sq_text_cleaner cleaner;
    size_t given;
    CHECK(sq_looks_like_text(library + 128, 21) == 1);
    CHECK(sq_looks_like_text(squeezed, sizeof squeezed) == 0);
    sq_text_start(&cleaner);
    given = sq_clean_text(&cleaner, text, 9, out); /* the last CR is held */
    CHECK(given == 7 && memcmp(out, "one\ntwo", 7) == 0);
    given = sq_clean_text(&cleaner, (const unsigned char *)"\n\x1a" "after", 7, out);
    CHECK(given == 1 && out[0] == '\n');
    CHECK(sq_text_finish(&cleaner, out) == 0);
    sq_text_start(&cleaner);
    CHECK(sq_clean_text(&cleaner, text + 8, 1, out) == 0 && sq_text_finish(&cleaner, out) == 1 && out[0] == '\r');
    CHECK(SQ_TEXT_END == 0x1A && SQ_TEXT_SAMPLE == 65536);
}

/* The coded data of `squeezed` in two segments of one byte each, decoded by
 * a segment decoder, joined and run through the file decoder's run escape;
 * then the same data by the file decoder going on from place 0. */
static void test_segments(sq_decoder *file, sq_decoder *segments) {
    const unsigned char *coded = squeezed + header_size;
    unsigned char symbols[2][16 + SQ_SYNC_PLACES], out[16];
    sq_segment parts[2];
    size_t used, given, kept, from, k, total = 0;
    uint64_t place;
    int join;
    sq_status status;
    sq_decoder_reset(file);
    CHECK(sq_segment_decoder(segments, file) == 0); /* no header read yet */
    CHECK(sq_segment_room(segments, 0, 8) == 0);   /* nor tables built */
    CHECK(sq_decode(file, squeezed, sizeof squeezed, &used, NULL, 0, &given) == SQ_NEED_ROOM && used == header_size);
    CHECK(sq_segment_decoder(segments, file) == 1);
    /* The shortest code is two bits: a byte holds four codes at most. */
    CHECK(sq_segment_room(segments, 8, 16) == 4 + 16 + SQ_SYNC_PLACES);
    CHECK(sq_segment_room(segments, 3, 16) == 7 + 16 + SQ_SYNC_PLACES);
    CHECK(sq_segment_room(segments, 9, 9) == 16 + SQ_SYNC_PLACES);
    for (k = 0; k < 2; ++k) {
        parts[k].start = 8 * k;
        parts[k].until = 8 * (k + 1);
        parts[k].symbols = symbols[k];
        parts[k].room = sizeof symbols[k];
        sq_decode_segment(segments, coded + k, 2 - k, k, &parts[k]);
    }
    /* The first segment ends after B at place 9, its walk past it meets the
     * end code at once; the second, begun at place 8 inside B's code, reads
     * 111 there, an end code of its own, so the walks do not meet. */
    CHECK(parts[0].how == SQ_SEGMENT_REACHED && parts[0].count == 4 && parts[0].end == 9);
    CHECK(parts[0].past_how == SQ_SEGMENT_END_CODE && parts[0].past == 0 && parts[0].after_end_code == 12);
    CHECK(parts[1].how == SQ_SEGMENT_END_CODE && parts[1].synced == 0 && parts[1].places[0] == 8);
    join = sq_join_segments(&parts[0], &parts[1], &kept, &from, &place);
    {
        sq_join found = (sq_join)join;
        sq_segment_end how = (sq_segment_end)parts[1].how;
        CHECK(found == SQ_JOIN_END_CODE && kept == 4 && place == 9 && how == SQ_SEGMENT_END_CODE);
    }
    status = sq_expand(file, symbols[0], kept, &used, out, 3, &given); /* room for three bytes first */
    total = given;
    CHECK(status == SQ_NEED_ROOM && total == 3);
    status = sq_expand(file, symbols[0] + used, kept - used, &used, out + total, sizeof out - total, &given);
    total += given;
    CHECK(status == SQ_NEED_INPUT && sq_expand_end(file) == SQ_END);
    CHECK(total == 6 && memcmp(out, restored, 6) == 0 && sq_checksum_ok(file));
    CHECK((parts[0].after_end_code + 7) / 8 == 2);
    (void)from;
    /* The same data without segments, from place 0. */
    sq_decoder_reset(file);
    sq_decode(file, squeezed, header_size, &used, NULL, 0, &given);
    sq_continue_at(file, 0, coded[0]);
    status = sq_decode(file, coded, sizeof squeezed - header_size, &used, out, sizeof out, &given);
    CHECK(status == SQ_END && given == 6 && used == 2);
}

/* Symbols with a run that crosses the cut and a marker as the last one,
 * cut in two, scanned and expanded piece by piece, the file decoder then
 * given the state after them: it ends with the end code in a run, having
 * restored "AAAB" and their sum. */
static void test_run_pieces(sq_decoder *file) {
    const unsigned char symbols[] = {'A', 0x90, 3, 'B', 0x90};
    unsigned char out[8];
    sq_run_state start, scanned;
    size_t used, given, taken;
    uint64_t bytes;
    unsigned sum = 0;
    sq_decoder_reset(file);
    CHECK(sq_decode(file, squeezed, header_size, &used, NULL, 0, &given) == SQ_NEED_ROOM);
    sq_get_run_state(file, &scanned);
    CHECK(scanned.last == 0 && scanned.owed == 0 && scanned.pending == 0);
    start = scanned;
    taken = sq_scan_symbols(&scanned, symbols, 2, 256, &bytes);
    CHECK(taken == 2 && bytes == 1 && scanned.pending == 1 && scanned.last == 'A');
    CHECK(sq_expand_symbols(&start, symbols, taken, &used, out, 1, &given, &sum) == SQ_NEED_INPUT);
    CHECK(used == 2 && given == 1 && start.pending == 1);
    taken = sq_scan_symbols(&scanned, symbols + 2, 3, 256, &bytes);
    CHECK(taken == 3 && bytes == 3 && scanned.pending == 1 && scanned.last == 'B');
    CHECK(sq_expand_symbols(&start, symbols + 2, taken, &used, out + 1, 3, &given, &sum) == SQ_NEED_INPUT);
    CHECK(given == 3 && memcmp(out, "AAAB", 4) == 0 && sum == 'A' * 3u + 'B');
    sq_set_run_state(file, &scanned, sq_restored_checksum(file) + sum);
    CHECK(sq_restored_checksum(file) == 'A' * 3u + 'B' && sq_run_byte(file) == 'B');
    CHECK(sq_expand_end(file) == SQ_END_IN_RUN);
}

int main(void) {
    sq_decoder *decoder;
    test_version();
    test_status_texts();
    test_init_in_memory_of_the_callers();
    decoder = sq_decoder_init(aligned_memory(), SQ_DECODER_SIZE);
    test_restore_in_pieces(decoder);
    test_what_the_header_holds(decoder);
    test_date_stamp();
    test_safe_names_of_any_bytes();
    test_library();
    test_text();

    decoder = sq_decoder_new();
    CHECK(decoder != NULL);
    if (decoder) {
        test_settings(decoder);
        test_restore_at_once(decoder);
        test_finish_with_bytes_owed(decoder);
        test_damaged_files(decoder);
        {
            sq_decoder *segments = sq_decoder_new();
            CHECK(segments != NULL);
            if (segments) test_segments(decoder, segments);
            test_run_pieces(decoder);
            sq_decoder_free(segments);
        }
    }
    sq_decoder_free(decoder);
    sq_decoder_free(NULL);
    printf("c_face_test: %d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
