// The header reader: opens IN_FILE and OUT_FILE, checks the magic and the tree,
// shows the stored name and loads DECODE_TREE; and the byte readers through
// which the decoder takes the coded data.
#pragma once
#include <cstdint>

#include "restore/format.h"
#include "services/file_block.h"

extern FILE_BLOCK IN_FILE;
extern FILE_BLOCK OUT_FILE;
extern uint16_t CHECKSUM;
extern char STORED_NAME[STORED_NAME_LENGTH];
extern int16_t NODE_COUNT;
extern DECODE_NODE DECODE_TREE[MAX_NODES];

uint8_t READ_BYTE();
uint16_t READ_WORD();
void OPEN_FILES();
void READ_HEADER();

void RESET_HEADER();
