// The plain walk and the tree reader under the previous table decoder, as
// they were: DECODE_SYMBOL walks DECODE_TREE from the root one input bit per
// step and reads a byte only when a bit is needed; NEXT_OUTPUT_BYTE applies
// the run escape on top of it.
#include "bench/previous_decoder.h"

namespace PREVIOUS {

DECODE_NODE DECODE_TREE[MAX_NODES];
uint8_t (*READ_INPUT_BYTE)() = nullptr;

int16_t BIT_POSITION = 0;
uint16_t CURRENT_BYTE = 0;
int16_t REPEAT_COUNT = 0;
uint8_t LAST_BYTE = 0;
bool END_SEEN = false;

namespace {

uint8_t NEXT_BIT() {
    // The position moves on before the bit is read, so after START_DECODER's 99 the first call
    // loads a byte and uses its bit 0; bits come lowest first.
    if (++BIT_POSITION >= 8) {
        CURRENT_BYTE = READ_INPUT_BYTE();
        BIT_POSITION = 0;
    } else {
        CURRENT_BYTE >>= 1;
    }
    return CURRENT_BYTE & 1;
}

uint8_t DECODE_SYMBOL() {
    int16_t node = 0;
    do node = NEXT_BIT() ? DECODE_TREE[node].child1 : DECODE_TREE[node].child0;
    while (node >= 0);
    // A child of 0 or more is the next node and a negative one is a leaf holding the complement of
    // its symbol: -66 gives 65.
    uint16_t value = uint16_t(~node);
    if (value == END_SYMBOL) {
        END_SEEN = true;
        return END_BYTE;
    }
    return uint8_t(value);
}

} // namespace

uint16_t READ_WORD() {
    uint8_t low = READ_INPUT_BYTE();
    uint8_t high = READ_INPUT_BYTE();
    return uint16_t(high * 256 + low);
}

bool LOAD_DECODE_TREE(int16_t node_count) {
    // With a node count of 0 the loop reads nothing, and this preset makes the first bit decode as
    // the end symbol.
    DECODE_TREE[0] = {int16_t(~END_SYMBOL), int16_t(~END_SYMBOL)};
    for (int16_t i = 0; i < node_count; ++i) {
        DECODE_TREE[i].child0 = int16_t(READ_WORD());
        if (DECODE_TREE[i].child0 >= MAX_NODES) return false;
        DECODE_TREE[i].child1 = int16_t(READ_WORD());
        if (DECODE_TREE[i].child1 >= MAX_NODES) return false;
    }
    return true;
}

void START_DECODER() {
    // Any value of 8 or more makes NEXT_BIT read a fresh byte and BITS_HELD report none. LAST_BYTE
    // stays as it was.
    BIT_POSITION = 99;
    REPEAT_COUNT = 0;
    END_SEEN = false;
}

void RESET_DECODER() {
    BIT_POSITION = 0;
    CURRENT_BYTE = 0;
    REPEAT_COUNT = 0;
    LAST_BYTE = 0;
    END_SEEN = false;
}

uint8_t NEXT_OUTPUT_BYTE() {
    if (REPEAT_COUNT >= 1) {
        --REPEAT_COUNT;
        return LAST_BYTE;
    }
    uint8_t byte = DECODE_SYMBOL();
    if (byte != RUN_MARKER) {
        LAST_BYTE = byte;
        return byte;
    }
    // The code after a marker is a count that includes the byte already put out. For 5, one copy
    // went out before, one goes out now and 3 stay owed; for 1, the -1 left counts as none. A
    // count of 0 stands for the marker itself and leaves LAST_BYTE alone.
    REPEAT_COUNT = DECODE_SYMBOL();
    if (REPEAT_COUNT == 0) return RUN_MARKER;
    REPEAT_COUNT = int16_t(REPEAT_COUNT - 2);
    return LAST_BYTE;
}

int BITS_HELD() { return BIT_POSITION >= 0 && BIT_POSITION < 7 ? 7 - BIT_POSITION : 0; }

size_t SET_BIT_STATE(int64_t used, int held, const uint8_t* span) {
    if (used <= 0) return 0;
    if (used <= held) {
        BIT_POSITION = int16_t(BIT_POSITION + used);
        CURRENT_BYTE = uint16_t(CURRENT_BYTE >> used);
        return 0;
    }
    // Rounds up to whole bytes, the last perhaps partly used. With 3 bits held and 12 used, 9 come
    // from the span: 2 bytes taken, and bit 0 of the second is the bit used last.
    size_t taken = size_t((used - held + 7) / 8);
    BIT_POSITION = int16_t((used - held - 1) % 8);
    CURRENT_BYTE = uint16_t(span[taken - 1] >> BIT_POSITION);
    return taken;
}

} // namespace PREVIOUS
