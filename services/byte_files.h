// Byte files: a disk file or a device seen through a one-byte window, disk
// files moved in 512-byte blocks, and the chain of open files; and the bytes
// that a file has at hand, for the table decoder's large pieces.
#pragma once
#include <cstddef>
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
// Bytes that a file has at hand for the table decoder: input that the next
// reads take by copies alone, or room that the next appends fill without a
// write.
struct BYTES_AT_HAND {
    uint8_t* bytes;
    size_t length;
};

// The bytes of a disk input that the next reads take without a read of the
// host, the window's byte first: the rest of its block, and of the host's
// chunk beyond it. Not among them: the chunk's last byte, whose read needs
// what lies past the chunk (a further read, the end of the file or a read
// that fails), and a byte whose read needs block BLOCK_LIMIT. None for a
// device, at the end, or after a failure.
BYTES_AT_HAND INPUT_AT_HAND(FILE_BLOCK& file);
// Moves the input on over the first count of those bytes, as count reads do.
void TAKE_AT_HAND(FILE_BLOCK& file, size_t count);
// Room for the bytes that the next appends put without a write that can fail:
// the rest of a disk output's block, or, where the host gathers the output's
// blocks into room that it has promised, the rest of that room, before the
// block limit; for the console, the free part of standard output's buffer.
// None for the line.
BYTES_AT_HAND ROOM_AT_HAND(FILE_BLOCK& file);
// Appends the first count bytes placed in that room, as count appends do.
void APPEND_AT_HAND(FILE_BLOCK& file, const BYTES_AT_HAND& room, size_t count);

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
