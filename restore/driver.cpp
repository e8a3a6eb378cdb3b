// The run: names, header, then the restoring loop, which ends right after the
// byte in which the end symbol was decoded has been written; bytes after the
// end code are padding and are not restored. The plain walk restores the
// first PLAIN_WALK_BYTES bytes; after that the table decoder takes what
// IN_FILE has at hand (the rest of the host's chunk) and fills the room that
// OUT_FILE has at hand (the rest of the host's chunk, within promised room).
// The byte that needs more than either has at hand goes through WRITE_BYTE,
// and a byte that the table decoder leaves (its code reaches past the input
// at hand or past the table's bits) is the plain walk's, so every stop comes
// from the call that the plain walk makes. END_RUN closes every open file;
// when closing OUT_FILE fails, that is reported, so a truncated output never
// ends as a success.
#include "restore/driver.h"

#include "platform/process.h"
#include "restore/decoder.h"
#include "restore/header.h"
#include "restore/table_decoder.h"
#include "services/byte_files.h"
#include "services/console.h"
#include "services/fatal_error.h"
#include "services/parameters.h"

// A table takes about as long to build as the plain walk takes to restore 700
// bytes.
uint32_t PLAIN_WALK_BYTES = 1024;

void WRITE_BYTE(uint8_t byte) {
    OUT_FILE.window = byte;
    APPEND_WINDOW(OUT_FILE);
}

namespace {

// The table decoder over the input that IN_FILE has at hand, which moves on
// over the bytes taken; gives the number of bytes put at `out`.
size_t RESTORE_FROM_HAND(uint8_t* out, size_t room) {
    BYTES_AT_HAND input = INPUT_AT_HAND(IN_FILE);
    TABLE_PROGRESS progress = RESTORE_BY_TABLE(input.bytes, input.length, out, room);
    TAKE_AT_HAND(IN_FILE, progress.taken);
    return progress.given;
}

} // namespace

void RESTORE_DATA() {
    for (uint32_t restored = 0; restored < PLAIN_WALK_BYTES && !END_SEEN; ++restored) WRITE_BYTE(NEXT_OUTPUT_BYTE());
    if (END_SEEN) return;
    BUILD_DECODE_TABLE();
    while (!END_SEEN) {
        BYTES_AT_HAND room = ROOM_AT_HAND(OUT_FILE);
        APPEND_AT_HAND(OUT_FILE, room, RESTORE_FROM_HAND(room.bytes, room.length));
        if (END_SEEN) break;
        uint8_t byte;
        WRITE_BYTE(RESTORE_FROM_HAND(&byte, 1) == 1 ? byte : NEXT_OUTPUT_BYTE());
    }
}

void RESTORE_FILE() {
    OPEN_CONSOLE();
    SET_UP_FILE(IN_FILE, false);
    SET_UP_FILE(OUT_FILE, false);
    PREPARE_PARAMETER("IN_FILE");
    READ_FILE_NAME(IN_FILE);
    PREPARE_PARAMETER("OUT_FILE");
    READ_FILE_NAME(OUT_FILE);
    FINISH_PARAMETERS();
    READ_HEADER();
    WRITE_TEXT(CONSOLE_OUTPUT, "Tree loaded sucessfully. Un-squeezing begins...");
    WRITE_LINE_END(CONSOLE_OUTPUT);
    RESTORE_DATA();
}

void END_RUN() {
    CLOSE_ALL_FILES();
    CHECK_FILE_ERROR(OUT_FILE);
    DOS_END_PROCESS(0);
}

void RESET_RUN_STATE() {
    RESET_BYTE_FILES();
    RESET_PARAMETERS();
    RESET_HEADER();
    RESET_DECODER();
    IN_FILE = {};
    OUT_FILE = {};
    CONSOLE_INPUT = {};
    CONSOLE_OUTPUT = {};
}
