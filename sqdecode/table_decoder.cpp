// The table decoder: rounds of walks over the span, then the run escape over
// the symbols that they decoded.
//
// A round cuts its part of the span into pieces at byte boundaries, one walk
// for each. Walk 0 starts at the true place; a later walk starts at the first
// bit of its piece, which need not begin a code, and records the places after
// its first sync_symbols symbols. All walks then step together, each chain of
// look-ups independent of the others, so the processor overlaps them. At the
// end of its piece each walk goes on, a symbol at a time, until it stands on a
// place that the next walk recorded; Huffman codes find their boundaries again
// after a few symbols, and from that place the next walk's symbols are the
// true ones. Where a walk does not meet the next, the round ends there: the
// next round starts from that true place, so no symbol depends on a guess.
//
// The symbols wait in the decoder's symbols, small enough for the L2 cache, and go through
// the run escape in a second pass. A round takes as much of the span as is
// expected to fill the room, so the room's end can fall anywhere in that
// pass; the place where it fell is found by decoding again up to that symbol
// from the last mark that the walk left before it. A short span is one walk
// alone.
#include "sqdecode/table_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sqdecode/checksum.h"

namespace sq {

namespace {

constexpr int64_t step_bits = 4 * table_bits + most_code_bits; // what step_four uses at most
constexpr ptrdiff_t step_symbols = 16;   // what step_four writes at most
constexpr size_t step_reads = 16;        // the bytes that step_four reads from its place on
constexpr int64_t no_limit = INT64_MAX;

// Where a walk stood after one of its table steps, and where its next symbol
// was to go (walk_mark): the place after any of its symbols is then found by
// decoding from the last mark before it. A walk alone marks every step; walks
// together mark every mark_steps steps of four table look-ups, in a round
// where the room may end.
constexpr int64_t mark_steps = 8;

// Where the walks' true symbols lie: the symbols of `walk` from `from` to
// `to`, decoded from the place `start`; `end` is the place after the last of
// them.
struct segment {
    uint8_t* from;
    uint8_t* to;
    int64_t start;
    int64_t end;
    const table_walk* walk;
};

struct round_symbols {
    segment segments[most_walks];
    int count;
    walk_end end;  // how the last true walk ended
    int64_t at;    // the place after its last code, the end code included
};

// The state of the run escape over the output room.
struct run_escape {
    uint8_t* out;
    uint8_t* end;
    uint8_t last;  // the run byte
    int repeat;    // the copies owed
    bool pending;  // a marker is taken and waits for its count
    data_end ended;
    uint16_t sum;  // of the bytes given, added a round at a time while they are in the cache
};

// --- The walks ---

// Four table steps need their place's byte and the ones after it in the span.
int64_t fast_limit(const coded_span& span) {
    return span.length >= step_reads ? 8 * int64_t(span.length - step_reads) : 0;
}

bool next_in_table(const coded_span& span, int64_t at) {
    uint64_t bits = load_word(span.bytes + (at >> 3)) >> (at & 7);
    return span.code->words[bits & table_mask] != 0 || symbol_in_span(*span.code, span.bytes, at) != 0;
}

bool can_step_four(const coded_span& span, const table_walk& walk) {
    return walk.at >= 0 && walk.at < fast_limit(span) && walk.out_end - walk.out >= step_symbols &&
           next_in_table(span, walk.at);
}

// One symbol with every check. The end symbol ends the walk after its code; a
// code out of reach ends it before.
void step_carefully(const coded_span& span, table_walk& walk) {
    if (walk.out == walk.out_end) {
        walk.end = full;
        return;
    }
    int length;
    int symbol = symbol_at(span, walk.at, length);
    if (symbol == no_symbol) {
        walk.end = out_of_reach;
        return;
    }
    if (symbol == end_symbol) {
        walk.end_from = walk.at;
        walk.end = end_taken;
    } else {
        *walk.out++ = uint8_t(symbol);
    }
    walk.at += length;
}

void leave_mark(table_walk& walk, int64_t at, uint8_t* out) {
    if (walk.marks && walk.mark_count < most_marks) walk.marks[walk.mark_count++] = {at, out};
}

// One symbol, as step_carefully takes it: by the first code of the table
// where the bits lie within the span's fast part, else with every check.
void step_one(const coded_span& span, table_walk& walk) {
    if (walk.at >= 0 && walk.at < fast_limit(span) && walk.out < walk.out_end) {
        uint32_t symbol = symbol_in_span(*span.code, span.bytes, walk.at);
        if (symbol != 0) {
            *walk.out++ = uint8_t(symbol);
            walk.at += symbol >> 16;
            return;
        }
    }
    step_carefully(span, walk);
}

// The steps of step_four that cannot take the walk past its limit, the span's
// fast part or its room.
int64_t steps_within(const coded_span& span, const table_walk& walk) {
    int64_t until = std::min(walk.limit, fast_limit(span));
    return std::min<int64_t>((until - walk.at + step_bits - 1) / step_bits, (walk.out_end - walk.out) / step_symbols);
}

// Where a walk cannot take four table steps: one step whose codes all lie
// within the span, when its room holds the whole entry; else one symbol with
// every check.
void step_checked(const coded_span& span, table_walk& walk) {
    uint32_t entry = walk.out_end - walk.out >= 4 ? words_at(span, walk.at) : 0;
    if (entry == 0) return step_carefully(span, walk);
    store_word(walk.out, entry);
    walk.out += word_symbols(entry);
    walk.at += word_bits(entry);
}

// N walks step together, their places and symbol pointers in locals, for as
// many steps as each of them can take; or until one meets a code that needs
// step_carefully. When marking, each leaves a mark every mark_steps steps.
template <int N, bool marking>
void step_together(const coded_span& span, table_walk* const* walks) {
    const code_tables& code = *span.code;
    const uint8_t* const bytes = span.bytes;
    int64_t at[N];
    uint8_t* out[N];
    int64_t steps = no_limit;
#pragma GCC unroll 8
    for (int w = 0; w < N; ++w) {
        at[w] = walks[w]->at;
        out[w] = walks[w]->out;
        steps = std::min(steps, steps_within(span, *walks[w]));
    }
    for (; steps > 0; --steps) {
#pragma GCC unroll 8
        for (int w = 0; w < N; ++w)
            if (!step_four(code, bytes, at[w], out[w])) goto stopped;
        if (marking && steps % mark_steps == 0) {
#pragma GCC unroll 8
            for (int w = 0; w < N; ++w) leave_mark(*walks[w], at[w], out[w]);
        }
    }
stopped:
#pragma GCC unroll 8
    for (int w = 0; w < N; ++w) {
        walks[w]->at = at[w];
        walks[w]->out = out[w];
    }
}

// A walk alone: its chain of look-ups is the only one, so it keeps its bits
// in a reservoir whose refill stays off that chain, tests its limits at each
// step, and marks each step while its marks have room. The reservoir holds
// `count` bits (and the ones after them) up to `next`; `at` is 8 * (next -
// bytes) - count.
void step_marked(const coded_span& span, table_walk& walk) {
    const uint32_t* const words = span.code->words;
    const uint8_t* const bytes = span.bytes;
    const int64_t until = std::min(walk.limit, fast_limit(span));
    uint8_t* const out_end = walk.out_end - step_symbols;
    walk_mark* const marks_end = walk.marks + most_marks;
    int64_t at = walk.at;
    uint8_t* out = walk.out;
    walk_mark* mark = walk.marks + walk.mark_count;
    while (at < until && out <= out_end && mark < marks_end) {
        const uint8_t* next = bytes + (at >> 3) + 7;
        uint64_t bits = load_word(next - 7) >> (at & 7);
        unsigned count = 56 - unsigned(at & 7);
        uint32_t entry;
        do {
            bits |= load_word(next) << count;
            next += (63 - count) >> 3;
            count |= 56;
#pragma GCC unroll 4
            for (int step = 0; step < 4; ++step) {
                entry = words[bits & table_mask];
                store_word(out, entry);
                out += word_symbols(entry);
                bits >>= word_bits(entry);
                count -= unsigned(word_bits(entry));
            }
            at = 8 * (next - bytes) - count;
            if (entry == 0) break;
            *mark++ = {at, out};
        } while (at < until && out <= out_end && mark < marks_end);
        if (entry != 0) break;
        uint32_t symbol = symbol_in_span(*span.code, bytes, at);
        if (symbol == 0) break;
        *out++ = uint8_t(symbol);
        at += symbol >> 16;
        *mark++ = {at, out};
    }
    walk.mark_count = int(mark - walk.marks);
    walk.at = at;
    walk.out = out;
}

template <bool marking>
void step_together(const coded_span& span, table_walk* const* walks, int count) {
    switch (count) {
    case 1: step_together<1, marking>(span, walks); break;
    case 2: step_together<2, marking>(span, walks); break;
    case 3: step_together<3, marking>(span, walks); break;
    case 4: step_together<4, marking>(span, walks); break;
    case 5: step_together<5, marking>(span, walks); break;
    default: step_together<6, marking>(span, walks); break;
    }
}

void step_together(const coded_span& span, table_walk* const* walks, int count) {
    if (count == 1 && walks[0]->alone && walks[0]->mark_count < most_marks) return step_marked(span, *walks[0]);
    if (walks[0]->marks) return step_together<true>(span, walks, count);
    step_together<false>(span, walks, count);
}

// Each walk up to its limit or its end: together while they can, and a step
// at a time where a walk cannot take four.
void run_walks(const coded_span& span, table_walk* walks, int count) {
    for (;;) {
        table_walk* ready[most_walks];
        int ready_count = 0;
        for (int w = 0; w < count; ++w) {
            table_walk& walk = walks[w];
            while (walk.end == going && walk.at < walk.limit && !can_step_four(span, walk)) step_checked(span, walk);
            if (walk.end == going && walk.at < walk.limit) ready[ready_count++] = &walk;
        }
        if (ready_count == 0) return;
        step_together(span, ready, ready_count);
    }
}

// --- The resynchronisation ---

// A later walk records the places after its first symbols, one at a time.
// The place after an end code is not one: a walk that meets another there has
// not decoded that end code itself.
void record_places(const coded_span& span, table_walk& walk) {
    while (walk.recorded < sync_symbols) {
        step_one(span, walk);
        if (walk.end != going) return;
        walk.places[++walk.recorded] = walk.at;
    }
}

constexpr int no_meeting = -1;

// Walk `before`, whose symbols are true, goes on a symbol at a time from the
// end of its piece until it stands where `after` stood after k of its first
// symbols: from a common place both decode the same codes, so after's symbols
// from the k-th on are true, and so is the way it ended. Gives k, or
// no_meeting when `before` ends first or passes every place recorded.
int meet(const coded_span& span, table_walk& before, const table_walk& after) {
    int k = 0;
    while (before.end == going) {
        while (k <= after.recorded && after.places[k] < before.at) ++k;
        if (k > after.recorded) return no_meeting;
        if (after.places[k] == before.at) return k;
        step_one(span, before);
    }
    return no_meeting;
}

// The bytes of a piece whose symbols are expected to fill most of a walk's
// region: at the expected length of a code, less an eighth, and never fewer
// than the shortest code lets in. A piece with more symbols than its region
// holds ends its round there.
size_t piece_bytes(const code_tables& code) {
    size_t sixteenths = std::max(size_t(16 * code.shortest_code), size_t(code.expected_code_sixteenths) * 7 / 8);
    return piece_symbols * sixteenths / 128;
}

// Walk 0 from `at`, the others from the first bit of their pieces. A round
// of several walks takes no more of the span than its walks have room for,
// nor more than is expected to fill the output room at `sixteenths` of a bit
// for each byte. A walk alone decodes no more symbols than the room has
// bytes. Walks leave marks unless the room is expected to take twice the
// round's output. A round that can reach the span's end lets its last walk
// go on to the last code there.
int plan_round(table_decoder& decoder, const coded_span& span, int64_t at, size_t room, size_t sixteenths) {
    size_t first_byte = at < 0 ? 0 : size_t(at >> 3);
    size_t left = span.length - first_byte;
    size_t piece_most = piece_bytes(*span.code);
    size_t room_bytes = room > size_t(step_symbols) ? (room - step_symbols) * sixteenths / 128 : 0;
    size_t most_walks_here = size_t(decoder.walk_count);
    size_t most = std::min(left > step_reads ? left - step_reads : 0, most_walks_here * piece_most);
    int walks = int(std::clamp(std::min(most, room_bytes) / decoder.smallest_piece_bytes, size_t(1), most_walks_here));
    size_t round_most = walks > 1 ? std::min(room_bytes, size_t(walks) * piece_most) : piece_most;
    size_t bytes = std::min(most, round_most);
    size_t piece = bytes / size_t(walks);
    for (int w = 0; w < walks; ++w) {
        table_walk& walk = decoder.walks[w];
        walk.at = w == 0 ? at : 8 * int64_t(first_byte + size_t(w) * piece);
        walk.limit = 8 * int64_t(first_byte + size_t(w + 1) * piece);
        walk.first = walk.out = decoder.symbols[w];
        walk.out_end = decoder.symbols[w] + (walks > 1 ? region_size : std::min(region_size, room));
        walk.end = going;
        walk.alone = walks == 1;
        walk.marks = walks == 1 || room_bytes / 2 < bytes ? decoder.marks[w] : nullptr;
        walk.mark_count = 0;
        walk.recorded = 0;
        walk.places[0] = walk.at;
    }
    table_walk& last = decoder.walks[walks - 1];
    last.limit = left <= round_most ? no_limit : std::max(last.limit, last.at + 1);
    return walks;
}

// The true symbols of the round: walk 0's, then those of each later walk from
// where the walk before met it, as long as walks meet.
round_symbols chain_walks(table_decoder& decoder, const coded_span& span, int walks) {
    round_symbols round;
    round.count = 0;
    int k = 0;
    for (int w = 0;; ++w) {
        table_walk& walk = decoder.walks[w];
        int next = w + 1 < walks ? meet(span, walk, decoder.walks[w + 1]) : no_meeting;
        int64_t end = walk.end == end_taken ? walk.end_from : walk.at;
        round.segments[round.count++] = {walk.first + k, walk.out, walk.places[k], end, &walk};
        if (next == no_meeting) {
            round.end = walk.end;
            round.at = walk.at;
            return round;
        }
        k = next;
    }
}

// --- The run escape ---

// Copies of `last` still owed, as far as the room lasts; gives the new end of
// the output.
uint8_t* put_copies(uint8_t* out, uint8_t* end, uint8_t last, int& repeat) {
    if (repeat < 1) return out;
    size_t copies = std::min(size_t(repeat), size_t(end - out));
    std::memset(out, last, copies);
    repeat -= int(copies);
    return out + copies;
}

// The byte of a marker's call and the copies that follow it, `repeat` left
// with the copies still owed; gives the new end of the output.
uint8_t* put_run(uint8_t* out, uint8_t* end, uint8_t last, uint8_t count, int& repeat) {
    if (count == 0) {
        *out++ = run_marker;
        return out;
    }
    *out++ = last;
    repeat = count - 2;
    return put_copies(out, end, last, repeat);
}

void put_owed(run_escape& run) { run.out = put_copies(run.out, run.end, run.last, run.repeat); }

// The call that took a marker delivers its byte once the count is known.
void take_count(run_escape& run, uint8_t count) {
    run.pending = false;
    run.out = put_run(run.out, run.end, run.last, count, run.repeat);
}

// The end code ends the data; where a marker waits for its count, it ends
// them as a count that is missing.
void take_end(run_escape& run) {
    run.ended = run.pending ? data_end::end_in_run : data_end::end_code;
    run.pending = false;
}

// A byte 0x80 in each place where `word` has a marker, and maybe above the
// first; the lowest one is always the first marker.
uint64_t markers_in(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    uint64_t zero_for_marker = word ^ (ones * run_marker);
    return (zero_for_marker - ones) & ~zero_for_marker & highs;
}

void store_eight(uint8_t* bytes, uint64_t word) {
    store_word(bytes, uint32_t(word));
    store_word(bytes + 4, uint32_t(word >> 32));
}

// The plain bytes at `from` up to the first marker, at most `most` of them,
// copied to `out`; gives how many. Up to four words go by hand, eight bytes at
// a time, for the short stretches between the runs of binary data, and the
// last few bytes one by one; a longer stretch goes by the library's search
// and copy.
size_t copy_plain(const uint8_t* from, size_t most, uint8_t* out) {
    size_t copied = 0;
    for (int word = 0; word < 4 && most - copied >= 8; ++word) {
        uint64_t bytes = load_word(from + copied);
        uint64_t markers = markers_in(bytes);
        store_eight(out + copied, bytes);
        if (markers != 0) return copied + size_t(std::countr_zero(markers) / 8);
        copied += 8;
    }
    if (most - copied < 8) {
        for (; copied < most && from[copied] != run_marker; ++copied) out[copied] = from[copied];
        return copied;
    }
    const void* marker = std::memchr(from + copied, run_marker, most - copied);
    size_t rest = marker ? size_t(static_cast<const uint8_t*>(marker) - (from + copied)) : most - copied;
    std::memcpy(out + copied, from + copied, rest);
    return copied + rest;
}

// The symbols from `from` to `to` as the plain walk's run escape gives
// them, while the room lasts; gives where it stopped. A marker whose count
// lies past `to` is taken and left pending.
uint8_t* expand(uint8_t* from, uint8_t* to, run_escape& run) {
    if (run.pending && from < to) take_count(run, *from++);
    uint8_t* out = run.out;
    uint8_t* const end = run.end;
    uint8_t last = run.last;
    while (from < to && out < end) {
        size_t most = std::min(size_t(to - from), size_t(end - out));
        size_t plain = copy_plain(from, most, out);
        out += plain;
        from += plain;
        if (plain > 0) last = from[-1];
        if (plain == most) continue;
        if (++from == to) {
            run.pending = true;
            break;
        }
        out = put_run(out, end, last, *from++, run.repeat);
    }
    run.out = out;
    run.last = last;
    return from;
}

// The true place after a segment's symbols before `stop`: its end, or where a
// walk stands after decoding them again, from the last mark before `stop` or
// from the segment's start. A mark before the segment's first symbol is not
// one: a later walk left it before it met the true places.
int64_t place_after(table_decoder& decoder, const coded_span& span, const segment& segment, uint8_t* stop) {
    if (stop == segment.to) return segment.end;
    table_walk& walk = decoder.again;
    walk.at = segment.start;
    walk.first = walk.out = segment.from;
    const walk_mark* marks = segment.walk->marks;
    const walk_mark* after = std::upper_bound(marks, marks + segment.walk->mark_count, stop,
                                         [](const uint8_t* place, const walk_mark& mark) { return place < mark.out; });
    if (after != marks && after[-1].out >= segment.from) {
        walk.at = after[-1].at;
        walk.out = after[-1].out;
    }
    walk.limit = no_limit;
    walk.out_end = stop;
    walk.end = going;
    walk.alone = false;
    walk.marks = nullptr;
    run_walks(span, &walk, 1);
    return walk.at;
}

// The round's symbols through the run escape. Moves `at` to the true place
// after what was delivered; false when the call ends there: the room is
// full, the end code came, or the next code is out of reach. The end code is
// taken only once no copy is owed.
bool expand_round(table_decoder& decoder, const coded_span& span, const round_symbols& round, run_escape& run,
                  int64_t& at) {
    const segment* marker_segment = nullptr; // the one whose last symbol is a pending marker
    for (int s = 0; s < round.count; ++s) {
        const segment& segment = round.segments[s];
        uint8_t* stop = expand(segment.from, segment.to, run);
        if (stop != segment.to) {
            at = place_after(decoder, span, segment, stop);
            return false;
        }
        if (run.pending && segment.from != segment.to) marker_segment = &segment;
    }
    at = round.segments[round.count - 1].end;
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
            at = place_after(decoder, span, *marker_segment, marker_segment->to - 1);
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
