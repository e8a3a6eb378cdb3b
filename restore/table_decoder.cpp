// The table decoder. DECODE_TABLE has an entry for each value of the next
// TABLE_BITS input bits, bit 0 the next: what the walk from the root does with
// them. The bits come through a reservoir filled from IN_FILE's block; bytes
// enter it ahead of need, but only the bits of the codes that delivered bytes
// move the input on and set BIT_POSITION and CURRENT_BYTE, so the state at the
// end is the plain walk's after the same bytes. A code is taken only once all
// its bits are at hand; a marker only together with its count.
#include "restore/table_decoder.h"

#include <bit>
#include <cstring>

#include "restore/decoder.h"
#include "restore/format.h"
#include "restore/header.h"
#include "services/byte_files.h"

namespace {

constexpr int TABLE_BITS = 11;
constexpr uint64_t TABLE_MASK = (1u << TABLE_BITS) - 1;

// An entry, from bit 0: the first byte decoded, or for WALK_ON the node that
// TABLE_BITS bits lead to (8 bits); the second byte of a pair (8 bits); the
// bits of the first code (6 bits); the bits of both codes of a pair (6 bits);
// the kind (3 bits); and in bit 31 PAIR: a second code of a plain byte ends
// within the same bits.
enum ENTRY_KIND : uint32_t { PLAIN_BYTE, MARKER_BYTE, END_CODE, WALK_ON };
constexpr uint32_t PAIR = 1u << 31;
uint32_t DECODE_TABLE[1u << TABLE_BITS];

constexpr int NO_SYMBOL = -1;     // the code does not end within the bits at hand
constexpr int END_VALUE = END_SYMBOL;

ENTRY_KIND KIND(uint32_t entry) { return ENTRY_KIND((entry >> 28) & 7); }
int FIRST_LENGTH(uint32_t entry) { return int((entry >> 16) & 63); }
int PAIR_LENGTH(uint32_t entry) { return int((entry >> 22) & 63); }

// A leaf's symbol: its byte, or END_VALUE for the end symbol.
int LEAF_SYMBOL(int16_t child) {
    uint16_t value = uint16_t(~child);
    return value == END_SYMBOL ? END_VALUE : value & 0xFF;
}

// The walk of DECODE_SYMBOL from `node` over bits `at` up to `limit` of
// `bits`: the leaf met, with `at` after its bit, or the node reached at `limit`.
int16_t WALK(int16_t node, uint64_t bits, int& at, int limit) {
    while (at < limit) {
        const DECODE_NODE& entry = DECODE_TREE[node];
        node = (bits >> at++) & 1 ? entry.child1 : entry.child0;
        if (node < 0) break;
    }
    return node;
}

uint32_t TABLE_ENTRY(uint32_t index) {
    int at = 0;
    int16_t first = WALK(0, index, at, TABLE_BITS);
    if (first >= 0) return WALK_ON << 28 | uint32_t(first);
    int symbol = LEAF_SYMBOL(first);
    ENTRY_KIND kind = symbol == END_VALUE ? END_CODE : symbol == RUN_MARKER ? MARKER_BYTE : PLAIN_BYTE;
    uint32_t entry = kind << 28 | uint32_t(at) << 16 | uint32_t(symbol & 0xFF);
    if (kind != PLAIN_BYTE) return entry;
    int16_t second = WALK(0, index, at, TABLE_BITS);
    if (second >= 0) return entry;
    int second_symbol = LEAF_SYMBOL(second);
    if (second_symbol == END_VALUE || second_symbol == RUN_MARKER) return entry;
    return entry | PAIR | uint32_t(at) << 22 | uint32_t(second_symbol) << 8;
}

// The symbol whose code begins at bit 0 of `bits`, with its length, when it
// ends within the first `count` bits (the rest may be anything).
int PEEK_SYMBOL(uint64_t bits, int count, int& length) {
    uint32_t entry = DECODE_TABLE[bits & TABLE_MASK];
    if (KIND(entry) != WALK_ON) {
        length = FIRST_LENGTH(entry);
        if (length > count) return NO_SYMBOL;
        return KIND(entry) == END_CODE ? END_VALUE : int(entry & 0xFF);
    }
    if (count < TABLE_BITS) return NO_SYMBOL;
    length = TABLE_BITS;
    int16_t leaf = WALK(int16_t(entry & 0xFF), bits, length, count);
    return leaf < 0 ? LEAF_SYMBOL(leaf) : NO_SYMBOL;
}

uint64_t LOAD_WORD(const uint8_t* bytes) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, sizeof word);
    } else {
        for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    }
    return word;
}

// Input bits at hand: `count` of them in `bits` from bit 0, loaded from the
// block bytes before `next`. Bits above `count` are zero or the bits of the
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

// The state of the plain walk after `used` bits: of CURRENT_BYTE's `held`
// bits first, then of the block's bytes.
void SET_BIT_STATE(int used, int held, const uint8_t* block) {
    if (used <= 0) return;
    if (used <= held) {
        BIT_POSITION = int16_t(BIT_POSITION + used);
        CURRENT_BYTE = uint16_t(CURRENT_BYTE >> used);
        return;
    }
    int taken = (used - held + 7) / 8;
    BIT_POSITION = int16_t((used - held - 1) % 8);
    CURRENT_BYTE = uint16_t(block[taken - 1] >> BIT_POSITION);
    TAKE_FROM_BLOCK(IN_FILE, uint16_t(taken));
}

} // namespace

void BUILD_DECODE_TABLE() {
    for (uint32_t index = 0; index <= TABLE_MASK; ++index) DECODE_TABLE[index] = TABLE_ENTRY(index);
}

size_t RESTORE_BY_TABLE(uint8_t* out, size_t room) {
    BLOCK_BYTES block = INPUT_IN_BLOCK(IN_FILE);
    int held = BIT_POSITION >= 0 && BIT_POSITION < 7 ? 7 - BIT_POSITION : 0;
    RESERVOIR in{held > 0 ? uint64_t(CURRENT_BYTE >> 1) : 0, held, block.bytes, block.bytes + block.length};
    uint8_t* const first = out;
    uint8_t* const end = out + room;
    uint8_t last = LAST_BYTE;
    int repeat = REPEAT_COUNT;
    bool ended = false;
    while (!ended) {
        if (repeat >= 1) {
            size_t copies = size_t(repeat) < size_t(end - out) ? size_t(repeat) : size_t(end - out);
            std::memset(out, last, copies);
            out += copies;
            repeat -= int(copies);
        }
        if (out == end) break;
        in.FILL();
        uint32_t entry = DECODE_TABLE[in.bits & TABLE_MASK];
        if ((entry & PAIR) && PAIR_LENGTH(entry) <= in.count && end - out >= 2) {
            out[0] = uint8_t(entry);
            out[1] = last = uint8_t(entry >> 8);
            out += 2;
            in.USE(PAIR_LENGTH(entry));
            continue;
        }
        int length;
        int symbol = PEEK_SYMBOL(in.bits, in.count, length);
        if (symbol == NO_SYMBOL) break;
        if (symbol != RUN_MARKER) {
            in.USE(length);
            ended = symbol == END_VALUE;
            *out++ = last = ended ? END_BYTE : uint8_t(symbol);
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
        *out++ = last;
    }
    LAST_BYTE = last;
    REPEAT_COUNT = int16_t(repeat);
    if (ended) END_SEEN = true;
    SET_BIT_STATE(held + 8 * int(in.next - block.bytes) - in.count, held, block.bytes);
    return size_t(out - first);
}
