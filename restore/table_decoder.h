// The table decoder: the walk of DECODE_SYMBOL and the runs of
// NEXT_OUTPUT_BYTE done several input bits at a time through the tables of
// restore/decode_table.h, over an input span and into output room that its
// caller gives, with several walks over a large span at once. It works on the
// same state as the plain walk and leaves it as the plain walk would, so the
// two can take turns byte by byte.
#pragma once
#include <cstddef>
#include <cstdint>

#include "restore/decode_table.h"

// The most walks that one round runs at once, and the fewest bytes of input
// that a piece of a round holds. The program keeps its values; a test sets
// others (1 to MOST_WALKS walks, pieces of a byte) to run every piece count on
// small inputs.
constexpr int MOST_WALKS = 6;
extern int TABLE_WALKS;
extern size_t SMALLEST_PIECE_BYTES;

// What one call took of its input span and gave into its room.
struct TABLE_PROGRESS {
    size_t taken; // bytes of the input span, as that many READ_BYTE calls take them
    size_t given; // bytes put into the room
};

// Puts into `out` the bytes that the next calls of NEXT_OUTPUT_BYTE would
// deliver, at most `room`. The coded data are the `length` bytes at `input`:
// the first is the byte that the next READ_BYTE would give. It stops after the
// byte that comes with END_SEEN, and before a call whose walk would need a
// byte beyond the span, or more bits than its reach; that call is then the
// plain walk's.
TABLE_PROGRESS RESTORE_BY_TABLE(const uint8_t* input, size_t length, uint8_t* out, size_t room);
