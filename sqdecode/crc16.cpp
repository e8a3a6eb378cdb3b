// CRC-16/XMODEM, a byte at a time through a table that the compiler builds:
// the CRC of one byte, shifted in from the top, for each of the 256 values
// of the CRC's high byte xor the byte.
#include <algorithm>
#include <cstdint>

#include "sqdecode/sqdecode.h"

namespace {

constexpr uint16_t polynomial = 0x1021;

struct crc_table {
    uint16_t of[256];
};

constexpr crc_table make_table() {
    crc_table table{};
    for (unsigned value = 0; value < 256; ++value) {
        uint16_t crc = uint16_t(value << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? crc << 1 ^ polynomial : crc << 1);
        table.of[value] = crc;
    }
    return table;
}

constexpr crc_table table = make_table();

uint16_t crc_of_byte(uint16_t crc, uint8_t byte) { return uint16_t(crc << 8 ^ table.of[(crc >> 8 ^ byte) & 0xFF]); }

// The directory's own CRC word lies at bytes 16 and 17 of entry 0.
constexpr size_t own_crc_from = 16, own_crc_to = 18;

} // namespace

unsigned sq_crc16(unsigned crc, const unsigned char* bytes, size_t length) {
    uint16_t value = uint16_t(crc);
    for (size_t i = 0; i < length; ++i) value = crc_of_byte(value, bytes[i]);
    return value;
}

unsigned sq_lbr_directory_crc(unsigned crc, const unsigned char* bytes, size_t length, size_t at) {
    for (size_t i = 0; i < length;) {
        size_t place = at + i;
        if (place >= own_crc_from && place < own_crc_to) {
            crc = crc_of_byte(uint16_t(crc), 0);
            ++i;
            continue;
        }
        size_t left = length - i;
        size_t run = place < own_crc_from ? std::min(left, own_crc_from - place) : left;
        crc = sq_crc16(crc, bytes + i, run);
        i += run;
    }
    return crc;
}

sq_crc_verdict sq_crc_check(unsigned recorded, unsigned computed) {
    if (recorded == 0) return SQ_CRC_NOT_RECORDED;
    return uint16_t(recorded) == uint16_t(computed) ? SQ_CRC_OK : SQ_CRC_MISMATCH;
}
