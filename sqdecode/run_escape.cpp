// The run escape, a stretch of plain bytes at a time, and its scan, a
// stretch at a time between the markers.
#include "sqdecode/run_escape.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// copied to `out` (or only counted, for the scan); gives how many. Up to four
// words go by hand, eight bytes at a time, for the short stretches between
// the runs of binary data, and the last few bytes one by one; a longer
// stretch goes by the library's search and copy.
template <bool copying> size_t plain_stretch(const uint8_t* from, size_t most, uint8_t* out) {
    size_t copied = 0;
    for (int word = 0; word < 4 && most - copied >= 8; ++word) {
        uint64_t bytes = load_word(from + copied);
        uint64_t markers = markers_in(bytes);
        if constexpr (copying) store_eight(out + copied, bytes);
        if (markers != 0) return copied + size_t(std::countr_zero(markers) / 8);
        copied += 8;
    }
    if (most - copied < 8) {
        for (; copied < most && from[copied] != run_marker; ++copied)
            if constexpr (copying) out[copied] = from[copied];
        return copied;
    }
    const void* marker = std::memchr(from + copied, run_marker, most - copied);
    size_t rest = marker ? size_t(static_cast<const uint8_t*>(marker) - (from + copied)) : most - copied;
    if constexpr (copying) std::memcpy(out + copied, from + copied, rest);
    return copied + rest;
}

size_t copy_plain(const uint8_t* from, size_t most, uint8_t* out) { return plain_stretch<true>(from, most, out); }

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

// Bit k set where symbol k of the 64 at `from` is a marker byte.
uint64_t marker_bits(const uint8_t* from) {
    uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i marker = _mm_set1_epi8(char(run_marker));
    for (int part = 0; part < 4; ++part) {
        __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
        bits |= uint64_t(uint16_t(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, marker)))) << (16 * part);
    }
#else
    for (int k = 0; k < 64; ++k) bits |= uint64_t(from[k] == run_marker) << k;
#endif
    return bits;
}

// Of the marker bytes `markers` of 64 symbols, those that are counts: each
// that follows a marker taken as one. In a row of marker bytes the first is
// a marker, the next its count, and so on; `count_first` says that the
// first symbol is the count of a marker before them, and is set to whether
// the symbol after them is.
uint64_t count_bits(uint64_t markers, bool& count_first) {
    constexpr uint64_t even = 0x5555555555555555;
    const uint64_t carried = count_first ? 1 : 0;
    markers &= ~carried;
    const uint64_t follows_a_marker = markers << 1 | carried;
    const uint64_t odd_starts = markers & ~even & ~follows_a_marker;
    const uint64_t rows_from_even = odd_starts + markers;
    count_first = rows_from_even < odd_starts;
    return (even ^ rows_from_even << 1) & follows_a_marker;
}

// The bits set in `bits`, counted by hand: std::popcount calls the compiler's
// run-time library where the processor has no such instruction.
int bits_set(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return int((bits * 0x0101010101010101) >> 56);
}

// Whole rounds of 64 symbols while their bytes stay within `most`: the
// plain bytes counted at once, each count's bytes added. A round of plain
// bytes alone goes on by the library's search to the next marker, for the
// long stretches of text.
const uint8_t* scan_rounds(const uint8_t* from, const uint8_t* to, uint64_t most, run_scan& run) {
    while (to - from >= 64) {
        const uint64_t markers = marker_bits(from);
        if (markers == 0 && !run.pending && run.bytes + 64 <= most) {
            const size_t most_plain = size_t(std::min<uint64_t>(uint64_t(to - from), most - run.bytes));
            const void* marker = std::memchr(from + 64, run_marker, most_plain - 64);
            const size_t plain = marker ? size_t(static_cast<const uint8_t*>(marker) - from) : most_plain;
            run.bytes += plain;
            from += plain;
            run.last = from[-1];
            continue;
        }
        bool count_next = run.pending;
        const uint64_t counts = count_bits(markers, count_next);
        const uint64_t plain = ~(markers | counts);
        uint64_t bytes = uint64_t(bits_set(plain));
        for (uint64_t left = counts; left != 0; left &= left - 1) bytes += run_bytes(from[std::countr_zero(left)]);
        if (run.bytes + bytes > most) break;
        run.bytes += bytes;
        if (plain != 0) run.last = from[63 - std::countl_zero(plain)];
        run.pending = count_next;
        from += 64;
    }
    return from;
}

} // namespace

const uint8_t* scan(const uint8_t* from, const uint8_t* to, uint64_t most, run_scan& run) {
    if (run.repeat >= 1) {
        if (run.bytes + uint64_t(run.repeat) > most) return from;
        run.bytes += uint64_t(run.repeat);
        run.repeat = 0;
    }
    from = scan_rounds(from, to, most, run);
    if (run.pending && from < to) {
        if (run.bytes + run_bytes(*from) > most) return from;
        run.bytes += run_bytes(*from++);
        run.pending = false;
    }
    while (from < to) {
        const size_t most_plain = size_t(std::min<uint64_t>(uint64_t(to - from), most - run.bytes));
        const size_t plain = plain_stretch<false>(from, most_plain, nullptr);
        run.bytes += plain;
        from += plain;
        if (plain > 0) run.last = from[-1];
        if (plain == most_plain) return from;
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
