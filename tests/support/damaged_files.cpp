// The damaged files, the same on every run: random choices come from a
// generator seeded per class.
#include "tests/support/damaged_files.h"

#include "tools/squeezer.h"

namespace {

// xorshift32, as RANDOM_BYTES uses it.
struct CHOOSER {
    uint32_t state;
    // The multiplier is odd, so different seeds give different states. Adding 1 makes seed 0 start
    // at state 1; a zero state would stay zero in NEXT for good.
    explicit CHOOSER(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t NEXT() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Both ends can be drawn, and low must not be above high: high = low - 1 would make the
    // divisor zero. BETWEEN(0, 9) is NEXT() % 10.
    int BETWEEN(int low, int high) { return low + int(NEXT() % uint32_t(high - low + 1)); }
};

// TREE_SHAPES stands last and so counts the shapes; RANDOM_TREES divides by it. A new shape goes
// before it, with its name at the same place in SHAPE_NAMES.
enum TREE_SHAPE { MIXED, CYCLES_ONLY, LEAVES_OUT_OF_REACH, LEAVES_BELOW_END, ONE_CHILD_OUT_OF_RANGE, TREE_SHAPES };
const char* const SHAPE_NAMES[] = {"mixed", "cycles only", "leaves out of reach", "leaves below -257",
                                   "one child out of range"};

// A child of entry `entry` of a tree of n entries, drawn for the shape.
int16_t CHILD(CHOOSER& choose, TREE_SHAPE shape, int entry, int n) {
    // For LEAVES_OUT_OF_REACH the first half, rounded up, points only into itself. With n = 5
    // reach is 3: entries 0 to 2 lead to entries 0 to 2, and the leaves drawn for entries 3 and 4
    // cannot be reached from entry 0.
    int reach = shape == LEAVES_OUT_OF_REACH ? (n + 1) / 2 : n;
    bool inner_only = shape == CYCLES_ONLY || (shape == LEAVES_OUT_OF_REACH && entry < reach);
    if (inner_only) return int16_t(choose.BETWEEN(0, reach - 1));
    // The double cases and the default set the weights: of ten draws three give a data leaf, two
    // an entry further on and two a leaf below the end.
    switch (choose.BETWEEN(0, 9)) {
    case 0: return int16_t(choose.BETWEEN(0, entry));            // back to itself or before it: a cycle
    // With n = 12 this draws 12 to 255. With n = 256 no entry is unfilled, so the range shrinks to
    // 255 alone, which is then the last filled entry.
    case 1: return int16_t(choose.BETWEEN(n - 1 < 255 ? n : 255, 255)); // an entry not filled, or the last
    case 2: return shape == LEAVES_BELOW_END ? LEAF(choose.BETWEEN(257, 32767)) : LEAF(256);
    case 3:
    case 4: return LEAF(choose.BETWEEN(257, 32767));              // below -257
    case 5:
    // The last entry has none after it, so it draws from the whole tree; otherwise low would be
    // above high.
    case 6: return int16_t(choose.BETWEEN(entry + 1 < n ? entry + 1 : 0, n - 1));
    default: return LEAF(choose.BETWEEN(0, 255));
    }
}

BYTES TREE_FILE(CHOOSER& choose, TREE_SHAPE shape) {
    // About one tree in four may have up to 256 entries; the others have at most 12. n is at least
    // 1, which CHILD needs for its ranges.
    int n = choose.BETWEEN(1, choose.BETWEEN(0, 3) == 0 ? 256 : 12);
    std::vector<NODE> nodes;
    // Values in braces are evaluated from left to right, so child0 is drawn before child1 and the
    // sequence of draws is fixed.
    for (int i = 0; i < n; ++i) nodes.push_back({CHILD(choose, shape, i, n), CHILD(choose, shape, i, n)});
    if (shape == ONE_CHILD_OUT_OF_RANGE) {
        // Half of the draws take 256, the first number past the entries 0 to 255, so that the
        // limit itself is met often. The value replaces one child of one node.
        int16_t wrong = int16_t(choose.BETWEEN(0, 1) ? 256 : choose.BETWEEN(256, 32767));
        NODE& node = nodes[size_t(choose.BETWEEN(0, n - 1))];
        (choose.BETWEEN(0, 1) ? node.child0 : node.child1) = wrong;
    }
    return SQUEEZED_FILE("TREE", nodes, RANDOM_BYTES(size_t(choose.BETWEEN(0, 300)), choose.NEXT()));
}

// Where the coded data of a file from the squeezer begin.
size_t DATA_START(const BYTES& squeezed) {
    // The stored name starts at byte 4 and ends with a zero byte. Then come the node count, low
    // byte first, and four bytes for each node. With the name "E" the zero is at 5, the count at 6
    // and 7, and the nodes start at 5 + 3 = 8. Nothing here checks the length, so the file must be
    // a good one.
    size_t at = 4;
    while (squeezed[at] != 0) ++at;
    int16_t nodes = int16_t(squeezed[at + 1] | squeezed[at + 2] << 8);
    return at + 3 + 4 * size_t(nodes);
}

} // namespace

BYTES GOOD_TEXT_FILE() {
    const std::string words = "Squeezed text,\r\nwith runs ";
    BYTES text(words.begin(), words.end());
    text = JOINED(JOINED(text, REPEATED('-', 20)), {0x90, 0x90, 'x', 0x90, 'y', 'y', 'y', 0x1A, '\r', '\n'});
    return SQUEEZE(text, "A LONG STORED NAME.TXT");
}

BYTES GOOD_EMPTY_FILE() { return SQUEEZE({}, "E"); }

std::vector<DAMAGED_FILE> BIT_FLIPS(const BYTES& good) {
    std::vector<DAMAGED_FILE> files;
    for (size_t at = 0; at < good.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            // Every flip starts from a fresh copy, so a file differs from the good one in exactly
            // one bit; n bytes give 8n files.
            BYTES input = good;
            input[at] = uint8_t(input[at] ^ (1u << bit));
            files.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(at), input});
        }
    return files;
}

