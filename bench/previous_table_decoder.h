// The table decoder before the walks over large spans, for sqbench_decoder:
// the same calls and the same contract as restore/table_decoder.h.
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
