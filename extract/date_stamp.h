// The date stamp that many squeezed files carry after the end code, at the
// next byte boundary: 8 bytes, four little-endian words: 0xFF77, a DOS date
// (bits 15-9 years since 1980, 8-5 month, 4-0 day), a DOS time (bits 15-11
// hours, 10-5 minutes, 4-0 seconds / 2), and a check word, the low 16 bits of
// the sum of the first three. It counts only when the check word matches and
// the date and time are ones a clock shows.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t DATE_STAMP_SIZE = 8;

struct DATE_STAMP {
    bool present = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The stamp in the first `length` bytes after the end code.
DATE_STAMP READ_DATE_STAMP(const uint8_t* bytes, size_t length);
