// The table decoder as it was before the walks over large spans: one walk,
// a 13-bit table, the runs expanded as they come. Kept in bench/ only, as the
// peer that sqbench_decoder measures the table decoder against in the same run.
#include "bench/previous_table_decoder.h"

#include <cstring>

#include "bench/previous_decoder.h"

namespace PREVIOUS {

namespace {

constexpr int TABLE_BITS = 13;
constexpr uint64_t TABLE_MASK = (1u << TABLE_BITS) - 1;

// BYTES_TABLE: the plain bytes, up to three, whose codes lie wholly within the
// bits, one after the other from the first, up to a marker or the end symbol:
// from bit 0, the bits of those codes (6 bits), how many bytes (2 bits), the
// bytes, the first in bits 8 to 15. An entry of no byte is 0.
uint32_t BYTES_TABLE[1u << TABLE_BITS];
// FIRST_TABLE: the first code of the same bits: from bit 0 its length (4 bits)
// and its symbol (9 bits, END_VALUE for the end symbol); or, with WALK_ON, the
// node that all TABLE_BITS bits lead to, in bits 4 to 11.
uint16_t FIRST_TABLE[1u << TABLE_BITS];
constexpr uint16_t WALK_ON = 1u << 15;

constexpr int NO_SYMBOL = -1; // the code does not end within the bits at hand
constexpr int END_VALUE = END_SYMBOL;
constexpr int MOST_BYTES = 3;

uint16_t FIRST_ENTRY(uint32_t index) {
    int at = 0;
    int16_t leaf = WALK_BITS(0, index, at, TABLE_BITS);
    if (leaf >= 0) return uint16_t(WALK_ON | leaf << 4);
    return uint16_t(LEAF_SYMBOL(leaf) << 4 | at);
}

uint32_t BYTES_ENTRY(uint32_t index) {
    uint32_t bytes = 0;
    int count = 0, used = 0, at = 0;
    while (count < MOST_BYTES) {
        int16_t leaf = WALK_BITS(0, index, at, TABLE_BITS);
        int symbol = leaf < 0 ? LEAF_SYMBOL(leaf) : NO_SYMBOL;
        if (symbol == NO_SYMBOL || symbol == END_VALUE || symbol == RUN_MARKER) break;
        bytes |= uint32_t(symbol) << (8 * count++);
        used = at;
    }
    return count == 0 ? 0 : bytes << 8 | uint32_t(count) << 6 | uint32_t(used);
}

// The symbol whose code begins at bit 0 of `bits`, with its length, when it
// ends within the first `count` bits (the rest may be anything).
int PEEK_SYMBOL(uint64_t bits, int count, int& length) {
    uint16_t first = FIRST_TABLE[bits & TABLE_MASK];
    if (!(first & WALK_ON)) {
        length = first & 15;
        return length <= count ? first >> 4 : NO_SYMBOL;
    }
    if (count < TABLE_BITS) return NO_SYMBOL;
    length = TABLE_BITS;
    int16_t leaf = WALK_BITS(int16_t((first >> 4) & 0xFF), bits, length, count);
    return leaf < 0 ? LEAF_SYMBOL(leaf) : NO_SYMBOL;
}

// Input bits at hand: `count` of them in `bits` from bit 0, loaded from the
// span's bytes before `next`. Bits above `count` are zero or the bits of the
// bytes that follow.
struct RESERVOIR {
    uint64_t bits;
    int count;
    const uint8_t* next;
    const uint8_t* end;

    void FILL() {
        if (end - next >= 8) {
            bits |= LOAD_WORD(next) << count;
            next += (63 - count) >> 3;
            count |= 56;
            return;
        }
        for (; count < 56 && next < end; count += 8) bits |= uint64_t(*next++) << count;
    }
    void USE(int bits_used) {
        bits >>= bits_used;
        count -= bits_used;
    }
};

// One step of BYTES_TABLE: false, with nothing taken, when its entry has no byte.
bool TAKE_BYTES(RESERVOIR& in, uint8_t*& out) {
    uint32_t entry = BYTES_TABLE[in.bits & TABLE_MASK];
    if (entry == 0) return false;
    STORE_WORD(out, entry >> 8);
    out += (entry >> 6) & 3;
    in.USE(int(entry & 63));
    return true;
}

} // namespace

void BUILD_DECODE_TABLE() {
    for (uint32_t index = 0; index <= TABLE_MASK; ++index) {
        FIRST_TABLE[index] = FIRST_ENTRY(index);
        BYTES_TABLE[index] = BYTES_ENTRY(index);
    }
}

// Several bytes a step through BYTES_TABLE while the output has room for
// four steps and the block a whole word to fill the reservoir from; each
// other step takes one symbol with every check, and so does the marker with
// its count and the end symbol. `last` points at the last plain byte put out,
// or at LAST_BYTE itself until one is.
TABLE_PROGRESS RESTORE_BY_TABLE(const uint8_t* input, size_t length, uint8_t* out, size_t room) {
    int held = BITS_HELD();
    RESERVOIR in{held > 0 ? uint64_t(CURRENT_BYTE >> 1) : 0, held, input, input + length};
    uint8_t* const first = out;
    uint8_t* const end = out + room;
    const uint8_t* last = &LAST_BYTE;
    int repeat = REPEAT_COUNT;
    bool ended = false;
    while (!ended) {
        if (repeat >= 1) {
            size_t copies = size_t(repeat) < size_t(end - out) ? size_t(repeat) : size_t(end - out);
            std::memset(out, *last, copies);
            out += copies;
            repeat -= int(copies);
        }
        if (out == end) break;
        uint8_t* const plain_from = out;
        while (end - out >= 4 * (MOST_BYTES + 1) && in.end - in.next >= 8) {
            in.FILL();
            if (!TAKE_BYTES(in, out) || !TAKE_BYTES(in, out) || !TAKE_BYTES(in, out) || !TAKE_BYTES(in, out)) break;
        }
        if (out != plain_from) last = out - 1;
        in.FILL();
        int length;
        int symbol = PEEK_SYMBOL(in.bits, in.count, length);
        if (symbol == NO_SYMBOL) break;
        if (symbol != RUN_MARKER) {
            in.USE(length);
            ended = symbol == END_VALUE;
            *out = ended ? END_BYTE : uint8_t(symbol);
            last = out++;
            continue;
        }
        int count_length;
        int count = PEEK_SYMBOL(in.bits >> length, in.count - length, count_length);
        if (count == NO_SYMBOL) break;
        in.USE(length + count_length);
        ended = count == END_VALUE;
        repeat = ended ? END_BYTE : count;
        if (repeat == 0) {
            *out++ = RUN_MARKER;
            continue;
        }
        repeat -= 2;
        *out++ = *last;
    }
    LAST_BYTE = *last;
    REPEAT_COUNT = int16_t(repeat);
    if (ended) END_SEEN = true;
    size_t taken = SET_BIT_STATE(held + 8 * int64_t(in.next - input) - in.count, held, input);
    return {taken, size_t(out - first)};
}

} // namespace PREVIOUS
