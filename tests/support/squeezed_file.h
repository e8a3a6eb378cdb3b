// Squeezed files made by hand from the format, for the cases that the
// squeezer never writes: damaged headers, chosen trees, chosen coded bytes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

using BYTES = std::vector<uint8_t>;

struct NODE {
    int16_t child0;
    int16_t child1;
};

// Leaf value v as a child: ~v, so LEAF(65) is -66 and LEAF(256) the end symbol.
constexpr int16_t LEAF(int value) { return int16_t(~value); }

// Magic, checksum 0, the name and its 0, the node count, the nodes, the coded data.
BYTES SQUEEZED_FILE(std::string_view name, int16_t node_count, const std::vector<NODE>& nodes,
                    const BYTES& coded_data = {});
BYTES SQUEEZED_FILE(std::string_view name, const std::vector<NODE>& nodes, const BYTES& coded_data = {});

BYTES JOINED(BYTES first, const BYTES& second);
BYTES REPEATED(uint8_t byte, size_t count);
// Bytes from a simple generator, the same for the same seed.
BYTES RANDOM_BYTES(size_t count, uint32_t seed, unsigned distinct = 256);
