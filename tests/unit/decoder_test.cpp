// The run's decoder on coded data read through IN_FILE, a byte at a time: the
// bits of each byte from bit 0 up, a coded byte read only when the decoder
// needs it, the run expander, and the DOS program's end of the data.
#include <gtest/gtest.h>

#include <string>

#include "restore/decoder.h"
#include "restore/header.h"
#include "services/byte_files.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

class Decoder : public ::testing::Test {
protected:
    SCRATCH_DIRECTORY directory;

    // Opens the file as IN_FILE and reads its header, as a run does.
    void LOAD(const BYTES& squeezed) {
        directory.PUT("IN.SQ", squeezed);
        START_RUN_ON(directory.path);
    }
    BYTES RESTORED(size_t count) {
        BYTES restored;
        for (size_t i = 0; i < count; ++i) restored.push_back(NEXT_OUTPUT_BYTE());
        return restored;
    }
    // The status and report of a call that must stop the run.
    std::string STOP_OF(const std::function<void()>& call) {
        std::string report;
        try {
            report = CAPTURE_STANDARD_OUTPUT(call);
        } catch (RUN_ENDED ended) {
            EXPECT_EQ(ended.status, 1);
            return "stopped";
        }
        return "did not stop: " + report;
    }
    void TearDown() override { CLOSE_ALL_FILES(); }
};

TEST_F(Decoder, TakesTheBitsOfAByteFromBitZeroUp) {
    LOAD(SQUEEZED_FILE("AB", {{LEAF('A'), LEAF('B')}}, {0x05}));
    EXPECT_EQ(RESTORED(8), AS_BYTES("BABAAAAA"));
    EXPECT_FALSE(END_SEEN);
    EXPECT_EQ(STOP_OF([] { NEXT_OUTPUT_BYTE(); }), "stopped"); // the read past the end
}

TEST_F(Decoder, ReadsACodedByteOnlyWhenABitIsNeeded) {
    // A = 0, B = 10, C = 110, D = 111 (first bit first). Six codes A use bits
    // 0 to 5; C starts at bit 6 and takes its last bit from the next byte.
    const std::vector<NODE> tree = {{LEAF('A'), 1}, {LEAF('B'), 2}, {LEAF('C'), LEAF('D')}};
    LOAD(SQUEEZED_FILE("", tree, {0xC0, 0x00}));
    EXPECT_EQ(RESTORED(6), AS_BYTES("AAAAAA"));
    EXPECT_FALSE(IN_FILE.at_end); // all from the first byte: nothing read ahead
    EXPECT_EQ(RESTORED(1), AS_BYTES("C"));
    EXPECT_TRUE(IN_FILE.at_end);
    LOAD(SQUEEZED_FILE("", tree, {0xC0}));
    EXPECT_EQ(RESTORED(6), AS_BYTES("AAAAAA"));
    EXPECT_EQ(STOP_OF([] { NEXT_OUTPUT_BYTE(); }), "stopped");
}

// The input at hand ends before the last byte of the host's 64 KiB chunk,
// which READ_BYTE takes, and with it the next chunk: a code that ends in that
// byte takes it and no more.
TEST_F(Decoder, ACodePastTheInputAtHandReadsOnlyTheBytesItNeeds) {
    // Symbol k is k one bits and a zero: 'a' + k; 21 ones are the end code.
    std::vector<NODE> chain;
    for (int k = 0; k < 20; ++k) chain.push_back({LEAF('a' + k), int16_t(k + 1)});
    chain.push_back({LEAF('u'), LEAF(256)});
    constexpr size_t CHUNK_END = 65535; // the offset of the chunk's last byte
    BYTES file = SQUEEZED_FILE("", chain);
    const size_t zeros = CHUNK_END - 1 - file.size();
    // Four zeros, then eight ones and a zero ('i') over the chunk's last byte,
    // three zeros, four times '10' ('b'), the end.
    file = JOINED(file, JOINED(REPEATED(0, zeros), {0xF0, 0x0F, 0x55, 0xFF, 0xFF, 0x1F}));
    LOAD(file);
    std::vector<uint8_t> room(8 * zeros + 100);
    EXPECT_EQ(BYTES(room.begin(), room.begin() + long(RESTORE_FROM_HAND(room.data(), room.size()))),
              REPEATED('a', 8 * zeros + 4));
    EXPECT_EQ(IN_FILE.window, 0x0F); // the chunk's last byte, not taken
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 'i');
    EXPECT_EQ(IN_FILE.window, 0x55); // the next chunk's first byte, not taken
    EXPECT_EQ(RESTORED(8), AS_BYTES("aaabbbb\x1A"));
    EXPECT_TRUE(END_SEEN);
}

TEST_F(Decoder, AnEmptyTreeEndsTheDataAtTheFirstBit) {
    LOAD(SQUEEZED_FILE("", 0, {}, {0xFF}));
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 26);
    EXPECT_TRUE(END_SEEN);
}

TEST_F(Decoder, LeavesBelowTheEndSymbolGiveTheirLowEightBits) {
    LOAD(SQUEEZED_FILE("", {{LEAF(0x141), LEAF(0x1FF)}}, {0x02}));
    EXPECT_EQ(RESTORED(3), (BYTES{'A', 0xFF, 'A'})); // 0x141 and 0x1FF
    EXPECT_FALSE(END_SEEN);
}

TEST_F(Decoder, AnEntryTheHeaderDidNotFillLeadsBackToTheRoot) {
    // Entry 5 keeps both children 0: bits 0, 0 go to 5 and back to the root,
    // then bit 1 gives A.
    LOAD(SQUEEZED_FILE("", {{5, LEAF('A')}}, {0x04}));
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 'A');
}

struct RUN_CASE {
    BYTES decoded; // the decoded bytes before the end symbol
    BYTES restored;
};

// The run expander, and the byte that stands for the end: 26 for the end
// code, one copy of the run byte for the end code as a run count.
TEST_F(Decoder, ExpandsRunsUpToTheByteOfTheEnd) {
    const RUN_CASE cases[] = {
        {{0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41, 26}},
        {{0x41, 0x90, 0x00}, {0x41, 0x90, 26}},
        {{0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41, 26}},
        {{0x41, 0x90, 0x01, 0x42}, {0x41, 0x41, 0x42, 26}},
        {{0x41, 0x90, 0x02}, {0x41, 0x41, 26}},
        {{0x90, 0x03}, {0x00, 0x00, 26}},
        {{26, 0x90, 0x03}, {26, 26, 26, 26}},
        {{0x41, 0x90, 0x90}, JOINED(REPEATED(0x41, 144), {26})},
        {{0x41, 0x90}, {0x41, 0x41}},
        {{0x41, 0x90, 0x04, 0x90}, {0x41, 0x41, 0x41, 0x41, 0x41}},
        {{0x41, 0x90, 0x00, 0x90}, {0x41, 0x90, 0x41}},
        {{0x90}, {0x00}},
    };
    for (const RUN_CASE& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.decoded));
        LOAD(SQUEEZE_FOLDED(c.decoded, ""));
        EXPECT_EQ(RESTORED(c.restored.size() - 1), BYTES(c.restored.begin(), c.restored.end() - 1));
        EXPECT_FALSE(END_SEEN);
        EXPECT_EQ(NEXT_OUTPUT_BYTE(), c.restored.back());
        EXPECT_TRUE(END_SEEN);
        CLOSE_ALL_FILES();
    }
}

} // namespace
