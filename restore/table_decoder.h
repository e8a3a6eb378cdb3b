// The table decoder: the walk of DECODE_SYMBOL and the runs of
// NEXT_OUTPUT_BYTE done several input bits at a time through a table built
// from DECODE_TREE. It works on the same state as the plain walk and leaves
// it as the plain walk would, so the two can take turns byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>

// Fills the table from DECODE_TREE; once per run, after READ_HEADER.
void BUILD_DECODE_TABLE();

// Puts into `out` the bytes that the next calls of NEXT_OUTPUT_BYTE would
// deliver, at most `room`, and gives their number. It takes the coded data
// only from the bytes of IN_FILE's current block (INPUT_IN_BLOCK). It stops
// after the byte that comes with END_SEEN, and before a call whose walk would
// need a byte beyond those, or more bits than its reach; that call is then the
// plain walk's.
size_t RESTORE_BY_TABLE(uint8_t* out, size_t room);
