// The tree reader. Entries that the header does not fill keep both children
// 0, so a walk that reaches one takes its next bit at the root; children from
// the node count to 255 and leaves below the end symbol keep their meaning.
#include "restore/decode_tree.h"

#include <cstring>

DECODE_NODE DECODE_TREE[MAX_NODES];
uint8_t (*READ_INPUT_BYTE)() = nullptr;

namespace {

bool NAMES_AN_ENTRY(int16_t child) { return child < MAX_NODES; }

} // namespace

uint16_t READ_WORD() {
    uint8_t low = READ_INPUT_BYTE();
    uint8_t high = READ_INPUT_BYTE();
    return uint16_t(high * 256 + low);
}

bool NODE_COUNT_IN_RANGE(int16_t node_count) { return node_count >= 0 && node_count <= MAX_NODES; }

bool LOAD_DECODE_TREE(int16_t node_count) {
    DECODE_TREE[0] = {int16_t(~END_SYMBOL), int16_t(~END_SYMBOL)};
    for (int16_t i = 0; i < node_count; ++i) {
        DECODE_TREE[i].child0 = int16_t(READ_WORD());
        if (!NAMES_AN_ENTRY(DECODE_TREE[i].child0)) return false;
        DECODE_TREE[i].child1 = int16_t(READ_WORD());
        if (!NAMES_AN_ENTRY(DECODE_TREE[i].child1)) return false;
    }
    return true;
}

void RESET_DECODE_TREE() { std::memset(DECODE_TREE, 0, sizeof DECODE_TREE); }
