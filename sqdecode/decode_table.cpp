// The tables of the fast path. The first-code table gives the first code of
// the next table_bits bits, or the node that they lead to when the code is
// longer; a longer code goes on from there one bit at a time, as the plain
// walk goes. The tables are built from the paths of the tree, not by a walk
// for each entry: a code fills every entry that begins with its bits, and an
// entry of the words table is its first code followed by the first codes of
// the bits after it.
#include "sqdecode/decode_table.h"

#include <algorithm>

namespace sq {

namespace {

constexpr uint16_t walk_on = 1u << 15;
constexpr int most_symbols = 3;

// Every entry whose low `length` bits are `code` (the first bit in bit 0).
void fill_first(code_tables& code, uint32_t bits, int length, uint16_t entry) {
    for (uint32_t index = bits; index <= table_mask; index += 1u << length) code.first[index] = entry;
}

// Every path of the tree from the root, as the plain walk goes, up to a leaf
// or to table_bits bits. The entries of the tree may lead back to the root or
// to each other, so a path is followed as far as its bits go, never by what
// it has met before.
void fill_first_table(code_tables& code) {
    struct path {
        int16_t node;
        int length;
        uint32_t bits;
    };
    path paths[table_bits + 1];
    int count = 0;
    paths[count++] = {0, 0, 0};
    while (count > 0) {
        path from = paths[--count];
        for (uint32_t bit = 0; bit < 2; ++bit) {
            const tree_node& entry = code.tree[from.node];
            int16_t child = bit ? entry.child1 : entry.child0;
            uint32_t bits = from.bits | bit << from.length;
            int length = from.length + 1;
            if (child < 0) fill_first(code, bits, length, uint16_t(leaf_symbol(child) << 4 | length));
            else if (length == table_bits) code.first[bits] = uint16_t(walk_on | child << 4);
            else paths[count++] = {child, length, bits};
        }
    }
}

int first_length(uint16_t first) { return first & walk_on ? table_bits + 1 : first & 15; }

// The symbols of the codes that lie wholly within the bits of `index`, one
// after the other: each the first code of the bits after the one before.
uint32_t words_entry(const code_tables& code, uint32_t index) {
    uint32_t symbols = 0;
    int count = 0, used = 0;
    while (count < most_symbols) {
        uint16_t first = code.first[index >> used];
        int length = first_length(first);
        if (used + length > table_bits || first >> 4 == end_symbol) break;
        symbols |= uint32_t(first >> 4) << (8 * count++);
        used += length;
    }
    return count == 0 ? 0 : uint32_t(count) << 28 | uint32_t(used) << 24 | symbols;
}

// The symbol of the code at bit 0 of `bits`, of which `count` are at hand.
int first_symbol(const code_tables& code, uint64_t bits, int count, int& length) {
    uint16_t first = code.first[bits & table_mask];
    if (!(first & walk_on)) {
        length = first & 15;
        return length <= count ? first >> 4 : no_symbol;
    }
    if (count < table_bits) return no_symbol;
    length = table_bits;
    int16_t leaf = walk_bits(code.tree, int16_t((first >> 4) & 0xFF), bits, length, std::min(count, most_code_bits));
    return leaf < 0 ? leaf_symbol(leaf) : no_symbol;
}

// The bits from `at` on, bit 0 the first, and how many of them the span
// holds: the held bits first, then the span's bytes.
uint64_t bits_at(const coded_span& span, int64_t at, int& count) {
    size_t byte = size_t(at >> 3);
    if (at >= 0 && byte + 8 <= span.length) {
        count = 64 - int(at & 7);
        return load_word(span.bytes + byte) >> (at & 7);
    }
    if (at >= 0 && byte >= span.tail_from) {
        count = int(std::min<int64_t>(64 - (at & 7), 8 * int64_t(span.length) - at));
        return load_word(span.tail + (byte - span.tail_from)) >> (at & 7);
    }
    uint64_t bits = 0;
    count = 0;
    if (at < 0) {
        bits = span.held_bits >> (span.held + at);
        count = int(-at);
        at = 0;
    }
    for (size_t next = size_t(at >> 3); next < span.length && count <= 56; ++next) {
        int skip = count == 0 ? int(at & 7) : 0;
        bits |= uint64_t(span.bytes[next] >> skip) << count;
        count += 8 - skip;
    }
    return bits;
}

} // namespace

coded_span span_of(const code_tables& code, const uint8_t* bytes, size_t length, uint64_t held_bits, int held) {
    coded_span span{&code, bytes, length, held_bits, held, length > 16 ? length - 16 : 0, {}};
    if (length > 0) std::memcpy(span.tail, bytes + span.tail_from, length - span.tail_from);
    return span;
}

int symbol_at(const coded_span& span, int64_t at, int& length) {
    int count;
    uint64_t bits = bits_at(span, at, count);
    return first_symbol(*span.code, bits, count, length);
}

uint32_t words_at(const coded_span& span, int64_t at) {
    int count;
    uint32_t entry = span.code->words[bits_at(span, at, count) & table_mask];
    return word_bits(entry) <= count ? entry : 0;
}

uint32_t symbol_in_span(const code_tables& code, const uint8_t* bytes, int64_t at) {
    int length;
    int symbol = first_symbol(code, load_word(bytes + (at >> 3)) >> (at & 7), 64 - int(at & 7), length);
    return symbol == no_symbol || symbol == end_symbol ? 0 : uint32_t(symbol) | uint32_t(length) << 16;
}

// Each entry stands for the codes that begin with its bits, one time in
// 2^table_bits, so the lengths of the entries' first codes give the shortest
// code and the expected length of a code.
void build_tables(code_tables& code) {
    fill_first_table(code);
    int shortest = table_bits + 1;
    uint32_t bits = 0;
    for (uint32_t index = 0; index <= table_mask; ++index) {
        code.words[index] = words_entry(code, index);
        int length = first_length(code.first[index]);
        shortest = std::min(shortest, length);
        bits += uint32_t(length);
    }
    code.shortest_code = shortest;
    code.expected_code_sixteenths = int(bits >> (table_bits - 4));
}

} // namespace sq
