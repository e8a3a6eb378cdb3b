// The squeezed format: its constants and the decode tree.
//
// A squeezed file holds, little-endian: the magic 0xFF76, a checksum (never
// used), the stored name up to a byte 0, NODE_COUNT (signed, 0 to 256), then
// NODE_COUNT entries of DECODE_NODE, then the coded data: Huffman codes with
// the bits of each byte taken from bit 0 up. A child x >= 0 leads to entry x; a
// child x < 0 is a leaf of value ~x, where 256 is the end symbol. In the decoded
// bytes, RUN_MARKER and a count n stand for n - 1 more copies of the last plain
// byte (n >= 2; n = 1 counts as 2), or for one byte 0x90 when n = 0.
#pragma once
#include <cstdint>

constexpr uint16_t SQUEEZE_MAGIC = 0xFF76;
constexpr int STORED_NAME_LENGTH = 14;
constexpr int MAX_NODES = 256;
constexpr uint16_t END_SYMBOL = 256;
constexpr uint8_t END_BYTE = 26;
constexpr uint8_t RUN_MARKER = 0x90;

struct DECODE_NODE {
    int16_t child0; // where the walk goes on a 0 bit
    int16_t child1; // where the walk goes on a 1 bit
};
