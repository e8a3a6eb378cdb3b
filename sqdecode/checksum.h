// The checksum of restored bytes: the low 16 bits of their sum.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sq {

// Adds the bytes to `sum`, sixteen at a time where the processor can.
uint16_t add_to_checksum(uint16_t sum, const uint8_t* bytes, size_t count);

} // namespace sq
