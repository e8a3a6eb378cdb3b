// The table decoder before the walks over large spans, for sqbench_decoder:
// it puts into `out` the bytes that the next calls of NEXT_OUTPUT_BYTE
// (bench/previous_decoder.h) would deliver, at most `room`, from the `length`
// coded bytes at `input`, up to the byte that comes with END_SEEN, and
// stops before a byte whose codes would need more.
#pragma once
#include <cstddef>
#include <cstdint>

namespace PREVIOUS {

struct TABLE_PROGRESS {
    size_t taken;
    size_t given;
};

void BUILD_DECODE_TABLE();
TABLE_PROGRESS RESTORE_BY_TABLE(const uint8_t* input, size_t length, uint8_t* out, size_t room);

} // namespace PREVIOUS
