// The decode tree, and the reading of it from the squeezed input. Both
// programs restore through it: the tree reader and the plain walk take their
// input one byte at a time from READ_INPUT_BYTE, the reader that the program
// sets for its own input before it reads a header (sqrestore: READ_BYTE over
// IN_FILE's window; sqextract: its input stream).
#pragma once
#include <cstdint>

#include "restore/format.h"

extern DECODE_NODE DECODE_TREE[MAX_NODES];

// The next byte of the squeezed input. It does not return when the input has
// no byte left: the program stops there (a read past the end).
extern uint8_t (*READ_INPUT_BYTE)();
// A little-endian word of two such bytes: the low byte first.
uint16_t READ_WORD();

// A node count of the header that the tree's table can hold: 0 to 256.
bool NODE_COUNT_IN_RANGE(int16_t node_count);

// Reads the node_count entries of the tree into DECODE_TREE, child0 then
// child1 of each. Entry 0 is first preset to lead to the end symbol on both
// bits, which a node count of 0 leaves in place. A child that names no entry
// of the table (256 or more) makes the tree invalid: the reading stops right
// after it and the result is false.
bool LOAD_DECODE_TREE(int16_t node_count);

void RESET_DECODE_TREE();

// A leaf's symbol: its byte, or END_SYMBOL for the end symbol.
inline int LEAF_SYMBOL(int16_t child) {
    uint16_t value = uint16_t(~child);
    return value == END_SYMBOL ? END_SYMBOL : value & 0xFF;
}

// The walk of the tree from `node` over bits `at` up to `limit` of `bits`, bit
// 0 first: the leaf met, with `at` after its bit, or the node reached at
// `limit`.
inline int16_t WALK_BITS(int16_t node, uint64_t bits, int& at, int limit) {
    while (at < limit) {
        const DECODE_NODE& entry = DECODE_TREE[node];
        node = (bits >> at++) & 1 ? entry.child1 : entry.child0;
        if (node < 0) break;
    }
    return node;
}
