// The header reader: the magic, the checksum, the stored name, the node count
// and the decode tree, taken a byte at a time from any pieces of input.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/format.h"
#include "sqdecode/safe_name.h"
#include "sqdecode/sqdecode.h"

namespace sq {

struct header_reader {
    uint8_t part;        // an sq_part: what the next byte belongs to
    uint8_t word_bytes;  // the bytes of the word in progress
    uint16_t word;
    uint16_t checksum;
    int16_t node_count;  // -1 until it is read
    int32_t children;    // the children of the tree read so far
    uint64_t name_length;
    uint16_t name_kept;
    uint8_t name[SQ_STORED_NAME_KEPT];
    name_part last_part; // what the safe name is made of
};

// Ready for a file's first byte; the tree is emptied, as a new one is: every
// entry that the header does not fill leads back to the root on both bits.
void start_header(header_reader& header, tree_node* tree);

// Takes the header's bytes from `in`, moving it on, up to the first byte of
// the coded data: SQ_NEED_INPUT when the input is used up (the part then
// says whether the header is whole), or the error that a byte showed, right
// after that byte.
sq_status read_header(header_reader& header, tree_node* tree, const uint8_t*& in, const uint8_t* end);

} // namespace sq
