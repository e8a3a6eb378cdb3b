// The walks of the table decoder: walks over a span of coded data through
// the tables, several stepping together, each chain of look-ups independent
// of the others so that the processor overlaps them; and their
// resynchronisation. A later walk starts at the first bit of its piece,
// which need not begin a code, and records the places after its first
// sync_symbols symbols; the walk before it goes on past its piece, a symbol at
// a time, until it stands on one of them: Huffman codes find their
// boundaries again after a few symbols, and from that place the later walk's
// symbols are the true ones. Where a walk does not meet the next, the true
// symbols end there, so no symbol depends on a guess.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/decode_table.h"
#include "sqdecode/table_decoder.h"

namespace sq {

constexpr int64_t no_limit = INT64_MAX;
constexpr ptrdiff_t step_symbols = 16; // what step_four writes at most
constexpr size_t step_reads = 16;      // the bytes that step_four reads from its place on

// Where the walks' true symbols lie: the symbols of `walk` from `from` to
// `to`, decoded from the place `start`; `end` is the place after the last of
// them.
struct stretch {
    uint8_t* from;
    uint8_t* to;
    int64_t start;
    int64_t end;
    const table_walk* walk;
};

// The true symbols of a round, stretch after stretch.
struct round_symbols {
    stretch stretches[most_walks];
    int count;
    walk_end end;  // how the last true walk ended
    int64_t at;    // the place after its last code, the end code included
};

// One symbol, by the first code of the table where the bits lie within the
// span's fast part, else with every check. The end code ends the walk after
// its code; a code out of reach ends it before.
void step_one(const coded_span& span, table_walk& walk);

// Each walk up to its limit or its end: together while they can, and a step
// at a time where a walk cannot take four.
void run_walks(const coded_span& span, table_walk* walks, int count);

// A later walk records the places after its first symbols, one at a time.
void record_places(const coded_span& span, table_walk& walk);

// Plans a round of walks from the true place `at`, which takes no more of the
// span than is expected to give `room` symbols at `sixteenths` of a bit each,
// and whose last walk stops before `until`; gives the number of walks.
int plan_round(table_decoder& decoder, const coded_span& span, int64_t at, size_t room, size_t sixteenths,
               int64_t until = no_limit);

// The true symbols of the round: walk 0's, then those of each later walk from
// where the walk before met it, as long as walks meet.
round_symbols chain_walks(table_decoder& decoder, const coded_span& span, int walks);

// The true place after a stretch's symbols before `stop`.
int64_t place_after(table_decoder& decoder, const coded_span& span, const stretch& stretch, uint8_t* stop);

} // namespace sq
