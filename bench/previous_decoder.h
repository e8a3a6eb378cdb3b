// What the previous table decoder stands on, as it was when the program
// restored with it: the decode tree read from the file's header, and the
// plain walk with its bit state and run expander, which takes each byte that
// the table decoder leaves. Frozen copies for sqbench_decoder alone, so that
// the peer it measures against keeps its speed; nothing of the programs uses
// them. The format's types and the words of the coded data in memory are the
// library's own, the same code as they were.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/format.h"
#include "sqdecode/words.h"

namespace PREVIOUS {

constexpr int MAX_NODES = sq::max_nodes;
constexpr uint16_t END_SYMBOL = sq::end_symbol;
constexpr uint8_t END_BYTE = 26;
constexpr uint8_t RUN_MARKER = sq::run_marker;
using DECODE_NODE = sq::tree_node;

extern DECODE_NODE DECODE_TREE[MAX_NODES];

// The next byte of the squeezed input; the benchmark's reader of memory.
extern uint8_t (*READ_INPUT_BYTE)();
// A little-endian word of two such bytes: the low byte first.
uint16_t READ_WORD();
// Reads the node_count entries of the tree into DECODE_TREE, child0 then
// child1 of each, entry 0 first preset to the end symbol on both bits; false
// for a child of 256 or more.
bool LOAD_DECODE_TREE(int16_t node_count);

inline int LEAF_SYMBOL(int16_t child) { return sq::leaf_symbol(child); }
inline int16_t WALK_BITS(int16_t node, uint64_t bits, int& at, int limit) {
    return sq::walk_bits(DECODE_TREE, node, bits, at, limit);
}

extern int16_t BIT_POSITION;  // the bit of CURRENT_BYTE used last; 8 or more: a new byte is needed
extern uint16_t CURRENT_BYTE; // the input byte in use, shifted so that bit 0 is the bit in use
extern int16_t REPEAT_COUNT;  // copies of LAST_BYTE still owed; below 1 means none
extern uint8_t LAST_BYTE;     // the last plain byte, the run byte
extern bool END_SEEN;         // the end symbol has been decoded

void START_DECODER();
void RESET_DECODER();
// The next restored byte: the walk of the tree a bit at a time, and the run
// escape; the end symbol gives END_BYTE and sets END_SEEN.
uint8_t NEXT_OUTPUT_BYTE();

// For a decoder that reads the coded data from a span of bytes: the bits of
// CURRENT_BYTE still unused, which come before the span's first byte (0 to 6),
// and the state of the plain walk after `used` bits of those `held` bits and
// then of the span. SET_BIT_STATE gives the bytes of the span taken.
int BITS_HELD();
size_t SET_BIT_STATE(int64_t used, int held, const uint8_t* span);

inline uint64_t LOAD_WORD(const uint8_t* bytes) { return sq::load_word(bytes); }
inline void STORE_WORD(uint8_t* bytes, uint32_t word) { sq::store_word(bytes, word); }

} // namespace PREVIOUS
