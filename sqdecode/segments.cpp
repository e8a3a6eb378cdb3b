// Segments of one file's coded data, decoded into symbols by decoders of
// their own, and joined. A segment's walk takes its first symbols one at a
// time and records the places after them, for the segment before to meet;
// then rounds of the table decoder's walks take it to `until`; then it goes
// on a symbol at a time for the segment after to be met. The symbols of a
// round are copied from the walks' regions into the caller's room. A code
// that runs past the bytes given, or past what the table decoder reaches in
// one code (57 bits, more than any squeezer's tree gives), stops it short:
// the front end then goes on without segments from that true place.
#include <cstring>

#include "sqdecode/decoder_record.h"
#include "sqdecode/walks.h"

using namespace sq;

namespace {

int end_of(walk_end end) {
    switch (end) {
    case end_taken: return SQ_SEGMENT_END_CODE;
    case full: return SQ_SEGMENT_FULL;
    case out_of_reach: return SQ_SEGMENT_PAST_DATA;
    default: return SQ_SEGMENT_REACHED;
    }
}

// What the decoding of a segment works with: the span and the walk of its
// own, in places of the span (place - origin) where the face gives places of
// the coded data.
struct segment_walk {
    coded_span span;
    table_decoder& table;
    sq_segment& segment;
    int64_t origin;
    table_walk& walk;

    uint64_t place(int64_t at) const { return uint64_t(at + origin); }

    void start_walk(int64_t at, int64_t limit, uint8_t* out) {
        walk.at = at;
        walk.limit = limit;
        walk.first = walk.out = out;
        walk.out_end = segment.symbols + segment.room;
        walk.end = going;
        walk.alone = false;
        walk.marks = nullptr;
        walk.mark_count = 0;
        walk.recorded = 0;
    }

    // How the walk ended: the end code's places, or the place where it stood.
    void ended(int64_t& end) {
        end = walk.at;
        if (walk.end != end_taken) return;
        end = walk.end_from;
        segment.after_end_code = place(walk.at);
    }

    // The first symbols one at a time, each place recorded.
    void sync(int64_t until) {
        segment.places[0] = segment.start;
        segment.synced = 0;
        while (segment.synced < SQ_SYNC_PLACES && walk.at < until) {
            step_one(span, walk);
            if (walk.end != going) return;
            segment.places[++segment.synced] = place(walk.at);
        }
    }

    // The symbols of a round, copied into the caller's room as far as it
    // goes; false, with the walk where the room filled, when it did.
    bool copy_round(const round_symbols& round) {
        for (int s = 0; s < round.count; ++s) {
            const stretch& stretch = round.stretches[s];
            size_t count = size_t(stretch.to - stretch.from);
            size_t room = size_t(walk.out_end - walk.out);
            if (count > room) {
                std::memcpy(walk.out, stretch.from, room);
                walk.out += room;
                walk.at = place_after(table, span, stretch, stretch.from + room);
                walk.end = full;
                return false;
            }
            std::memcpy(walk.out, stretch.from, count);
            walk.out += count;
        }
        const stretch& last = round.stretches[round.count - 1];
        walk.at = round.end == end_taken ? round.at : last.end;
        walk.end_from = last.end;
        walk.end = round.end == full ? going : round.end;
        return true;
    }

    // Rounds of the table decoder's walks up to `until`.
    void rounds(int64_t until) {
        const size_t sixteenths = size_t(span.code->expected_code_sixteenths);
        while (walk.end == going && walk.at < until) {
            size_t room = size_t(walk.out_end - walk.out);
            int walks = plan_round(table, span, walk.at, room, sixteenths, until);
            for (int w = 1; w < walks; ++w) record_places(span, table.walks[w]);
            run_walks(span, table.walks, walks);
            if (!copy_round(chain_walks(table, span, walks))) return;
        }
    }

