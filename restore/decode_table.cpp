// The tables of the fast path. FIRST_TABLE gives the first code of the next
// TABLE_BITS bits, or the node that they lead to when the code is longer; a
// longer code goes on from there one bit at a time, as DECODE_SYMBOL walks.
// The tables are built from the paths of the tree, not by a walk for each
// entry: a code fills every entry that begins with its bits, and an entry of
// WORDS_TABLE is its first code followed by the first codes of the bits after
// it.
#include "restore/decode_table.h"

#include <algorithm>

#include "restore/decode_tree.h"
#include "restore/format.h"

uint32_t WORDS_TABLE[1u << TABLE_BITS];
int SHORTEST_CODE = 1;
int EXPECTED_CODE_SIXTEENTHS = 16;

namespace {

// From bit 0: the length of the first code (4 bits) and its symbol (9 bits);
// or, with WALK_ON, the node that all TABLE_BITS bits lead to, in bits 4 to 11.
uint16_t FIRST_TABLE[1u << TABLE_BITS];
constexpr uint16_t WALK_ON = 1u << 15;
constexpr int MOST_SYMBOLS = 3;

// Every entry whose low `length` bits are `code` (the first bit in bit 0).
void FILL_FIRST(uint32_t code, int length, uint16_t entry) {
    for (uint32_t index = code; index <= TABLE_MASK; index += 1u << length) FIRST_TABLE[index] = entry;
}

// Every path of the tree from the root, as DECODE_SYMBOL walks it, up to a
// leaf or to TABLE_BITS bits. The entries of the tree may lead back to the
// root or to each other, so a path is followed as far as its bits go, never
// by what it has met before.
void FILL_FIRST_TABLE() {
    struct PATH {
        int16_t node;
        int length;
        uint32_t code;
    };
    PATH paths[TABLE_BITS + 1];
    int count = 0;
    paths[count++] = {0, 0, 0};
    while (count > 0) {
        PATH path = paths[--count];
        for (uint32_t bit = 0; bit < 2; ++bit) {
            const DECODE_NODE& entry = DECODE_TREE[path.node];
            int16_t child = bit ? entry.child1 : entry.child0;
            uint32_t code = path.code | bit << path.length;
            int length = path.length + 1;
            if (child < 0) FILL_FIRST(code, length, uint16_t(LEAF_SYMBOL(child) << 4 | length));
            else if (length == TABLE_BITS) FIRST_TABLE[code] = uint16_t(WALK_ON | child << 4);
            else paths[count++] = {child, length, code};
        }
    }
}

int FIRST_LENGTH(uint16_t first) { return first & WALK_ON ? TABLE_BITS + 1 : first & 15; }

// The symbols of the codes that lie wholly within the bits of `index`, one
// after the other: each the first code of the bits after the one before.
uint32_t WORDS_ENTRY(uint32_t index) {
    uint32_t symbols = 0;
    int count = 0, used = 0;
    while (count < MOST_SYMBOLS) {
        uint16_t first = FIRST_TABLE[index >> used];
        int length = FIRST_LENGTH(first);
        if (used + length > TABLE_BITS || first >> 4 == END_VALUE) break;
        symbols |= uint32_t(first >> 4) << (8 * count++);
        used += length;
    }
    return count == 0 ? 0 : uint32_t(count) << 28 | uint32_t(used) << 24 | symbols;
}

// The symbol of the code at bit 0 of `bits`, of which `count` are at hand.
int FIRST_SYMBOL(uint64_t bits, int count, int& length) {
    uint16_t first = FIRST_TABLE[bits & TABLE_MASK];
    if (!(first & WALK_ON)) {
        length = first & 15;
        return length <= count ? first >> 4 : NO_SYMBOL;
    }
    if (count < TABLE_BITS) return NO_SYMBOL;
    length = TABLE_BITS;
    int16_t leaf = WALK_BITS(int16_t((first >> 4) & 0xFF), bits, length, count < MOST_CODE_BITS ? count : MOST_CODE_BITS);
    return leaf < 0 ? LEAF_SYMBOL(leaf) : NO_SYMBOL;
}

// The bits from `at` on, bit 0 the first, and how many of them the span
// holds: the held bits first, then the span's bytes.
uint64_t BITS_AT(const CODED_SPAN& span, int64_t at, int& count) {
    size_t byte = size_t(at >> 3);
    if (at >= 0 && byte + 8 <= span.length) {
        count = 64 - int(at & 7);
        return LOAD_WORD(span.bytes + byte) >> (at & 7);
    }
    if (at >= 0 && byte >= span.tail_from) {
        count = int(std::min(int64_t(64 - (at & 7)), 8 * int64_t(span.length) - at));
        return LOAD_WORD(span.tail + (byte - span.tail_from)) >> (at & 7);
    }
    uint64_t bits = 0;
    count = 0;
    if (at < 0) {
        bits = span.held_bits >> (span.held + at);
        count = int(-at);
        at = 0;
    }
    for (size_t byte = size_t(at >> 3); byte < span.length && count <= 56; ++byte) {
        int skip = count == 0 ? int(at & 7) : 0;
        bits |= uint64_t(span.bytes[byte] >> skip) << count;
        count += 8 - skip;
    }
    return bits;
}

} // namespace

CODED_SPAN SPAN_OF(const uint8_t* bytes, size_t length, uint64_t held_bits, int held) {
    CODED_SPAN span{bytes, length, held_bits, held, length > 16 ? length - 16 : 0, {}};
    if (length > 0) std::memcpy(span.tail, bytes + span.tail_from, length - span.tail_from);
    return span;
}

int SYMBOL_AT(const CODED_SPAN& span, int64_t at, int& length) {
    int count;
    uint64_t bits = BITS_AT(span, at, count);
    return FIRST_SYMBOL(bits, count, length);
}

uint32_t WORDS_AT(const CODED_SPAN& span, int64_t at) {
    int count;
    uint32_t entry = WORDS_TABLE[BITS_AT(span, at, count) & TABLE_MASK];
    return WORD_BITS(entry) <= count ? entry : 0;
}

uint32_t SYMBOL_IN_SPAN(const uint8_t* bytes, int64_t at) {
    int length;
    int symbol = FIRST_SYMBOL(LOAD_WORD(bytes + (at >> 3)) >> (at & 7), 64 - int(at & 7), length);
    return symbol == NO_SYMBOL || symbol == END_VALUE ? 0 : uint32_t(symbol) | uint32_t(length) << 16;
}

// Each entry stands for the codes that begin with its bits, one time in
// 2^TABLE_BITS, so the lengths of the entries' first codes give the
// shortest code and the expected length of a code.
void BUILD_DECODE_TABLE() {
    FILL_FIRST_TABLE();
    int shortest = TABLE_BITS + 1;
    uint32_t bits = 0;
    for (uint32_t index = 0; index <= TABLE_MASK; ++index) {
        WORDS_TABLE[index] = WORDS_ENTRY(index);
        int length = FIRST_LENGTH(FIRST_TABLE[index]);
        shortest = std::min(shortest, length);
        bits += uint32_t(length);
    }
    SHORTEST_CODE = shortest;
    EXPECTED_CODE_SIXTEENTHS = int(bits >> (TABLE_BITS - 4));
}
