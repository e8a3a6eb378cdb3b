// The header reader: opens IN_FILE and OUT_FILE, checks the magic and the tree,
// shows the stored name and loads DECODE_TREE. READ_BYTE (restore/decode_tree.h)
// takes the bytes of IN_FILE, for the header and the coded data alike.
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
void OPEN_FILES();
void READ_HEADER();

void RESET_HEADER();