    // Past `until`, a symbol at a time, each place recorded.
    void go_past() {
        segment.past_places[0] = segment.end;
        segment.past = 0;
        walk.limit = no_limit;
        while (segment.past < SQ_SYNC_PLACES) {
            step_one(span, walk);
            if (walk.end != going) break;
            segment.past_places[++segment.past] = place(walk.at);
        }
        segment.past_how = end_of(walk.end);
        int64_t end;
        if (walk.end == end_taken) ended(end);
    }
};

} // namespace

int sq_segment_decoder(sq_decoder* decoder, const sq_decoder* file) {
    if (file->header.part < SQ_PART_DATA) return 0;
    std::memcpy(decoder->code.tree, file->code.tree, sizeof decoder->code.tree);
    build_tables(decoder->code);
    decoder->table_ready = true;
    return 1;
}

// The walk's last step before `until` is a step of four table look-ups, whose
// codes after the first may begin past it.
size_t sq_segment_room(const sq_decoder* decoder, uint64_t start, uint64_t until) {
    if (!decoder->table_ready) return 0;
    const uint64_t bits = until > start ? until - start : 0, shortest = uint64_t(decoder->code.shortest_code);
    return size_t((bits + shortest - 1) / shortest) + size_t(step_symbols) + SQ_SYNC_PLACES;
}

void sq_decode_segment(sq_decoder* decoder, const unsigned char* coded, size_t length, uint64_t first,
                       sq_segment* segment) {
    table_decoder& table = decoder->table;
    table.code = &decoder->code;
    table.walk_count = int(decoder->settings.walks);
    table.smallest_piece_bytes = decoder->settings.smallest_piece_bytes;
    const int64_t origin = 8 * int64_t(first);
    segment_walk run{span_of(decoder->code, coded, length, 0, 0), table, *segment, origin, table.again};
    const int64_t until = int64_t(segment->until) - origin;
    segment->past = 0;
    segment->past_how = SQ_SEGMENT_REACHED;
    segment->after_end_code = 0;
    run.start_walk(int64_t(segment->start) - origin, until, segment->symbols);
    run.sync(until);
    run.rounds(until);
    int64_t end;
    run.ended(end);
    segment->count = size_t(run.walk.out - segment->symbols);
    segment->end = run.place(end);
    segment->how = end_of(run.walk.end);
    if (segment->how == SQ_SEGMENT_REACHED) run.go_past();
}

int sq_join_segments(const sq_segment* before, const sq_segment* after, size_t* kept, size_t* from,
                     uint64_t* place) {
    *kept = before->count;
    *from = 0;
    *place = before->end;
    switch (before->how) {
    case SQ_SEGMENT_END_CODE: return SQ_JOIN_END_CODE;
    case SQ_SEGMENT_PAST_DATA: return SQ_JOIN_PAST_DATA;
    case SQ_SEGMENT_FULL: return SQ_JOIN_AGAIN;
    }
    // Both lists of places rise: the first place in both is where they meet.
    size_t i = 0, j = 0;
    while (i <= before->past && j <= after->synced) {
        uint64_t mine = before->past_places[i], theirs = after->places[j];
        if (mine == theirs) {
            *kept = before->count + i;
            *from = j;
            *place = mine;
            return SQ_JOIN_MET;
        }
        if (mine < theirs) ++i;
        else ++j;
    }
    *kept = before->count + before->past;
    *place = before->past_places[before->past];
    switch (before->past_how) {
    case SQ_SEGMENT_END_CODE: return SQ_JOIN_END_CODE;
    case SQ_SEGMENT_PAST_DATA: return SQ_JOIN_PAST_DATA;
    }
    return SQ_JOIN_AGAIN;
}

void sq_continue_at(sq_decoder* file, uint64_t place, unsigned char byte) {
    plain_walk& walk = file->walk;
    walk.node = 0;
    walk.symbol = no_waiting_symbol;
    unsigned used = unsigned(place % 8);
    walk.state.held = uint8_t(used == 0 ? 0 : 8 - used);
    walk.state.held_bits = uint8_t(used == 0 ? 0 : byte >> used);
    file->data_started = true;
}
