// The table decoder: rounds of walks over the span, then the run escape over
// the symbols that they decoded.
//
// A round cuts its part of the span into pieces at byte boundaries, one walk
// for each. Walk 0 starts at the true place; a later walk starts at the first
// bit of its piece, which need not begin a code, and records the places after
// its first SYNC_SYMBOLS symbols. All walks then step together, each chain of
// look-ups independent of the others, so the processor overlaps them. At the
// end of its piece each walk goes on, a symbol at a time, until it stands on a
// place that the next walk recorded; Huffman codes find their boundaries again
// after a few symbols, and from that place the next walk's symbols are the
// true ones. Where a walk does not meet the next, the round ends there: the
// next round starts from that true place, so no symbol depends on a guess.
//
// The symbols wait in SYMBOLS, small enough for the L2 cache, and go through
// the run escape in a second pass. A round takes as much of the span as is
// expected to fill the room, so the room's end can fall anywhere in that
// pass; the place where it fell is found by decoding again up to that symbol
// from the last mark that the walk left before it. A short span is one walk
// alone.
#include "restore/table_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "restore/decoder.h"
#include "restore/format.h"

int TABLE_WALKS = 4;
size_t SMALLEST_PIECE_BYTES = 2048;

namespace {

constexpr int SYNC_SYMBOLS = 128;
constexpr size_t PIECE_SYMBOLS = 32768;
constexpr size_t REGION_SIZE = PIECE_SYMBOLS + 1024; // and room for the meeting and a step past the piece
constexpr int64_t STEP_BITS = 4 * TABLE_BITS + MOST_CODE_BITS; // what STEP_FOUR uses at most
constexpr ptrdiff_t STEP_SYMBOLS = 16;   // what STEP_FOUR writes at most
constexpr size_t STEP_READS = 16;        // the bytes that STEP_FOUR reads from its place on
constexpr int64_t NO_LIMIT = INT64_MAX;

enum WALK_END : uint8_t {
    GOING,
    END_TAKEN,    // the end symbol was its last symbol
    OUT_OF_REACH, // its next code reaches past the span or past MOST_CODE_BITS
    FULL,         // its symbols fill their room
};

// Where a walk stood after one of its table steps, and where its next symbol
// was to go: the place after any of its symbols is then found by decoding
// from the last mark before it. A walk alone marks every step; walks together
// mark every MARK_STEPS steps of four table look-ups, in a round where the
// room may end.
struct MARK {
    int64_t at;
    uint8_t* out;
};
constexpr int MOST_MARKS = 2048;
constexpr int64_t MARK_STEPS = 8;

struct WALK {
    int64_t at;       // the place of its next code
    int64_t limit;    // where its piece ends: the walk goes on while it stands before it
    uint8_t* first;   // its symbols
    uint8_t* out;
    uint8_t* out_end;
    WALK_END end;
    bool alone;       // it keeps its bits in a reservoir and marks every step
    MARK* marks;      // where it leaves its marks, none when it leaves none
    int mark_count;
    int64_t end_from; // END_TAKEN: the place where the end code begins
    int recorded;     // places[k] is the place after k symbols, for k up to recorded
    int64_t places[SYNC_SYMBOLS + 1];
};

uint8_t SYMBOLS[MOST_WALKS][REGION_SIZE];
MARK MARKS[MOST_WALKS][MOST_MARKS];
WALK WALKS[MOST_WALKS];
WALK AGAIN; // decodes a segment again up to a symbol

// Where the walks' true symbols lie: the symbols of `walk` from `from` to
// `to`, decoded from the place `start`; `end` is the place after the last of
// them.
struct SEGMENT {
    uint8_t* from;
    uint8_t* to;
    int64_t start;
    int64_t end;
    const WALK* walk;
};

struct ROUND {
    SEGMENT segments[MOST_WALKS];
    int count;
    WALK_END end;  // how the last true walk ended
    int64_t at;    // the place after its last code, the end code included
};

// The state of the run escape over the output room.
struct RUN {
    uint8_t* out;
    uint8_t* end;
    uint8_t last;  // LAST_BYTE
    int repeat;    // REPEAT_COUNT
    bool pending;  // a marker is taken and waits for its count
    bool ended;    // the end symbol is taken
};

// --- The walks ---

// Four table steps need their place's byte and the ones after it in the span.
int64_t FAST_LIMIT(const CODED_SPAN& span) {
    return span.length >= STEP_READS ? 8 * int64_t(span.length - STEP_READS) : 0;
}

bool NEXT_IN_TABLE(const uint8_t* bytes, int64_t at) {
    uint64_t bits = LOAD_WORD(bytes + (at >> 3)) >> (at & 7);
    return WORDS_TABLE[bits & TABLE_MASK] != 0 || SYMBOL_IN_SPAN(bytes, at) != 0;
}

bool CAN_STEP_FOUR(const CODED_SPAN& span, const WALK& walk) {
    return walk.at >= 0 && walk.at < FAST_LIMIT(span) && walk.out_end - walk.out >= STEP_SYMBOLS &&
           NEXT_IN_TABLE(span.bytes, walk.at);
}

// One symbol with every check. The end symbol ends the walk after its code; a
// code out of reach ends it before.
void STEP_CAREFULLY(const CODED_SPAN& span, WALK& walk) {
    if (walk.out == walk.out_end) {
        walk.end = FULL;
        return;
    }
    int length;
    int symbol = SYMBOL_AT(span, walk.at, length);
    if (symbol == NO_SYMBOL) {
        walk.end = OUT_OF_REACH;
        return;
    }
    if (symbol == END_VALUE) {
        walk.end_from = walk.at;
        walk.end = END_TAKEN;
    } else {
        *walk.out++ = uint8_t(symbol);
    }
    walk.at += length;
}

void LEAVE_MARK(WALK& walk, int64_t at, uint8_t* out) {
    if (walk.marks && walk.mark_count < MOST_MARKS) walk.marks[walk.mark_count++] = {at, out};
}

// One symbol, as STEP_CAREFULLY takes it: by the first code of the table
// where the bits lie within the span's fast part, else with every check.
void STEP_ONE(const CODED_SPAN& span, WALK& walk) {
    if (walk.at >= 0 && walk.at < FAST_LIMIT(span) && walk.out < walk.out_end) {
        uint32_t symbol = SYMBOL_IN_SPAN(span.bytes, walk.at);
        if (symbol != 0) {
            *walk.out++ = uint8_t(symbol);
            walk.at += symbol >> 16;
            return;
        }
    }
    STEP_CAREFULLY(span, walk);
}

// The steps of STEP_FOUR that cannot take the walk past its limit, the span's
// fast part or its room.
int64_t STEPS_WITHIN(const CODED_SPAN& span, const WALK& walk) {
    int64_t until = std::min(walk.limit, FAST_LIMIT(span));
    return std::min((until - walk.at + STEP_BITS - 1) / STEP_BITS, (walk.out_end - walk.out) / STEP_SYMBOLS);
}

// Where a walk cannot take four table steps: one step whose codes all lie
// within the span, when its room holds the whole entry; else one symbol with
// every check.
void STEP_CHECKED(const CODED_SPAN& span, WALK& walk) {
    uint32_t entry = walk.out_end - walk.out >= 4 ? WORDS_AT(span, walk.at) : 0;
    if (entry == 0) return STEP_CAREFULLY(span, walk);
    STORE_WORD(walk.out, entry);
    walk.out += WORD_SYMBOLS(entry);
    walk.at += WORD_BITS(entry);
}

// N walks step together, their places and symbol pointers in locals, for as
// many steps as each of them can take; or until one meets a code that needs
// STEP_CAREFULLY. When MARKING, each leaves a mark every MARK_STEPS steps.
template <int N, bool MARKING>
void STEP_TOGETHER(const CODED_SPAN& span, WALK* const* walks) {
    const uint8_t* const bytes = span.bytes;
    int64_t at[N];
    uint8_t* out[N];
    int64_t steps = NO_LIMIT;
#pragma GCC unroll 8
    for (int w = 0; w < N; ++w) {
        at[w] = walks[w]->at;
        out[w] = walks[w]->out;
        steps = std::min(steps, STEPS_WITHIN(span, *walks[w]));
    }
    for (; steps > 0; --steps) {
#pragma GCC unroll 8
        for (int w = 0; w < N; ++w)
            if (!STEP_FOUR(bytes, at[w], out[w])) goto stopped;
        if (MARKING && steps % MARK_STEPS == 0) {
#pragma GCC unroll 8
            for (int w = 0; w < N; ++w) LEAVE_MARK(*walks[w], at[w], out[w]);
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
void STEP_MARKED(const CODED_SPAN& span, WALK& walk) {
    const uint8_t* const bytes = span.bytes;
    const int64_t until = std::min(walk.limit, FAST_LIMIT(span));
    uint8_t* const out_end = walk.out_end - STEP_SYMBOLS;
    MARK* const marks_end = walk.marks + MOST_MARKS;
    int64_t at = walk.at;
    uint8_t* out = walk.out;
    MARK* mark = walk.marks + walk.mark_count;
    while (at < until && out <= out_end && mark < marks_end) {
        const uint8_t* next = bytes + (at >> 3) + 7;
        uint64_t bits = LOAD_WORD(next - 7) >> (at & 7);
        unsigned count = 56 - unsigned(at & 7);
        uint32_t entry;
        do {
            bits |= LOAD_WORD(next) << count;
            next += (63 - count) >> 3;
            count |= 56;
#pragma GCC unroll 4
            for (int step = 0; step < 4; ++step) {
                entry = WORDS_TABLE[bits & TABLE_MASK];
                STORE_WORD(out, entry);
                out += WORD_SYMBOLS(entry);
                bits >>= WORD_BITS(entry);
                count -= unsigned(WORD_BITS(entry));
            }
            at = 8 * (next - bytes) - count;
            if (entry == 0) break;
            *mark++ = {at, out};
        } while (at < until && out <= out_end && mark < marks_end);
        if (entry != 0) break;
        uint32_t symbol = SYMBOL_IN_SPAN(bytes, at);
        if (symbol == 0) break;
        *out++ = uint8_t(symbol);
        at += symbol >> 16;
        *mark++ = {at, out};
    }
    walk.mark_count = int(mark - walk.marks);
    walk.at = at;
    walk.out = out;
}

template <bool MARKING>
void STEP_TOGETHER(const CODED_SPAN& span, WALK* const* walks, int count) {
    switch (count) {
    case 1: STEP_TOGETHER<1, MARKING>(span, walks); break;
    case 2: STEP_TOGETHER<2, MARKING>(span, walks); break;
    case 3: STEP_TOGETHER<3, MARKING>(span, walks); break;
    case 4: STEP_TOGETHER<4, MARKING>(span, walks); break;
    case 5: STEP_TOGETHER<5, MARKING>(span, walks); break;
    default: STEP_TOGETHER<6, MARKING>(span, walks); break;
    }
}

void STEP_TOGETHER(const CODED_SPAN& span, WALK* const* walks, int count) {
    if (count == 1 && walks[0]->alone && walks[0]->mark_count < MOST_MARKS) return STEP_MARKED(span, *walks[0]);
    if (walks[0]->marks) return STEP_TOGETHER<true>(span, walks, count);
    STEP_TOGETHER<false>(span, walks, count);
}

// Each walk up to its limit or its end: together while they can, and a step
// at a time where a walk cannot take four.
void RUN_WALKS(const CODED_SPAN& span, WALK* walks, int count) {
    for (;;) {
        WALK* ready[MOST_WALKS];
        int ready_count = 0;
        for (int w = 0; w < count; ++w) {
            WALK& walk = walks[w];
            while (walk.end == GOING && walk.at < walk.limit && !CAN_STEP_FOUR(span, walk)) STEP_CHECKED(span, walk);
            if (walk.end == GOING && walk.at < walk.limit) ready[ready_count++] = &walk;
        }
        if (ready_count == 0) return;
        STEP_TOGETHER(span, ready, ready_count);
    }
}

// --- The resynchronisation ---

// A later walk records the places after its first symbols, one at a time.
// The place after an end code is not one: a walk that meets another there has
// not decoded that end code itself.
void RECORD_PLACES(const CODED_SPAN& span, WALK& walk) {
    while (walk.recorded < SYNC_SYMBOLS) {
        STEP_ONE(span, walk);
        if (walk.end != GOING) return;
        walk.places[++walk.recorded] = walk.at;
    }
}

constexpr int NO_MEETING = -1;

// Walk `before`, whose symbols are true, goes on a symbol at a time from the
// end of its piece until it stands where `after` stood after k of its first
// symbols: from a common place both decode the same codes, so after's symbols
// from the k-th on are true, and so is the way it ended. Gives k, or
// NO_MEETING when `before` ends first or passes every place recorded.
int MEET(const CODED_SPAN& span, WALK& before, const WALK& after) {
    int k = 0;
    while (before.end == GOING) {
        while (k <= after.recorded && after.places[k] < before.at) ++k;
        if (k > after.recorded) return NO_MEETING;
        if (after.places[k] == before.at) return k;
        STEP_ONE(span, before);
    }
    return NO_MEETING;
}

// The bytes of a piece whose symbols are expected to fill most of a walk's
// region: at the expected length of a code, less an eighth, and never fewer
// than the shortest code lets in. A piece with more symbols than its region
// holds ends its round there.
size_t PIECE_BYTES() {
    size_t sixteenths = std::max(size_t(16 * SHORTEST_CODE), size_t(EXPECTED_CODE_SIXTEENTHS) * 7 / 8);
    return PIECE_SYMBOLS * sixteenths / 128;
}

// Walk 0 from `at`, the others from the first bit of their pieces. A round
// of several walks takes no more of the span than its walks have room for,
// nor more than is expected to fill the output room at `sixteenths` of a bit
// for each byte. A walk alone decodes no more symbols than the room has
// bytes. Walks leave marks unless the room is expected to take twice the
// round's output. A round that can reach the span's end lets its last walk
// go on to the last code there.
int PLAN_ROUND(const CODED_SPAN& span, int64_t at, size_t room, size_t sixteenths) {
    size_t first_byte = at < 0 ? 0 : size_t(at >> 3);
    size_t left = span.length - first_byte;
    size_t piece_most = PIECE_BYTES();
    size_t room_bytes = room > size_t(STEP_SYMBOLS) ? (room - STEP_SYMBOLS) * sixteenths / 128 : 0;
    size_t most = std::min(left > STEP_READS ? left - STEP_READS : 0, size_t(TABLE_WALKS) * piece_most);
    int walks = int(std::clamp(std::min(most, room_bytes) / SMALLEST_PIECE_BYTES, size_t(1), size_t(TABLE_WALKS)));
    size_t round_most = walks > 1 ? std::min(room_bytes, size_t(walks) * piece_most) : piece_most;
    size_t bytes = std::min(most, round_most);
    size_t piece = bytes / size_t(walks);
    for (int w = 0; w < walks; ++w) {
        WALK& walk = WALKS[w];
        walk.at = w == 0 ? at : 8 * int64_t(first_byte + size_t(w) * piece);
        walk.limit = 8 * int64_t(first_byte + size_t(w + 1) * piece);
        walk.first = walk.out = SYMBOLS[w];
        walk.out_end = SYMBOLS[w] + (walks > 1 ? REGION_SIZE : std::min(REGION_SIZE, room));
        walk.end = GOING;
        walk.alone = walks == 1;
        walk.marks = walks == 1 || room_bytes / 2 < bytes ? MARKS[w] : nullptr;
        walk.mark_count = 0;
        walk.recorded = 0;
        walk.places[0] = walk.at;
    }
    WALK& last = WALKS[walks - 1];
    last.limit = left <= round_most ? NO_LIMIT : std::max(last.limit, last.at + 1);
    return walks;
}

// The true symbols of the round: walk 0's, then those of each later walk from
// where the walk before met it, as long as walks meet.
ROUND CHAIN_WALKS(const CODED_SPAN& span, int walks) {
    ROUND round;
    round.count = 0;
    int k = 0;
    for (int w = 0;; ++w) {
        WALK& walk = WALKS[w];
        int next = w + 1 < walks ? MEET(span, walk, WALKS[w + 1]) : NO_MEETING;
        int64_t end = walk.end == END_TAKEN ? walk.end_from : walk.at;
        round.segments[round.count++] = {walk.first + k, walk.out, walk.places[k], end, &walk};
        if (next == NO_MEETING) {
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
uint8_t* PUT_COPIES(uint8_t* out, uint8_t* end, uint8_t last, int& repeat) {
    if (repeat < 1) return out;
    size_t copies = std::min(size_t(repeat), size_t(end - out));
    std::memset(out, last, copies);
    repeat -= int(copies);
    return out + copies;
}

// The byte of a marker's call and the copies that follow it, `repeat` left
// with the copies still owed; gives the new end of the output.
uint8_t* PUT_RUN(uint8_t* out, uint8_t* end, uint8_t last, uint8_t count, int& repeat) {
    if (count == 0) {
        *out++ = RUN_MARKER;
        return out;
    }
    *out++ = last;
    repeat = count - 2;
    return PUT_COPIES(out, end, last, repeat);
}

void COPIES(RUN& run) { run.out = PUT_COPIES(run.out, run.end, run.last, run.repeat); }

// The call that took a marker delivers its byte once the count is known.
void TAKE_COUNT(RUN& run, uint8_t count) {
    run.pending = false;
    run.out = PUT_RUN(run.out, run.end, run.last, count, run.repeat);
}

// The end symbol is END_BYTE: a plain byte, or the count of a pending marker;
// the call that takes it is the last one.
void TAKE_END(RUN& run) {
    if (run.pending) {
        run.pending = false;
        *run.out++ = run.last;
        run.repeat = END_BYTE - 2;
    } else {
        *run.out++ = END_BYTE;
        run.last = END_BYTE;
    }
    run.ended = true;
}

// A byte 0x80 in each place where `word` has a marker, and maybe above the
// first; the lowest one is always the first marker.
uint64_t MARKERS_IN(uint64_t word) {
    constexpr uint64_t ONES = 0x0101010101010101, HIGHS = 0x8080808080808080;
    uint64_t zero_for_marker = word ^ (ONES * RUN_MARKER);
    return (zero_for_marker - ONES) & ~zero_for_marker & HIGHS;
}

void STORE_EIGHT(uint8_t* bytes, uint64_t word) {
    STORE_WORD(bytes, uint32_t(word));
    STORE_WORD(bytes + 4, uint32_t(word >> 32));
}

// The plain bytes at `from` up to the first marker, at most `most` of them,
// copied to `out`; gives how many. Up to four words go by hand, eight bytes at
// a time, for the short stretches between the runs of binary data, and the
// last few bytes one by one; a longer stretch goes by the library's search
// and copy.
size_t COPY_PLAIN(const uint8_t* from, size_t most, uint8_t* out) {
    size_t copied = 0;
    for (int word = 0; word < 4 && most - copied >= 8; ++word) {
        uint64_t bytes = LOAD_WORD(from + copied);
        uint64_t markers = MARKERS_IN(bytes);
        STORE_EIGHT(out + copied, bytes);
        if (markers != 0) return copied + size_t(std::countr_zero(markers) / 8);
        copied += 8;
    }
    if (most - copied < 8) {
        for (; copied < most && from[copied] != RUN_MARKER; ++copied) out[copied] = from[copied];
        return copied;
    }
    const void* marker = std::memchr(from + copied, RUN_MARKER, most - copied);
    size_t rest = marker ? size_t(static_cast<const uint8_t*>(marker) - (from + copied)) : most - copied;
    std::memcpy(out + copied, from + copied, rest);
    return copied + rest;
}

// The symbols from `from` to `to` as the calls of NEXT_OUTPUT_BYTE deliver
// them, while the room lasts; gives where it stopped. A marker whose count
// lies past `to` is taken and left pending.
uint8_t* EXPAND(uint8_t* from, uint8_t* to, RUN& run) {
    if (run.pending && from < to) TAKE_COUNT(run, *from++);
    uint8_t* out = run.out;
    uint8_t* const end = run.end;
    uint8_t last = run.last;
    while (from < to && out < end) {
        size_t most = std::min(size_t(to - from), size_t(end - out));
        size_t plain = COPY_PLAIN(from, most, out);
        out += plain;
        from += plain;
        if (plain > 0) last = from[-1];
        if (plain == most) continue;
        if (++from == to) {
            run.pending = true;
            break;
        }
        out = PUT_RUN(out, end, last, *from++, run.repeat);
    }
    run.out = out;
    run.last = last;
    return from;
}

// The true place after a segment's symbols before `stop`: its end, or where a
// walk stands after decoding them again, from the last mark before `stop` or
// from the segment's start. A mark before the segment's first symbol is not
// one: a later walk left it before it met the true places.
int64_t PLACE_AFTER(const CODED_SPAN& span, const SEGMENT& segment, uint8_t* stop) {
    if (stop == segment.to) return segment.end;
    WALK& walk = AGAIN;
    walk.at = segment.start;
    walk.first = walk.out = segment.from;
    const MARK* marks = segment.walk->marks;
    const MARK* after = std::upper_bound(marks, marks + segment.walk->mark_count, stop,
                                         [](const uint8_t* place, const MARK& mark) { return place < mark.out; });
    if (after != marks && after[-1].out >= segment.from) {
        walk.at = after[-1].at;
        walk.out = after[-1].out;
    }
    walk.limit = NO_LIMIT;
    walk.out_end = stop;
    walk.end = GOING;
    walk.alone = false;
    walk.marks = nullptr;
    RUN_WALKS(span, &walk, 1);
    return walk.at;
}

// The round's symbols through the run escape. Moves `at` to the true place
// after what was delivered; false when the call ends there: the room is
// full, the end symbol came, or the next code is out of reach.
bool EXPAND_ROUND(const CODED_SPAN& span, const ROUND& round, RUN& run, int64_t& at) {
    const SEGMENT* marker_segment = nullptr; // the one whose last symbol is a pending marker
    for (int s = 0; s < round.count; ++s) {
        const SEGMENT& segment = round.segments[s];
        uint8_t* stop = EXPAND(segment.from, segment.to, run);
        if (stop != segment.to) {
            at = PLACE_AFTER(span, segment, stop);
            return false;
        }
        if (run.pending && segment.from != segment.to) marker_segment = &segment;
    }
    at = round.segments[round.count - 1].end;
    if (round.end == END_TAKEN) {
        if (run.out == run.end) return false;
        TAKE_END(run);
        at = round.at;
        return false;
    }
    if (run.pending) {
        int length;
        int count = SYMBOL_AT(span, at, length);
        if (count == NO_SYMBOL) {
            at = PLACE_AFTER(span, *marker_segment, marker_segment->to - 1);
            return false;
        }
        at += length;
        if (count == END_VALUE) {
            TAKE_END(run);
            return false;
        }
        TAKE_COUNT(run, uint8_t(count));
    }
    return round.end != OUT_OF_REACH && run.out < run.end;
}

// The fewest bytes that a round must deliver before the next is sized by its
// bits for each byte rather than by the expected length of a code.
constexpr size_t BYTES_TO_LEARN = 4096;

// One round from the true place `at`, sized by `sixteenths` of a bit for each
// byte, which it then sets to what it took.
bool RESTORE_ROUND(const CODED_SPAN& span, int64_t& at, RUN& run, size_t& sixteenths) {
    const int64_t from = at;
    const uint8_t* const out = run.out;
    int walks = PLAN_ROUND(span, at, size_t(run.end - run.out), sixteenths);
    for (int w = 1; w < walks; ++w) RECORD_PLACES(span, WALKS[w]);
    RUN_WALKS(span, WALKS, walks);
    bool going = EXPAND_ROUND(span, CHAIN_WALKS(span, walks), run, at);
    size_t given = size_t(run.out - out);
    if (given >= BYTES_TO_LEARN) sixteenths = std::max(size_t(16 * (at - from)) / given, size_t(1));
    return going;
}

} // namespace

TABLE_PROGRESS RESTORE_BY_TABLE(const uint8_t* input, size_t length, uint8_t* out, size_t room) {
    int held = BITS_HELD();
    const CODED_SPAN span = SPAN_OF(input, length, held > 0 ? uint64_t(CURRENT_BYTE >> 1) : 0, held);
    RUN run{out, out + room, LAST_BYTE, REPEAT_COUNT, false, false};
    COPIES(run);
    int64_t at = -held;
    size_t sixteenths = size_t(EXPECTED_CODE_SIXTEENTHS);
    while (run.out < run.end && RESTORE_ROUND(span, at, run, sixteenths)) {
    }
    LAST_BYTE = run.last;
    REPEAT_COUNT = int16_t(run.repeat);
    if (run.ended) END_SEEN = true;
    return {SET_BIT_STATE(at + held, held, input), size_t(run.out - out)};
}
