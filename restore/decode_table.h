// The look-up tables of the fast path, built from DECODE_TREE, and the two ways
// of reading a code with them: four table steps at a time in the middle of a
// span, and one symbol with every check anywhere. A place in the coded data is
// a bit number of the caller's span, bit 0 of its first byte being 0; the bits
// still unused in CURRENT_BYTE come before it, numbered -held to -1.
#pragma once
#include <cstddef>
#include <cstdint>

#include "restore/format.h"
#include "restore/words.h"

constexpr int TABLE_BITS = 12;
constexpr uint32_t TABLE_MASK = (1u << TABLE_BITS) - 1;

// For each value of the next TABLE_BITS bits, bit 0 the next: the symbols of
// the codes that lie wholly within them, one after the other from bit 0, at most
// three and never the end symbol. From bit 0: the symbols (24 bits, the first
// in the low byte), the bits of their codes (4 bits), how many (2 bits). 0 when
// the first code is the end symbol's or longer than the table's bits. A step
// stores the whole entry where its symbols go: the symbols after it overwrite
// what is not a symbol.
extern uint32_t WORDS_TABLE[1u << TABLE_BITS];

constexpr int WORD_SYMBOLS(uint32_t entry) { return int(entry >> 28); }
constexpr int WORD_BITS(uint32_t entry) { return int(entry >> 24 & 15); }

// The fewest bits of any code of the tree: no span of n bits holds more than
// n / SHORTEST_CODE symbols.
extern int SHORTEST_CODE;
// The bits of a code on average, in sixteenths of a bit, when each code of n
// bits comes one time in 2^n, as the tree of a squeezer's counts expects;
// codes longer than the table's bits count as TABLE_BITS + 1. The fast path
// sizes the input of a round by it.
extern int EXPECTED_CODE_SIXTEENTHS;

constexpr int NO_SYMBOL = -1;   // the code does not end within the bits at hand
constexpr int END_VALUE = END_SYMBOL; // the end symbol
constexpr int MOST_CODE_BITS = 57; // what the fast path reads of one code at most

// The coded data of one call.
struct CODED_SPAN {
    const uint8_t* bytes;
    size_t length;
    uint64_t held_bits; // CURRENT_BYTE's unused bits, the next in bit 0
    int held;           // how many
    size_t tail_from;   // the span's last bytes from here on, then zeros:
    uint8_t tail[32];   // a whole word can be read at each of them
};

CODED_SPAN SPAN_OF(const uint8_t* bytes, size_t length, uint64_t held_bits, int held);

// The symbol whose code begins at bit `at` (a byte, or END_VALUE), and the
// code's length; NO_SYMBOL when the code reaches past the span or past
// MOST_CODE_BITS, or the walk meets no leaf within them.
int SYMBOL_AT(const CODED_SPAN& span, int64_t at, int& length);

// The entry of WORDS_TABLE for the bits at `at` when the bits of its codes
// lie within the span; else 0.
uint32_t WORDS_AT(const CODED_SPAN& span, int64_t at);

// The same as SYMBOL_AT for a place whose byte and the 15 after it lie in the span, packed
// as symbol | length << 16; 0 for the end symbol and for no symbol.
uint32_t SYMBOL_IN_SPAN(const uint8_t* bytes, int64_t at);

// Four steps of WORDS_TABLE from bit `at`, whose byte and the 15 after it lie
// in `bytes`: the symbols go to `out` (which may be written 13 bytes on), and
// `at` moves over their codes; a code that the table does not hold goes by
// SYMBOL_IN_SPAN. False, with `at` on that code, for the end symbol and for a
// code out of reach. At most 13 symbols and 105 bits.
inline bool STEP_FOUR(const uint8_t* bytes, int64_t& at, uint8_t*& out) {
    uint64_t bits = LOAD_WORD(bytes + (at >> 3)) >> (at & 7);
    uint32_t entry = 0;
    for (int step = 0; step < 4; ++step) {
        entry = WORDS_TABLE[bits & TABLE_MASK];
        STORE_WORD(out, entry);
        out += WORD_SYMBOLS(entry);
        bits >>= WORD_BITS(entry);
        at += WORD_BITS(entry);
    }
    if (entry != 0) return true;
    uint32_t symbol = SYMBOL_IN_SPAN(bytes, at);
    if (symbol == 0) return false;
    *out++ = uint8_t(symbol);
    at += symbol >> 16;
    return true;
}

// Fills the tables from DECODE_TREE; once per file, after its tree is loaded.
void BUILD_DECODE_TABLE();