std::vector<DAMAGED_FILE> TRUNCATIONS(const BYTES& good) {
    std::vector<DAMAGED_FILE> files;
    // Length 0, the empty file, is included; the full length is not, as that would be the good
    // file.
    for (size_t length = 0; length < good.size(); ++length)
        files.push_back({"cut to " + std::to_string(length) + " bytes", BYTES(good.begin(), good.begin() + long(length))});
    return files;
}

std::vector<DAMAGED_FILE> RANDOM_TREES(int count, uint32_t seed) {
    std::vector<DAMAGED_FILE> files;
    // One generator serves all the trees in turn. A larger count keeps the earlier trees as they
    // were, but an added draw changes those after it.
    CHOOSER choose(seed);
    for (int i = 0; i < count; ++i) {
        // The shapes take turns, so 2000 trees give 400 of each of the five.
        TREE_SHAPE shape = TREE_SHAPE(i % TREE_SHAPES);
        files.push_back({std::string("tree ") + std::to_string(i) + ", " + SHAPE_NAMES[shape], TREE_FILE(choose, shape)});
    }
    return files;
}

std::vector<DAMAGED_FILE> RANDOM_DATA(const BYTES& good, int count, uint32_t seed) {
    std::vector<DAMAGED_FILE> files;
    CHOOSER choose(seed);
    BYTES header(good.begin(), good.begin() + long(DATA_START(good)));
    for (int i = 0; i < count; ++i) {
        BYTES data = RANDOM_BYTES(size_t(choose.BETWEEN(0, 200)), choose.NEXT(), unsigned(choose.BETWEEN(1, 256)));
        files.push_back({"random data " + std::to_string(i) + " of " + std::to_string(data.size()) + " bytes",
                         JOINED(header, data)});
    }
    return files;
}

// Bit flips meet every stop of the header and of the data; a truncation
// always reads past the end; random trees and data also end normally.
std::vector<DAMAGE_CLASS> DAMAGE_CLASSES() {
    using enum REFERENCE_STOP;
    const BYTES text = GOOD_TEXT_FILE(), empty = GOOD_EMPTY_FILE();
    return {
        {"bit flips of a text file", BIT_FLIPS(text), {NORMAL, NOT_SQUEEZED, BAD_TREE_SIZE, BAD_TREE, READ_PAST_END}},
        {"bit flips of the empty file", BIT_FLIPS(empty), {NORMAL, NOT_SQUEEZED, BAD_TREE_SIZE, READ_PAST_END}},
        {"truncations of a text file", TRUNCATIONS(text), {READ_PAST_END}},
        {"random trees", RANDOM_TREES(2000, 41), {NORMAL, BAD_TREE, READ_PAST_END}},
        {"random coded data", RANDOM_DATA(text, 1000, 43), {NORMAL, READ_PAST_END}},
    };
}
