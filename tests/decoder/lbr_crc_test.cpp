// CRC-16/XMODEM through the face: its check value, pieces of any cut, long
// runs, the builder's bitwise CRC, and the directory's CRC taken without its
// own word.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <cstring>

#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"

namespace {

unsigned crc_of(const char* text) {
    return sq_crc16(0, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

TEST(Crc16, KnownValues) {
    EXPECT_EQ(crc_of("123456789"), 0x31C3u);
    EXPECT_EQ(crc_of("A"), 0x58E5u);
    EXPECT_EQ(crc_of(""), 0u);
    EXPECT_EQ(sq_crc16(0x1234, nullptr, 0), 0x1234u);
    BYTES zeros(128, 0);
    EXPECT_EQ(sq_crc16(0, zeros.data(), zeros.size()), 0u); // initial 0, no final xor
}

// Every cut of the bytes into two pieces gives the CRC of one call, which is
// the builder's, a bit at a time.
TEST(Crc16, PiecesOfEveryCutAgreeWithTheBitwiseCrc) {
    for (size_t size : {1, 2, 127, 128, 129, 1000}) {
        BYTES bytes = RANDOM_BYTES(size, uint32_t(size));
        unsigned whole = sq_crc16(0, bytes.data(), bytes.size());
        ASSERT_EQ(whole, LBR_CRC(bytes.data(), bytes.size())) << size;
        for (size_t cut = 0; cut <= size; ++cut)
            ASSERT_EQ(sq_crc16(sq_crc16(0, bytes.data(), cut), bytes.data() + cut, size - cut), whole) << cut;
    }
}

// Long runs, which the library folds 64 bytes at a time where the processor
// multiplies without carries: every length around the fold's steps from a
// CRC so far of every kind, and cuts all along a run of 100 KB.
TEST(Crc16, LongRunsAgreeWithTheBitwiseCrc) {
    const BYTES bytes = RANDOM_BYTES(100000, 77);
    for (size_t length = 100; length <= 400; ++length) {
        unsigned expected = LBR_CRC(bytes.data(), length);
        for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(17)})
            ASSERT_EQ(sq_crc16(sq_crc16(0, bytes.data(), cut), bytes.data() + cut, length - cut), expected)
                << length << " cut at " << cut;
    }
    unsigned whole = LBR_CRC(bytes.data(), bytes.size());
    EXPECT_EQ(sq_crc16(0, bytes.data(), bytes.size()), whole);
    for (size_t cut = 0; cut <= bytes.size(); cut += 997)
        ASSERT_EQ(sq_crc16(sq_crc16(0, bytes.data(), cut), bytes.data() + cut, bytes.size() - cut), whole) << cut;
}

// The directory's CRC over pieces cut anywhere, also inside its own word,
// is the CRC of the directory with that word as 0x0000; the builder records
// it so.
TEST(Crc16, DirectoryCrcCountsItsOwnWordAsZero) {
    LBR_LAYOUT layout{{{"A", {'a'}}, {"B", {'b'}}, {"C", {'c'}}, {"D", {'d'}}}};
    BYTES file = BUILD_LBR(layout);
    sq_lbr_directory directory;
    ASSERT_EQ(sq_lbr_recognise(file.data(), file.size(), file.size(), &directory), SQ_LBR_LIBRARY);
    ASSERT_EQ(directory.bytes, 256u);
    BYTES zeroed(file.begin(), file.begin() + 256);
    zeroed[16] = zeroed[17] = 0;
    unsigned expected = LBR_CRC(zeroed.data(), zeroed.size());
    EXPECT_EQ(directory.crc, expected);
    for (size_t cut = 0; cut <= 256; ++cut) {
        unsigned crc = sq_lbr_directory_crc(0, file.data(), cut, 0);
        ASSERT_EQ(sq_lbr_directory_crc(crc, file.data() + cut, 256 - cut, cut), expected) << cut;
    }
    // A byte at a time, each at its place.
    unsigned crc = 0;
    for (size_t at = 0; at < 256; ++at) crc = sq_lbr_directory_crc(crc, file.data() + at, 1, at);
    EXPECT_EQ(crc, expected);
}

TEST(Crc16, Verdicts) {
    EXPECT_EQ(sq_crc_check(0, 0), SQ_CRC_NOT_RECORDED);
    EXPECT_EQ(sq_crc_check(0, 0x31C3), SQ_CRC_NOT_RECORDED);
    EXPECT_EQ(sq_crc_check(0x31C3, 0x31C3), SQ_CRC_OK);
    EXPECT_EQ(sq_crc_check(0x31C3, 0x31C2), SQ_CRC_MISMATCH);
    EXPECT_EQ(sq_crc_check(0x31C3, 0), SQ_CRC_MISMATCH);
}

} // namespace
