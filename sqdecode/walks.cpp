// The walks of the table decoder and their resynchronisation.
#include "sqdecode/walks.h"

#include <algorithm>

namespace sq {

namespace {

constexpr int64_t step_bits = 4 * table_bits + most_code_bits; // what step_four uses at most

// Where a walk stood after one of its table steps, and where its next symbol
// was to go (walk_mark): the place after any of its symbols is then found by
// decoding from the last mark before it. A walk alone marks every step; walks
// together mark every mark_steps steps of four table look-ups, in a round
// where the room may end.
constexpr int64_t mark_steps = 8;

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

} // namespace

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

namespace {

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

} // namespace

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

// The place after an end code is not one: a walk that meets another there has
// not decoded that end code itself.
void record_places(const coded_span& span, table_walk& walk) {
    while (walk.recorded < sync_symbols) {
        step_one(span, walk);
        if (walk.end != going) return;
        walk.places[++walk.recorded] = walk.at;
    }
}

namespace {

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

} // namespace

// Walk 0 from `at`, the others from the first bit of their pieces. A round
// of several walks takes no more of the span than its walks have room for,
// nor more than is expected to fill the output room at `sixteenths` of a bit
// for each byte. A walk alone decodes no more symbols than the room has
// bytes. Walks leave marks unless the room is expected to take twice the
// round's output. A round that can reach the span's end lets its last walk
// go on to the last code there, or to `until`.
int plan_round(table_decoder& decoder, const coded_span& span, int64_t at, size_t room, size_t sixteenths,
               int64_t until) {
    size_t first_byte = at < 0 ? 0 : size_t(at >> 3);
    size_t end_byte = until == no_limit ? span.length : std::min(span.length, size_t(until >> 3));
    size_t left = end_byte > first_byte ? end_byte - first_byte : 0;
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
    last.limit = left <= round_most ? until : std::max(last.limit, last.at + 1);
    return walks;
}

round_symbols chain_walks(table_decoder& decoder, const coded_span& span, int walks) {
    round_symbols round;
    round.count = 0;
    int k = 0;
    for (int w = 0;; ++w) {
        table_walk& walk = decoder.walks[w];
        int next = w + 1 < walks ? meet(span, walk, decoder.walks[w + 1]) : no_meeting;
        int64_t end = walk.end == end_taken ? walk.end_from : walk.at;
        round.stretches[round.count++] = {walk.first + k, walk.out, walk.places[k], end, &walk};
        if (next == no_meeting) {
            round.end = walk.end;
            round.at = walk.at;
            return round;
        }
        k = next;
    }
}

// The true place after a stretch's symbols before `stop`: its end, or where
// a walk stands after decoding them again, from the last mark before `stop`
// or from the stretch's start. A mark before the segment's first symbol is not
// one: a later walk left it before it met the true places.
int64_t place_after(table_decoder& decoder, const coded_span& span, const stretch& stretch, uint8_t* stop) {
    if (stop == stretch.to) return stretch.end;
    table_walk& walk = decoder.again;
    walk.at = stretch.start;
    walk.first = walk.out = stretch.from;
    const walk_mark* marks = stretch.walk->marks;
    const walk_mark* after = std::upper_bound(marks, marks + stretch.walk->mark_count, stop,
                                         [](const uint8_t* place, const walk_mark& mark) { return place < mark.out; });
    if (after != marks && after[-1].out >= stretch.from) {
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

} // namespace sq
