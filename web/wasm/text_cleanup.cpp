// The page's clean-up of CP/M text: CP/M ends a text at the byte 0x1A and
// ends its lines with CR LF. Stands in for the library's rules until they
// are part of its face (see text_cleanup.h).
#include "web/wasm/text_cleanup.h"

namespace {

constexpr unsigned char end_of_text = 0x1A;
constexpr unsigned char carriage_return = 0x0D;
constexpr unsigned char line_feed = 0x0A;

// The bits of the state carried from piece to piece.
constexpr unsigned held_carriage_return = 1;
constexpr unsigned text_ended = 2;

bool is_text_byte(unsigned char byte) {
    return byte >= 0x20 || byte == '\t' || byte == line_feed || byte == '\f' || byte == carriage_return;
}

} // namespace

int page_looks_like_text(const unsigned char* bytes, size_t length) {
    size_t at = 0;
    while (at < length && bytes[at] != end_of_text && is_text_byte(bytes[at])) ++at;
    return at > 0 && (at == length || bytes[at] == end_of_text);
}

size_t page_clean_text(unsigned* state, const unsigned char* in, size_t length, int last, unsigned char* out) {
    size_t given = 0;
    for (size_t at = 0; at < length && !(*state & text_ended); ++at) {
        const unsigned char byte = in[at];
        // A carriage return is held until the next byte shows whether it
        // ends a line.
        if ((*state & held_carriage_return) && byte != line_feed) out[given++] = carriage_return;
        *state &= ~held_carriage_return;
        if (byte == end_of_text) {
            *state |= text_ended;
        } else if (byte == carriage_return) {
            *state |= held_carriage_return;
        } else {
            out[given++] = byte;
        }
    }
    if (last && (*state & held_carriage_return)) {
        out[given++] = carriage_return;
        *state &= ~held_carriage_return;
    }
    return given;
}
