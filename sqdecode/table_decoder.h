// The table decoder: the plain walk and its run escape done several input
// bits at a time through the tables of sqdecode/decode_table.h, over an input
// span and into output room that its caller gives, with several walks over a
// large span at once. It works on the plain walk's state and leaves it as the
// plain walk would, so the two can take turns symbol by symbol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/decode_table.h"

namespace sq {

// The most walks that one round runs at once.
constexpr int most_walks = 6;

// The state of the plain walk that the table decoder starts from and leaves:
// the bits of the input byte in use not yet used (the next in bit 0), the
// copies of the run byte still owed, and the run byte.
struct walk_state {
    uint8_t held_bits;
    uint8_t held;
    uint8_t last;
    int32_t repeat; // below 1: none owed
};

// How the table decoder's call ended the data, if it did.
enum class data_end : uint8_t { none, end_code, end_in_run };

// What one call took of its input span and gave into its room.
struct table_progress {
    size_t taken; // bytes of the input span whose bits it started on
    size_t given; // bytes put into the room
    uint16_t sum; // of those bytes, for the checksum
    data_end end;
};

// The working space of the walks, large; its contents matter only within a
// call.
struct walk_mark {
    int64_t at;
    uint8_t* out;
};
constexpr int sync_symbols = 128;
constexpr size_t piece_symbols = 32768;
constexpr size_t region_size = piece_symbols + 1024; // and room for the meeting and a step past the piece
constexpr int most_marks = 2048;

enum walk_end : uint8_t {
    going,
    end_taken,    // the end code was its last symbol
    out_of_reach, // its next code reaches past the span or past most_code_bits
    full,         // its symbols fill their room
};

struct table_walk {
    int64_t at;         // the place of its next code
    int64_t limit;      // where its piece ends: the walk goes on while it stands before it
    uint8_t* first;     // its symbols
    uint8_t* out;
    uint8_t* out_end;
    walk_end end;
    bool alone;         // it keeps its bits in a reservoir and marks every step
    walk_mark* marks;   // where it leaves its marks, none when it leaves none
    int mark_count;
    int64_t end_from;   // end_taken: the place where the end code begins
    int recorded;       // places[k] is the place after k symbols, for k up to recorded
    int64_t places[sync_symbols + 1];
};

struct table_decoder {
    const code_tables* code;
    int walk_count;              // 1 to most_walks
    size_t smallest_piece_bytes; // the fewest bytes of input that a piece of a round holds
    uint8_t symbols[most_walks][region_size];
    walk_mark marks[most_walks][most_marks];
    table_walk walks[most_walks];
    table_walk again; // decodes a segment again up to a symbol
};

// Puts into `out` the bytes that the plain walk would give next, at most
// `room`, and takes the end code when it comes (which gives no byte) once no
// copy is owed. The coded data are the `length` bytes at `input`: the first
// is the byte that the plain walk would take next. The state must stand
// between two symbols, with no marker waiting for its count. It stops after
// the end code, when the room is full, and before a symbol whose code would
// need a byte beyond the span or more bits than its reach, or a marker whose
// count lies so; that symbol is then the plain walk's.
table_progress restore_by_table(table_decoder& decoder, walk_state& state, const uint8_t* input, size_t length,
                                uint8_t* out, size_t room);

} // namespace sq
