// CRC-16/XMODEM through tables that the compiler builds. The first holds
// the CRC of one byte, shifted in from the top, for each of the 256 values
// of the CRC's high byte xor the byte; table k the same byte followed by k
// bytes 0. A CRC is linear in its bytes, so eight bytes at a time are the
// xor of eight look-ups: the last byte through table 0, the first through
// table 7, the CRC so far xored into the first two bytes, where a register
// of 16 bits takes it. Long runs are folded where the processor can
// (sqdecode/crc16_fold.*), the rest goes through the tables.
#include <algorithm>
#include <cstdint>

#include "sqdecode/crc16_fold.h"
#include "sqdecode/sqdecode.h"

namespace {

constexpr uint16_t polynomial = 0x1021;

constexpr size_t at_once = 8;

struct crc_tables {
    uint16_t of[at_once][256];
};

constexpr crc_tables make_tables() {
    crc_tables tables{};
    for (unsigned value = 0; value < 256; ++value) {
        uint16_t crc = uint16_t(value << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? crc << 1 ^ polynomial : crc << 1);
        tables.of[0][value] = crc;
    }
    for (size_t k = 1; k < at_once; ++k)
        for (unsigned value = 0; value < 256; ++value) {
            uint16_t before = tables.of[k - 1][value];
            tables.of[k][value] = uint16_t(before << 8 ^ tables.of[0][before >> 8]);
        }
    return tables;
}

constexpr crc_tables tables = make_tables();

uint16_t crc_of_byte(uint16_t crc, uint8_t byte) {
    return uint16_t(crc << 8 ^ tables.of[0][(crc >> 8 ^ byte) & 0xFF]);
}

uint16_t crc_of_eight(uint16_t crc, const unsigned char* bytes) {
    const auto& of = tables.of;
    return uint16_t(of[7][bytes[0] ^ crc >> 8] ^ of[6][bytes[1] ^ (crc & 0xFF)] ^ of[5][bytes[2]] ^
                    of[4][bytes[3]] ^ of[3][bytes[4]] ^ of[2][bytes[5]] ^ of[1][bytes[6]] ^ of[0][bytes[7]]);
}

// The directory's own CRC word lies at bytes 16 and 17 of entry 0.
constexpr size_t own_crc_from = 16, own_crc_to = 18;

} // namespace

namespace {

uint16_t crc_by_tables(uint16_t crc, const unsigned char* bytes, size_t length) {
    size_t i = 0;
    for (; i + at_once <= length; i += at_once) crc = crc_of_eight(crc, bytes + i);
    for (; i < length; ++i) crc = crc_of_byte(crc, bytes[i]);
    return crc;
}

} // namespace

unsigned sq_crc16(unsigned crc, const unsigned char* bytes, size_t length) {
    uint16_t value = uint16_t(crc);
    if (length < sq::fold_from_bytes || !sq::can_fold()) return crc_by_tables(value, bytes, length);
    size_t folded = length - length % 64;
    value = sq::fold_crc(value, bytes, folded, crc_by_tables);
    return crc_by_tables(value, bytes + folded, length - folded);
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
