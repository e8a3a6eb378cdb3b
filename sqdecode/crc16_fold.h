// CRC-16/XMODEM by folding with carry-less multiplication (PCLMULQDQ), where
// the processor has it: the library's CRC for long runs of bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sq {

// Bytes of a run below which folding is not worth its start.
constexpr size_t fold_from_bytes = 128;

// Whether this processor can fold (x86-64 with PCLMULQDQ and SSSE3).
bool can_fold();

// The CRC of the first `length` bytes (a multiple of 64, at least 64)
// going on from `crc`, folded; `finish` is the CRC of bytes a byte at a
// time, which gives the last step.
uint16_t fold_crc(uint16_t crc, const unsigned char* bytes, size_t length,
                  uint16_t (*finish)(uint16_t crc, const unsigned char* bytes, size_t length));

} // namespace sq
