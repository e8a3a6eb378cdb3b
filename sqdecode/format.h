// The squeezed format, as the decoder reads it.
//
// A squeezed file holds, little-endian: the magic 0xFF76, a checksum (the low
// 16 bits of the sum of the original bytes), the stored name up to a byte 0,
// the node count (signed, 0 to 256), then that many entries of the decode
// tree, then the coded data: Huffman codes with the bits of each byte taken
// from bit 0 up. A child x >= 0 leads to entry x; a child x < 0 is a leaf of
// value ~x, whose symbol is 256, the end code, or else the low eight bits of
// the value. In the decoded bytes, a run marker and a count n stand for n - 1
// more copies of the last plain byte (n >= 2; n = 1 counts as 2), or for one
// byte 0x90 when n = 0.
#pragma once
#include <cstdint>

namespace sq {

constexpr uint16_t squeeze_magic = 0xFF76;
constexpr int max_nodes = 256;
constexpr int end_symbol = 256;
constexpr uint8_t run_marker = 0x90;

struct tree_node {
    int16_t child0; // where the walk goes on a 0 bit
    int16_t child1; // where the walk goes on a 1 bit
};

// A leaf's symbol: its byte, or end_symbol for the end code.
inline int leaf_symbol(int16_t child) {
    uint16_t value = uint16_t(~child);
    return value == end_symbol ? end_symbol : value & 0xFF;
}

// The walk of `tree` from `node` over bits `at` up to `limit` of `bits`, bit
// 0 first: the leaf met, with `at` after its bit, or the node reached at
// `limit`.
inline int16_t walk_bits(const tree_node* tree, int16_t node, uint64_t bits, int& at, int limit) {
    while (at < limit) {
        const tree_node& entry = tree[node];
        node = (bits >> at++) & 1 ? entry.child1 : entry.child0;
        if (node < 0) break;
    }
    return node;
}

} // namespace sq
