// The header reader: opens IN_FILE and OUT_FILE, checks the magic and the tree,
// shows the stored name, loads DECODE_TREE and then empties OUT_FILE; and
// READ_BYTE, the reader of IN_FILE's bytes through which the decoder takes the
// coded data.
#pragma once
#include <cstdint>

#include "restore/decode_tree.h"
#include "restore/format.h"
#include "services/file_block.h"

extern FILE_BLOCK IN_FILE;
extern FILE_BLOCK OUT_FILE;
extern uint16_t CHECKSUM;
extern char STORED_NAME[STORED_NAME_LENGTH];
extern int16_t NODE_COUNT;

// Takes the byte in IN_FILE's window and moves IN_FILE on; at its end, the
// read past the end stops the run. READ_HEADER makes it READ_INPUT_BYTE.
uint8_t READ_BYTE();
void OPEN_FILES();
void READ_HEADER();

void RESET_HEADER();
