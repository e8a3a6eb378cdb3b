// The squeezer. The Huffman tree is built over the 256 byte values and the end
// symbol 256 by joining the two lightest subtrees until one is left (ties go to
// the subtree made first, so the output is the same on every run); its inner
// nodes are then numbered breadth first, so the root is entry 0. A tree with
// k symbols has k - 1 inner nodes, at most 256. With no data there is only the
// end symbol and no node: the root that the reader presets decodes it.
#include "tools/squeezer.h"

#include <cstddef>

namespace {

constexpr int END = 256;
constexpr int SYMBOLS = 257;

struct TREE_NODE {
    uint64_t weight;
    int symbol;           // >= 0 for a leaf
    int child[2];         // indexes in the node list, for an inner node
};

void PUT_WORD(BYTES& out, uint16_t word) {
    out.push_back(uint8_t(word & 0xFF));
    out.push_back(uint8_t(word >> 8));
}

size_t RUN_LENGTH(const BYTES& data, size_t at) {
    size_t end = at;
    while (end < data.size() && end - at < 255 && data[end] == data[at]) ++end;
    return end - at;
}

// Index of the lightest node not yet joined, earliest first on a tie.
int TAKE_LIGHTEST(const std::vector<TREE_NODE>& nodes, std::vector<bool>& joined) {
    int best = -1;
    for (int i = 0; i < int(nodes.size()); ++i)
        if (!joined[i] && (best < 0 || nodes[i].weight < nodes[best].weight)) best = i;
    joined[best] = true;
    return best;
}

struct CODE_TREE {
    std::vector<TREE_NODE> nodes;
    int root = -1;
};

CODE_TREE BUILD_TREE(const uint64_t (&weights)[SYMBOLS]) {
    CODE_TREE tree;
    for (int s = 0; s < SYMBOLS; ++s)
        if (weights[s] > 0) tree.nodes.push_back({weights[s], s, {-1, -1}});
    std::vector<bool> joined(tree.nodes.size(), false);
    for (size_t left = tree.nodes.size(); left > 1; --left) {
        int a = TAKE_LIGHTEST(tree.nodes, joined);
        int b = TAKE_LIGHTEST(tree.nodes, joined);
        tree.nodes.push_back({tree.nodes[a].weight + tree.nodes[b].weight, -1, {a, b}});
        joined.push_back(false);
    }
    tree.root = int(tree.nodes.size()) - 1;
    return tree;
}

// Numbers the inner nodes breadth first and writes each as the two children of
// the format; collects the code of every leaf on the way.
void WRITE_TREE(const CODE_TREE& tree, BYTES& out, std::vector<std::vector<bool>>& codes) {
    std::vector<int> order;
    std::vector<std::vector<bool>> paths;
    if (tree.nodes[tree.root].symbol < 0) {
        order.push_back(tree.root);
        paths.push_back({});
    }
    BYTES entries;
    for (size_t i = 0; i < order.size(); ++i) {
        for (int bit = 0; bit < 2; ++bit) {
            int child = tree.nodes[order[i]].child[bit];
            std::vector<bool> path = paths[i];
            path.push_back(bit == 1);
            int16_t value;
            if (tree.nodes[child].symbol >= 0) {
                value = int16_t(~tree.nodes[child].symbol);
                codes[tree.nodes[child].symbol] = path;
            } else {
                value = int16_t(order.size());
                order.push_back(child);
                paths.push_back(path);
            }
            PUT_WORD(entries, uint16_t(value));
        }
    }
    PUT_WORD(out, uint16_t(order.size()));
    out.insert(out.end(), entries.begin(), entries.end());
    if (order.empty()) codes[END] = {false}; // the preset root decodes any bit as the end
}

struct BIT_WRITER {
    BYTES& out;
    int used = 8;
    void PUT(bool bit) {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        if (bit) out.back() = uint8_t(out.back() | (1u << used));
        ++used;
    }
};

} // namespace

BYTES FOLD_RUNS(const BYTES& data) {
    BYTES folded;
    for (size_t at = 0; at < data.size();) {
        uint8_t byte = data[at];
        if (byte == 0x90) {
            folded.insert(folded.end(), {0x90, 0x00});
            ++at;
            continue;
        }
        size_t run = RUN_LENGTH(data, at);
        folded.push_back(byte);
        if (run >= 3) {
            folded.insert(folded.end(), {0x90, uint8_t(run)});
            at += run;
        } else {
            ++at;
        }
    }
    return folded;
}

BYTES SQUEEZE(const BYTES& data, std::string_view stored_name) {
    uint16_t checksum = 0;
    for (uint8_t byte : data) checksum = uint16_t(checksum + byte);
    return SQUEEZE_FOLDED(FOLD_RUNS(data), stored_name, checksum);
}

BYTES SQUEEZE_FOLDED(const BYTES& folded, std::string_view stored_name, uint16_t checksum) {
    uint64_t weights[SYMBOLS] = {};
    for (uint8_t byte : folded) ++weights[byte];
    weights[END] = 1;

    BYTES out;
    PUT_WORD(out, 0xFF76);
    PUT_WORD(out, checksum);
    out.insert(out.end(), stored_name.begin(), stored_name.end());
    out.push_back(0);
    std::vector<std::vector<bool>> codes(SYMBOLS);
    WRITE_TREE(BUILD_TREE(weights), out, codes);
    BIT_WRITER bits{out};
    for (uint8_t byte : folded)
        for (bool bit : codes[byte]) bits.PUT(bit);
    for (bool bit : codes[END]) bits.PUT(bit);
    return out;
}
