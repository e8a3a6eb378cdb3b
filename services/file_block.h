// The record of one file, FILE_BLOCK, with its error classes and device kinds.
#pragma once
#include <cstdint>

#include "platform/dos_files.h"

enum FILE_ERROR_CLASS : uint8_t {
    NO_FILE_ERROR = 0,
    HARD_DATA = 1,
    DEVICE_NAME = 2,
    OPERATION = 3,
    FILE_SYSTEM = 4,
    DEVICE_OFFLINE = 5,
    LOST_FILE = 6,
    FILE_NAME = 7,
    DEVICE_FULL = 8,
    UNKNOWN_DEVICE = 9,
    FILE_NOT_FOUND = 10,
    PROTECTED_FILE = 11,
    FILE_IN_USE = 12,
    FILE_NOT_OPEN = 13,
    DATA_FORMAT = 14,
    LINE_TOO_LONG = 15,
};

enum DEVICE_KIND : uint8_t { DISK_FILE, CONSOLE_DEVICE, LINE_DEVICE };

constexpr uint8_t MAX_NAME_LENGTH = 21;
constexpr uint16_t BLOCK_SIZE = 512;
constexpr uint16_t BLOCK_LIMIT = 65535; // never used for a transfer: at most 65535 blocks

struct FILE_BLOCK {
    FILE_ERROR_CLASS error_class; // the pending error, NO_FILE_ERROR when none
    bool fill_ahead;              // opening for reading fetches the first byte at once
    uint16_t error_code;
    uint16_t status;
    bool is_text;                 // the console files; their line state is end_of_line
    bool for_reading;
    FILE_BLOCK* next_open;        // the next older file of OPEN_FILE_CHAIN
    bool is_open;
    bool at_end;                  // no byte of the input is left in the window
    uint8_t name_length;
    char name[MAX_NAME_LENGTH];   // as given, trailing blanks removed
    bool name_too_long;
    DEVICE_KIND device_kind;
    bool emptied;                 // an output: EMPTY_OUTPUT has emptied it, so the close sets its length
    bool block_dirty;             // block_buffer holds bytes not yet written
    uint16_t block_position;      // next byte to take or fill; 512: the buffer is used up
    DOS_FCB control_block;        // its random_record is the block number
    bool end_of_line;             // text files: the last thing written or read ended a line
    uint8_t block_buffer[BLOCK_SIZE];
    uint8_t window;               // the one byte that a read looks at or a write stores
};
