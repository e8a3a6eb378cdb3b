// Words of the coded data, of the restored bytes in memory and of the
// headers, the low byte first whatever the machine's own byte order.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace sq {

// Eight bytes, the low byte of the word first.
inline uint64_t load_word(const uint8_t* bytes) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, sizeof word);
    } else {
        for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    }
    return word;
}

// Two bytes, the low byte first: the words of the headers and directories.
inline uint16_t load_short(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

// Four bytes, the low byte of `word` first.
inline void store_word(uint8_t* bytes, uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &word, sizeof word);
    } else {
        for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(word >> (8 * i));
    }
}

} // namespace sq
