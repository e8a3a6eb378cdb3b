// The run: names, header, then the restoring loop, which ends right after the
// byte that stands for the end code has been written; bytes after the end
// code are padding and are not restored. The decoder takes what IN_FILE has
// at hand (the rest of the host's chunk) and fills the room that OUT_FILE has
// at hand (the rest of the host's chunk, within promised room, or of the
// block). Where either has no more at hand, one byte goes the plain way: its
// coded bytes through READ_BYTE, the byte through WRITE_BYTE, so every stop
// comes from one of those two calls. END_RUN closes every open file; when
// closing OUT_FILE fails, that is reported, so a truncated output never ends
// as a success.
#include "restore/driver.h"

#include "platform/process.h"
#include "restore/decoder.h"
#include "restore/header.h"
#include "services/byte_files.h"
#include "services/console.h"
#include "services/fatal_error.h"
#include "services/parameters.h"

void WRITE_BYTE(uint8_t byte) {
    OUT_FILE.window = byte;
    APPEND_WINDOW(OUT_FILE);
}

void RESTORE_DATA() {
    while (!END_SEEN) {
        BYTES_AT_HAND room = ROOM_AT_HAND(OUT_FILE);
        APPEND_AT_HAND(OUT_FILE, room, RESTORE_FROM_HAND(room.bytes, room.length));
        if (!END_SEEN) WRITE_BYTE(NEXT_OUTPUT_BYTE());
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
    RESET_DECODER();
    IN_FILE = {};
    OUT_FILE = {};
    CONSOLE_INPUT = {};
    CONSOLE_OUTPUT = {};
}
