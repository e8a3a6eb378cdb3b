// Text: whether restored bytes look like it, and their clean-up, in pieces
// and in place. The clean-up keeps one byte in hand, the last one read and
// not yet given: it is given when the next byte shows that it is not the CR
// of a CR LF, so no byte is written at a place not yet read; a CR in hand at
// the end of a piece is held for the next.
#include <cstring>

#include "sqdecode/sqdecode.h"

namespace {

constexpr uint8_t carriage_return = '\r', line_feed = '\n';
constexpr int nothing = -1;

bool other_control(uint8_t byte) {
    bool allowed = byte == '\t' || byte == line_feed || byte == '\f' || byte == carriage_return;
    return (byte < 0x20 || byte == 0x7F) && !allowed;
}

bool only_text_ends(const unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] != SQ_TEXT_END) return false;
    return true;
}

} // namespace

int sq_looks_like_text(const unsigned char* bytes, size_t length) {
    size_t sample = length < SQ_TEXT_SAMPLE ? length : SQ_TEXT_SAMPLE;
    const void* end = sample > 0 ? std::memchr(bytes, SQ_TEXT_END, sample) : nullptr;
    size_t judged = end ? size_t(static_cast<const unsigned char*>(end) - bytes) : sample;
    if (judged == 0) return only_text_ends(bytes, sample);
    size_t controls = 0;
    for (size_t i = 0; i < judged; ++i) {
        if (bytes[i] == 0x00) return 0;
        if (other_control(bytes[i])) ++controls;
    }
    return controls * 16 <= judged;
}

void sq_text_start(sq_text_cleaner* cleaner) { *cleaner = {0, 0}; }

size_t sq_clean_text(sq_text_cleaner* cleaner, const unsigned char* in, size_t length, unsigned char* out) {
    if (cleaner->ended) return 0;
    const void* end = length > 0 ? std::memchr(in, SQ_TEXT_END, length) : nullptr;
    size_t text = end ? size_t(static_cast<const unsigned char*>(end) - in) : length;
    int in_hand = cleaner->return_held ? carriage_return : nothing;
    size_t given = 0;
    for (size_t at = 0; at < text; ++at) {
        uint8_t byte = in[at];
        if (in_hand == carriage_return && byte == line_feed) {
            in_hand = line_feed;
            continue;
        }
        if (in_hand != nothing) out[given++] = uint8_t(in_hand);
        in_hand = byte;
    }
    cleaner->ended = end != nullptr;
    cleaner->return_held = !cleaner->ended && in_hand == carriage_return;
    if (in_hand != nothing && !cleaner->return_held) out[given++] = uint8_t(in_hand);
    return given;
}

size_t sq_text_finish(sq_text_cleaner* cleaner, unsigned char* out) {
    if (!cleaner->return_held) return 0;
    cleaner->return_held = 0;
    out[0] = carriage_return;
    return 1;
}
