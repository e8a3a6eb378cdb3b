// Byte files: a disk file or a device seen through a one-byte window, disk
// files moved in 512-byte blocks, and the chain of open files.
#pragma once
#include <cstdint>

#include "services/call_site.h"
#include "services/file_block.h"

extern FILE_BLOCK* OPEN_FILE_CHAIN; // the open files, newest first

void SET_UP_FILE(FILE_BLOCK& file, bool is_text);
void ASSIGN_NAME(FILE_BLOCK& file, const uint8_t* characters, uint16_t length);
void OPEN_FOR_READING(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// Creates the named file, or opens an existing one, for writing. An existing
// disk file keeps its bytes until EMPTY_OUTPUT, which the restorer calls once
// there is something to restore; a run that stops before leaves it as it was.
void OPEN_FOR_WRITING(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// Empties a disk output; when the host cannot, that is Device full, 1003, as
// for a create that fails.
void EMPTY_OUTPUT(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// The next byte of the file replaces the window; at the end, the read at end of file.
void ADVANCE_INPUT(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
void APPEND_WINDOW(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// A run of bytes in the block of a file.
struct BLOCK_BYTES {
    uint8_t* bytes;
    uint16_t length;
};

// The bytes of a disk input that the next reads take straight from its block,
// the window's byte first: moving on over each of them only copies the next
// into the window. None for a device, at the end, or when the next move needs
// the next block.
BLOCK_BYTES INPUT_IN_BLOCK(FILE_BLOCK& file);
// Moves the input on over the first count of those bytes, as count reads do.
void TAKE_FROM_BLOCK(FILE_BLOCK& file, uint16_t count);
// Room for the bytes that appends put in the block of a disk output before it
// needs the next block; for the console, a place from which APPEND_FROM_ROOM
// hands them on. None for the line.
BLOCK_BYTES OUTPUT_ROOM(FILE_BLOCK& file);
// Appends the first count bytes placed in that room, as count appends do.
void APPEND_FROM_ROOM(FILE_BLOCK& file, uint16_t count, CALL_SITE site = CALL_SITE::HERE());

// Writes out what a disk file still holds, gives an output that was emptied its
// exact length, and closes it; writes out the restored bytes that standard
// output still holds for the console. A failure on an output is recorded in
// the file (Device full: 1000 for a disk file, 1008 for the console).
void CLOSE_FILE(FILE_BLOCK& file);
void CLOSE_ALL_FILES();

// Reads the file's name at open into its control block and device kind, or
// records the first fault of the name in the file.
void READ_NAME_AT_OPEN(FILE_BLOCK& file);

void RESET_BYTE_FILES();
