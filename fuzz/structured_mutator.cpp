// Mutations that know the squeezed format. Half of the time libFuzzer's own
// mutation changes the whole input. Otherwise, when the input begins with a
// header whose tree fits in it, one part is changed on purpose, so that the
// header stays acceptable and the walk gets deep: a child set to a value that
// matters to the walk, the node count moved, or only the coded data mutated.
// An input without such a header gets one in front, and its first bytes
// become the tree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

struct LAYOUT {
    size_t count_at; // where NODE_COUNT stands
    int nodes;
    size_t data_at; // where the coded data begin
};

bool READ_LAYOUT(const uint8_t* data, size_t size, LAYOUT& layout) {
    if (size < 4 || data[0] != 0x76 || data[1] != 0xFF) return false;
    const void* name_end = std::memchr(data + 4, 0, size - 4);
    if (!name_end) return false;
    layout.count_at = size_t(static_cast<const uint8_t*>(name_end) - data) + 1;
    if (layout.count_at + 2 > size) return false;
    layout.nodes = int16_t(data[layout.count_at] | data[layout.count_at + 1] << 8);
    if (layout.nodes < 0 || layout.nodes > 256) return false;
    layout.data_at = layout.count_at + 2 + 4 * size_t(layout.nodes);
    return layout.data_at <= size;
}

void PUT_WORD(uint8_t* at, int value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
}

// An entry, the entry itself (a cycle), an entry not filled, 256 and beyond,
// the end, a data leaf, a leaf below -257, or anything.
int CHILD_THAT_MATTERS(std::minstd_rand& random, int nodes, int entry) {
    switch (random() % 8) {
    case 0: return int(random() % unsigned(nodes));
    case 1: return entry;
    case 2: return nodes + int(random() % unsigned(257 - nodes)) - 1;
    case 3: return random() % 2 ? 256 : 256 + int(random() % 32512);
    case 4: return -257;
    case 5: return -1 - int(random() % 256);
    case 6: return -258 - int(random() % 32511);
    default: return int(random() & 0xFFFF);
    }
}

size_t PUT_HEADER_IN_FRONT(uint8_t* data, size_t size, size_t max_size, std::minstd_rand& random) {
    const uint8_t header[] = {0x76, 0xFF, 0, 0, 'F', 0};
    constexpr size_t HEADER_SIZE = sizeof header + 2;
    if (size + HEADER_SIZE > max_size) return LLVMFuzzerMutate(data, size, max_size);
    std::memmove(data + HEADER_SIZE, data, size);
    std::memcpy(data, header, sizeof header);
    size_t most = size / 4 < 256 ? size / 4 : 256;
    PUT_WORD(data + sizeof header, int(random() % (most + 1)));
    return size + HEADER_SIZE;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand random(seed);
    if (random() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);
    LAYOUT layout;
    if (!READ_LAYOUT(data, size, layout)) return PUT_HEADER_IN_FRONT(data, size, max_size, random);
    switch (random() % 4) {
    case 0:
    case 1:
        if (layout.nodes > 0) {
            int entry = int(random() % unsigned(layout.nodes));
            size_t at = layout.count_at + 2 + 4 * size_t(entry) + 2 * (random() % 2);
            PUT_WORD(data + at, CHILD_THAT_MATTERS(random, layout.nodes, entry));
            return size;
        }
        [[fallthrough]];
    case 2: {
        const int counts[] = {0, 256, 257, -1, layout.nodes - 1, layout.nodes + 1};
        PUT_WORD(data + layout.count_at, counts[random() % 6]);
        return size;
    }
    default:
        return layout.data_at +
               LLVMFuzzerMutate(data + layout.data_at, size - layout.data_at, max_size - layout.data_at);
    }
}
