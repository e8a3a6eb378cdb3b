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
void OPEN_FOR_WRITING(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// The next byte of the file replaces the window; at the end, the read at end of file.
void ADVANCE_INPUT(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
void APPEND_WINDOW(FILE_BLOCK& file, CALL_SITE site = CALL_SITE::HERE());
// Writes out what a disk file still holds, gives an output its exact length and
// closes it. A failure on an output is recorded in the file (Device full, 1000).
void CLOSE_FILE(FILE_BLOCK& file);
void CLOSE_ALL_FILES();

// Reads the file's name at open into its control block and device kind, or
// records the first fault of the name in the file.
void READ_NAME_AT_OPEN(FILE_BLOCK& file);

void RESET_BYTE_FILES();
