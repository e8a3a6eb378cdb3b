// Hand-made squeezed files.
#include "tests/support/squeezed_file.h"

namespace {
// Low byte first: 0xFF76 would go out as 76 FF.
void PUT_WORD(BYTES& out, uint16_t word) {
    out.push_back(uint8_t(word & 0xFF));
    out.push_back(uint8_t(word >> 8));
}
} // namespace

// The count is written as given, never compared with the nodes, so a header can claim too many or
// a negative number: -1 goes out as FF FF.
BYTES SQUEEZED_FILE(std::string_view name, int16_t node_count, const std::vector<NODE>& nodes,
                    const BYTES& coded_data) {
    BYTES file = {0x76, 0xFF, 0x00, 0x00};
    file.insert(file.end(), name.begin(), name.end());
    file.push_back(0);
    PUT_WORD(file, uint16_t(node_count));
    for (const NODE& node : nodes) {
        PUT_WORD(file, uint16_t(node.child0));
        PUT_WORD(file, uint16_t(node.child1));
    }
    return JOINED(file, coded_data);
}

BYTES SQUEEZED_FILE(std::string_view name, const std::vector<NODE>& nodes, const BYTES& coded_data) {
    return SQUEEZED_FILE(name, int16_t(nodes.size()), nodes, coded_data);
}

BYTES JOINED(BYTES first, const BYTES& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

BYTES REPEATED(uint8_t byte, size_t count) { return BYTES(count, byte); }

// A xorshift generator, whose state must not be 0 or it stays 0; the + 1 prevents that for seed 0,
// whose first state is 270369 and first byte 33 with 256 distinct values. Bytes lie below
// `distinct`, which must not be 0.
BYTES RANDOM_BYTES(size_t count, uint32_t seed, unsigned distinct) {
    BYTES bytes(count);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state % distinct);
    }
    return bytes;
}
