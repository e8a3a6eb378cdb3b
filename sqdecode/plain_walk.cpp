// The plain walk. A bit is taken from the byte in use, from bit 0 up; a new
// byte is taken only when a bit is needed and the eight of the byte before
// are used up, so nothing is read ahead. The run escape: a plain byte is
// given and becomes the run byte; a marker waits for its count n, then gives
// one 0x90 for n = 0, else the run byte and n - 2 copies owed after it.
#include "sqdecode/plain_walk.h"

namespace sq {

namespace {

constexpr int need_input = -1;

// The symbol of the next code, or need_input with the walk's place kept when
// the input ends inside it. The header refuses children of 256 and more, so
// every node reached is an entry of the tree.
int walk_symbol(plain_walk& walk, const tree_node* tree, const uint8_t*& in, const uint8_t* in_end) {
    int16_t node = walk.node;
    uint8_t bits = walk.state.held_bits;
    int held = walk.state.held;
    for (;;) {
        if (held == 0) {
            if (in == in_end) {
                walk.node = node;
                walk.state.held = 0;
                return need_input;
            }
            bits = *in++;
            held = 8;
        }
        const tree_node& entry = tree[node];
        node = bits & 1 ? entry.child1 : entry.child0;
        bits = uint8_t(bits >> 1);
        --held;
        if (node < 0) break;
    }
    walk.node = 0;
    walk.state.held_bits = bits;
    walk.state.held = uint8_t(held);
    return leaf_symbol(node);
}

} // namespace

void start_walk(plain_walk& walk) { walk = {{0, 0, 0, 0}, 0, no_waiting_symbol, false}; }

walk_stop walk_bytes(plain_walk& walk, const tree_node* tree, const uint8_t*& in, const uint8_t* in_end,
                     uint8_t*& out, uint8_t* out_end, uint64_t most) {
    walk_state& state = walk.state;
    for (uint64_t given = 0; given < most;) {
        if (state.repeat >= 1) {
            if (out == out_end) return walk_stop::need_room;
            *out++ = state.last;
            --state.repeat;
            ++given;
            continue;
        }
        if (walk.symbol == no_waiting_symbol) {
            int symbol = walk_symbol(walk, tree, in, in_end);
            if (symbol == need_input) return walk_stop::need_input;
            walk.symbol = int16_t(symbol);
        }
        int symbol = walk.symbol;
        if (symbol == end_symbol) {
            walk.symbol = no_waiting_symbol;
            return walk.marker_pending ? walk_stop::end_in_run : walk_stop::end_code;
        }
        if (!walk.marker_pending && symbol == run_marker) {
            walk.symbol = no_waiting_symbol;
            walk.marker_pending = true;
            continue;
        }
        if (out == out_end) return walk_stop::need_room;
        walk.symbol = no_waiting_symbol;
        ++given;
        if (!walk.marker_pending) {
            *out++ = state.last = uint8_t(symbol);
            continue;
        }
        walk.marker_pending = false;
        if (symbol == 0) {
            *out++ = run_marker;
            continue;
        }
        *out++ = state.last;
        state.repeat = symbol - 2;
    }
    return walk_stop::gave_most;
}

} // namespace sq
