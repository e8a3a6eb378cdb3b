// The decode tree and the look-up tables of the fast path built from it, and
// the two ways of reading a code with them: four table steps at a time in the
// middle of a span, and one symbol with every check anywhere. A place in the
// coded data is a bit number of the caller's span, bit 0 of its first byte
// being 0; the bits that the plain walk still holds come before it, numbered
// -held to -1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/format.h"
#include "sqdecode/words.h"

namespace sq {

constexpr int table_bits = 12;
constexpr uint32_t table_mask = (1u << table_bits) - 1;

// A file's code: its tree, and the tables that the table decoder reads it by.
struct code_tables {
    tree_node tree[max_nodes];
    // For each value of the next table_bits bits, bit 0 the next: the symbols
    // of the codes that lie wholly within them, one after the other from bit
    // 0, at most three and never the end code. From bit 0: the symbols (24
    // bits, the first in the low byte), the bits of their codes (4 bits), how
    // many (2 bits). 0 when the first code is the end code's or longer than
    // the table's bits. A step stores the whole entry where its symbols go:
    // the symbols after it overwrite what is not a symbol.
    uint32_t words[1u << table_bits];
    // From bit 0: the length of the first code (4 bits) and its symbol (9
    // bits); or, with walk_on, the node that all table_bits bits lead to, in
    // bits 4 to 11.
    uint16_t first[1u << table_bits];
    // The fewest bits of any code: no span of n bits holds more than n /
    // shortest_code symbols.
    int shortest_code;
    // The bits of a code on average, in sixteenths of a bit, when each code
    // of n bits comes one time in 2^n, as the tree of a squeezer's counts
    // expects; codes longer than the table's bits count as table_bits + 1.
    // The fast path sizes the input of a round by it.
    int expected_code_sixteenths;
};

constexpr int word_symbols(uint32_t entry) { return int(entry >> 28); }
constexpr int word_bits(uint32_t entry) { return int(entry >> 24 & 15); }

constexpr int no_symbol = -1;      // the code does not end within the bits at hand
constexpr int most_code_bits = 57; // what the fast path reads of one code at most

// Fills the tables from the tree; once per file, after its tree is loaded.
void build_tables(code_tables& code);

// The coded data of one call.
struct coded_span {
    const code_tables* code;
    const uint8_t* bytes;
    size_t length;
    uint64_t held_bits; // the plain walk's unused bits, the next in bit 0
    int held;           // how many
    size_t tail_from;   // the span's last bytes from here on, then zeros:
    uint8_t tail[32];   // a whole word can be read at each of them
};

coded_span span_of(const code_tables& code, const uint8_t* bytes, size_t length, uint64_t held_bits, int held);

// The symbol whose code begins at bit `at` (a byte, or end_symbol), and the
// code's length; no_symbol when the code reaches past the span or past
// most_code_bits, or the walk meets no leaf within them.
int symbol_at(const coded_span& span, int64_t at, int& length);

// The entry of the words table for the bits at `at` when the bits of its
// codes lie within the span; else 0.
uint32_t words_at(const coded_span& span, int64_t at);

// The same as symbol_at for a place whose byte and the 15 after it lie in
// `bytes`, packed as symbol | length << 16; 0 for the end code and for no
// symbol.
uint32_t symbol_in_span(const code_tables& code, const uint8_t* bytes, int64_t at);

// Four steps of the words table from bit `at`, whose byte and the 15 after
// it lie in `bytes`: the symbols go to `out` (which may be written 13 bytes
// on), and `at` moves over their codes; a code that the table does not hold
// goes by symbol_in_span. False, with `at` on that code, for the end code and
// for a code out of reach. At most 13 symbols and 105 bits.
inline bool step_four(const code_tables& code, const uint8_t* bytes, int64_t& at, uint8_t*& out) {
    uint64_t bits = load_word(bytes + (at >> 3)) >> (at & 7);
    uint32_t entry = 0;
    for (int step = 0; step < 4; ++step) {
        entry = code.words[bits & table_mask];
        store_word(out, entry);
        out += word_symbols(entry);
        bits >>= word_bits(entry);
        at += word_bits(entry);
    }
    if (entry != 0) return true;
    uint32_t symbol = symbol_in_span(code, bytes, at);
    if (symbol == 0) return false;
    *out++ = uint8_t(symbol);
    at += symbol >> 16;
    return true;
}

} // namespace sq
