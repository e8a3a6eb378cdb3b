// The run escape, a stretch of plain bytes at a time, and its scan, a
// stretch at a time between the markers.
#include "sqdecode/run_escape.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "sqdecode/words.h"

namespace sq {

namespace {

// Copies of `last` still owed, as far as the room lasts; gives the new end of
// the output.
uint8_t* put_copies(uint8_t* out, uint8_t* end, uint8_t last, int& repeat) {
    if (repeat < 1) return out;
    constexpr int by_hand = 32;
    if (repeat <= by_hand && end - out >= by_hand) {
        // A short run, the most common in binary data: four stores of eight
        // copies, of which those past the run are overwritten later.
        uint64_t eight = 0x0101010101010101u * last;
        for (int i = 0; i < by_hand; i += 8) std::memcpy(out + i, &eight, 8);
        out += repeat;
        repeat = 0;
        return out;
    }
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

} // namespace

void put_owed(run_escape& run) { run.out = put_copies(run.out, run.end, run.last, run.repeat); }

void take_count(run_escape& run, uint8_t count) {
    run.pending = false;
    run.out = put_run(run.out, run.end, run.last, count, run.repeat);
}

void take_end(run_escape& run) {
    run.ended = run.pending ? data_end::end_in_run : data_end::end_code;
    run.pending = false;
}

namespace {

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

// Runs of binary data, a marker and its count at a time, while eight
// symbols and a count can be read and a run of up to 32 bytes put without a
// check: the stretch before a marker is stored a word at a time, and the run
// as four words of its byte. A stretch of more than three words or a longer
// run goes back to the careful loop.
void expand_short_runs(const uint8_t*& from, const uint8_t* to, uint8_t*& out, uint8_t* end, uint8_t& last) {
    constexpr uint64_t ones = 0x0101010101010101;
    int plain_words = 0; // in a row: a long stretch goes to the careful loop's search and copy
    while (to - from >= 10 && end - out >= 48) {
        uint64_t word = load_word(from);
        uint64_t markers = markers_in(word);
        store_eight(out, word);
        if (markers == 0) {
            if (++plain_words == 4) return;
            out += 8;
            from += 8;
            last = uint8_t(word >> 56);
            continue;
        }
        plain_words = 0;
        int plain = std::countr_zero(markers) / 8;
        uint8_t count = from[plain + 1];
        if (count > 33) return;
        if (plain > 0) last = from[plain - 1];
        out += plain;
        from += plain + 2;
        if (count == 0) {
            *out++ = run_marker;
            continue;
        }
        uint64_t eight = ones * last;
        for (int i = 0; i < 32; i += 8) std::memcpy(out + i, &eight, 8);
        out += count == 1 ? 1 : count - 1;
    }
}

// The bytes that a marker with `count` restores: the marker itself for 0,
// else the run byte and its copies, as put_run puts them.
uint64_t run_bytes(uint8_t count) { return count < 2 ? 1 : uint64_t(count) - 1; }

} // namespace

const uint8_t* scan(const uint8_t* from, const uint8_t* to, uint64_t most, run_scan& run) {
    if (run.repeat >= 1) {
        if (run.bytes + uint64_t(run.repeat) > most) return from;
        run.bytes += uint64_t(run.repeat);
        run.repeat = 0;
    }
    if (run.pending && from < to) {
        if (run.bytes + run_bytes(*from) > most) return from;
        run.bytes += run_bytes(*from++);
        run.pending = false;
    }
    while (from < to) {
        const void* found = std::memchr(from, run_marker, size_t(to - from));
        const uint8_t* marker = found ? static_cast<const uint8_t*>(found) : to;
        size_t plain = size_t(std::min<uint64_t>(uint64_t(marker - from), most - run.bytes));
        run.bytes += plain;
        from += plain;
        if (plain > 0) run.last = from[-1];
        if (from != marker || from == to) return from;
        if (from + 1 == to) {
            run.pending = true;
            return to;
        }
        if (run.bytes + run_bytes(from[1]) > most) return from;
        run.bytes += run_bytes(from[1]);
        from += 2;
    }
    return from;
}

const uint8_t* expand(const uint8_t* from, const uint8_t* to, run_escape& run) {
    if (run.pending && from < to) take_count(run, *from++);
    uint8_t* out = run.out;
    uint8_t* const end = run.end;
    uint8_t last = run.last;
    while (from < to && out < end) {
        expand_short_runs(from, to, out, end, last);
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

} // namespace sq
