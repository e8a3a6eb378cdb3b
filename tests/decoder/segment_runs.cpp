// Segments decoded and joined as a front end does it.
#include "tests/decoder/segment_runs.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace {

using decoder_ptr = std::unique_ptr<sq_decoder, void (*)(sq_decoder*)>;

struct segment_work {
    sq_segment segment{};
    BYTES symbols;
};

struct segmented {
    const BYTES& coded;
    const segment_cuts& cuts;
    const sq_decoder* file;

    // Decodes a segment from `start` to `until` with its own room.
    void decode(sq_decoder* decoder, segment_work& work, uint64_t start, uint64_t until) const {
        size_t first = size_t(start / 8);
        size_t last = std::min(coded.size(), size_t((until + 7) / 8) + cuts.tail);
        work.symbols.resize(cuts.tight ? sq_segment_room(decoder, start, until) : 8 * (last - first) + SQ_SYNC_PLACES);
        work.segment.start = start;
        work.segment.until = until;
        work.segment.symbols = work.symbols.data();
        work.segment.room = work.symbols.size();
        sq_decode_segment(decoder, coded.data() + first, last - first, first, &work.segment);
    }

    // Every segment, by `threads` threads each with a decoder of its own.
    std::vector<segment_work> decode_all(const sq_settings& settings) const {
        size_t count = std::max<size_t>(1, (coded.size() + cuts.bytes - 1) / cuts.bytes);
        std::vector<segment_work> works(count);
        auto run = [&](size_t from) {
            decoder_ptr decoder(sq_decoder_new(), sq_decoder_free);
            sq_set_settings(decoder.get(), &settings);
            sq_segment_decoder(decoder.get(), file);
            for (size_t k = from; k < count; k += size_t(cuts.threads))
                decode(decoder.get(), works[k], 8 * uint64_t(k * cuts.bytes),
                       8 * uint64_t(std::min(coded.size(), (k + 1) * cuts.bytes)));
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < cuts.threads; ++t) threads.emplace_back(run, size_t(t));
        run(0);
        for (std::thread& thread : threads) thread.join();
        return works;
    }
};

// The file decoder's run escape over true symbols, every byte into `bytes`.
void expand(sq_decoder* file, const uint8_t* symbols, size_t count, BYTES& bytes) {
    uint8_t out[777];
    for (;;) {
        size_t used, given;
        sq_status status = sq_expand(file, symbols, count, &used, out, sizeof out, &given);
        bytes.insert(bytes.end(), out, out + given);
        symbols += used;
        count -= used;
        if (status != SQ_NEED_ROOM) return;
    }
}

// The rest of the file from the true place, by the file decoder alone.
int continue_plainly(sq_decoder* file, const BYTES& coded, uint64_t place, size_t header, decoded& result) {
    size_t next = size_t(place / 8);
    sq_continue_at(file, place, next < coded.size() ? coded[next] : 0);
    if (place % 8 != 0) ++next;
    uint8_t out[1000];
    for (;;) {
        size_t used, given;
        int status = sq_decode(file, coded.data() + next, coded.size() - next, &used, out, sizeof out, &given);
        next += used;
        result.bytes.insert(result.bytes.end(), out, out + given);
        if (status == SQ_NEED_INPUT) status = sq_finish(file);
        if (status == SQ_NEED_ROOM) continue;
        result.taken = header + next;
        return status;
    }
}

} // namespace

decoded decode_in_segments(const BYTES& whole, const sq_settings& settings, const segment_cuts& cuts) {
    decoder_ptr file(sq_decoder_new(), sq_decoder_free);
    sq_set_settings(file.get(), &settings);
    decoded result;
    size_t header = 0;
    int status = sq_decode(file.get(), whole.data(), whole.size(), &header, nullptr, 0, nullptr);
    if (status != SQ_NEED_ROOM) {
        if (status == SQ_NEED_INPUT) status = sq_finish(file.get());
        result.status = status;
        result.taken = header;
        return result;
    }
    const BYTES coded(whole.begin() + ptrdiff_t(header), whole.end());
    segmented segments{coded, cuts, file.get()};
    std::vector<segment_work> works = segments.decode_all(settings);
    decoder_ptr again(sq_decoder_new(), sq_decoder_free);
    sq_set_settings(again.get(), &settings);
    sq_segment_decoder(again.get(), file.get());
    segment_work redone;
    size_t k = 0, from = 0; // works[k] is true from its symbol `from` on
    for (;;) {
        sq_segment& current = works[k].segment;
        const bool last = k + 1 == works.size();
        size_t kept, next_from;
        uint64_t place;
        int join = sq_join_segments(&current, last ? &current : &works[k + 1].segment, &kept, &next_from, &place);
        // The last segment meets none: past the end of the data is no code.
        if (last && (join == SQ_JOIN_MET || join == SQ_JOIN_AGAIN) && current.how != SQ_SEGMENT_FULL)
            join = SQ_JOIN_PAST_DATA, kept = current.count, place = current.end;
        if (kept < from) return result; // a join that contradicts itself: the status stays unfinished
        expand(file.get(), works[k].symbols.data() + from, kept - from, result.bytes);
        if (join == SQ_JOIN_MET) {
            ++k;
            from = next_from;
        } else if (join == SQ_JOIN_AGAIN) {
            if (!last) ++k;
            segments.decode(again.get(), redone, place, works[k].segment.until);
            std::swap(works[k], redone);
            from = 0;
        } else if (join == SQ_JOIN_END_CODE) {
            while ((status = sq_expand_end(file.get())) == SQ_NEED_ROOM) expand(file.get(), nullptr, 0, result.bytes);
            result.status = status;
            result.taken = header + size_t((current.after_end_code + 7) / 8);
            break;
        } else {
            result.status = continue_plainly(file.get(), coded, place, header, result);
            break;
        }
    }
    result.checksum = sq_restored_checksum(file.get());
    return result;
}
