// The table decoder: rounds of walks over the span (sqdecode/walks.h), then
// the run escape over the symbols that they decoded (sqdecode/run_escape.h).
//
// The symbols wait in the decoder's regions, small enough for the L2 cache,
// and go through the run escape in a second pass. A round takes as much of
// the span as is expected to fill the room, so the room's end can fall
// anywhere in that pass; the place where it fell is found by decoding again
// up to that symbol from the last mark that the walk left before it. A short
// span is one walk alone.
#include "sqdecode/table_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sqdecode/checksum.h"
#include "sqdecode/run_escape.h"
#include "sqdecode/walks.h"

namespace sq {

namespace {

// The round's symbols through the run escape. Moves `at` to the true place
// after what was delivered; false when the call ends there: the room is
// full, the end code came, or the next code is out of reach. The end code is
// taken only once no copy is owed.
bool expand_round(table_decoder& decoder, const coded_span& span, const round_symbols& round, run_escape& run,
                  int64_t& at) {
    const stretch* marker_stretch = nullptr; // the one whose last symbol is a pending marker
    for (int s = 0; s < round.count; ++s) {
        const stretch& stretch = round.stretches[s];
        uint8_t* stop = stretch.from + (expand(stretch.from, stretch.to, run) - stretch.from);
        if (stop != stretch.to) {
            at = place_after(decoder, span, stretch, stop);
            return false;
        }
        if (run.pending && stretch.from != stretch.to) marker_stretch = &stretch;
    }
    at = round.stretches[round.count - 1].end;
    if (round.end == end_taken) {
        if (run.repeat >= 1) return false;
        take_end(run);
        at = round.at;
        return false;
    }
    if (run.pending) {
        int length;
        int count = symbol_at(span, at, length);
        if (count == no_symbol) {
            at = place_after(decoder, span, *marker_stretch, marker_stretch->to - 1);
            return false;
        }
        at += length;
        if (count == end_symbol) {
            take_end(run);
            return false;
        }
        take_count(run, uint8_t(count));
    }
    return round.end != out_of_reach && run.out < run.end;
}

// The fewest bytes that a round must deliver before the next is sized by its
// bits for each byte rather than by the expected length of a code.
constexpr size_t bytes_to_learn = 4096;

// One round from the true place `at`, sized by `sixteenths` of a bit for each
// byte, which it then sets to what it took.
bool restore_round(table_decoder& decoder, const coded_span& span, int64_t& at, run_escape& run,
                   size_t& sixteenths) {
    const int64_t from = at;
    const uint8_t* const out = run.out;
    int walks = plan_round(decoder, span, at, size_t(run.end - run.out), sixteenths);
    for (int w = 1; w < walks; ++w) record_places(span, decoder.walks[w]);
    run_walks(span, decoder.walks, walks);
    bool going = expand_round(decoder, span, chain_walks(decoder, span, walks), run, at);
    size_t given = size_t(run.out - out);
    run.sum = add_to_checksum(run.sum, out, given);
    if (given >= bytes_to_learn) sixteenths = std::max(size_t(16 * (at - from)) / given, size_t(1));
    return going;
}

// The bits of the plain walk's state after `used` bits of its `held` bits
// and then of the span: gives the bytes of the span whose bits were begun.
size_t leave_bits(walk_state& state, int64_t used, const uint8_t* span) {
    if (used <= 0) return 0;
    if (used <= state.held) {
        state.held = uint8_t(state.held - used);
        state.held_bits = uint8_t(state.held_bits >> used);
        return 0;
    }
    size_t taken = size_t((used - state.held + 7) / 8);
    int of_last = int(used - state.held - 8 * int64_t(taken - 1)); // 1 to 8
    state.held = uint8_t(8 - of_last);
    state.held_bits = uint8_t(span[taken - 1] >> of_last);
    return taken;
}

} // namespace

table_progress restore_by_table(table_decoder& decoder, walk_state& state, const uint8_t* input, size_t length,
                                uint8_t* out, size_t room) {
    const coded_span span = span_of(*decoder.code, input, length, state.held_bits, state.held);
    run_escape run{out, out + room, state.last, state.repeat, false, data_end::none, 0};
    put_owed(run);
    run.sum = add_to_checksum(0, out, size_t(run.out - out));
    int64_t at = -int64_t(state.held);
    size_t sixteenths = size_t(decoder.code->expected_code_sixteenths);
    while (run.out < run.end && restore_round(decoder, span, at, run, sixteenths)) {
    }
    state.last = run.last;
    state.repeat = run.repeat;
    size_t taken = leave_bits(state, at + state.held, input);
    return {taken, size_t(run.out - out), run.sum, run.ended};
}

} // namespace sq
