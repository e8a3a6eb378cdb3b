// A plain reference decoder of the squeezed format, written apart from the
// program: the whole file in memory, a bit index into it, the runs expanded at
// once. It says what a restore must give: the bytes written and how it stops.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using BYTES = std::vector<uint8_t>;

enum class REFERENCE_STOP {
    NORMAL,        // the end symbol was decoded
    NOT_SQUEEZED,  // code 1
    BAD_TREE_SIZE, // code 2
    BAD_TREE,      // code 3, a child of 256 or more
    READ_PAST_END, // code 1107
    INPUT_LIMIT,   // code 1009 on the input
    OUTPUT_LIMIT,  // code 1009 on the output
};

struct REFERENCE_RESULT {
    BYTES output;
    REFERENCE_STOP stop = REFERENCE_STOP::NORMAL;
    bool name_shown = false;
    std::string shown_name; // the 14 characters of the "File: " line, a control byte as '?'
    bool tree_loaded = false; // the header was accepted, so the start line is shown
    bool end_as_count = false; // the end symbol came as the count of a run marker
};

constexpr uint32_t BYTES_LIMIT = 65535u * 512u; // 33,553,920 bytes

REFERENCE_RESULT REFERENCE_RESTORE(const BYTES& file);
