// The plain walk: the decode tree walked one input bit at a time, and the run
// escape over the symbols it gives, resumable at any input byte and any
// output byte. It is the decoder for short files and for whatever the table
// decoder leaves: a code that straddles the end of the input at hand, one
// longer than the table decoder reaches, the first bytes of a file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/format.h"
#include "sqdecode/table_decoder.h"

namespace sq {

struct plain_walk {
    walk_state state;    // the bits held, the run byte and the copies owed
    int16_t node;        // the entry reached within a code; 0 between codes
    int16_t symbol;      // a symbol decoded while the room was full; -1 when none waits
    bool marker_pending; // a run marker was decoded and its count is still to come
};

constexpr int16_t no_waiting_symbol = -1;

// The state before the first bit of the coded data.
void start_walk(plain_walk& walk);

// Between two symbols with no marker waiting for its count, where the table
// decoder may take over.
inline bool between_symbols(const plain_walk& walk) {
    return walk.node == 0 && walk.symbol == no_waiting_symbol && !walk.marker_pending;
}

// Restored bytes still owed when no more input comes: copies, or a symbol
// that waits for room.
inline bool bytes_owed(const plain_walk& walk) { return walk.state.repeat >= 1 || walk.symbol >= 0; }

enum class walk_stop : uint8_t { gave_most, need_input, need_room, end_code, end_in_run };

// Gives restored bytes from the coded data at `in` into the room at `out`,
// moving both on, until `most` bytes are given, the input is used up (every
// bit of it), the room is full, or the end code comes. With the room full it
// still decodes one symbol, so that an end code that comes next is taken.
walk_stop walk_bytes(plain_walk& walk, const tree_node* tree, const uint8_t*& in, const uint8_t* in_end,
                     uint8_t*& out, uint8_t* out_end, uint64_t most);

} // namespace sq
