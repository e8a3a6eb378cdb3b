// The bit walk and the run expander, on coded data read through IN_FILE.
#include <gtest/gtest.h>

#include <string>

#include "restore/decoder.h"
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
    std::string SYMBOLS(int count) {
        std::string decoded;
        for (int i = 0; i < count; ++i) decoded += char(DECODE_SYMBOL());
        return decoded;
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
    EXPECT_EQ(SYMBOLS(8), "BABAAAAA");
    EXPECT_FALSE(END_SEEN);
    EXPECT_EQ(STOP_OF([] { DECODE_SYMBOL(); }), "stopped"); // the read past the end
}

TEST_F(Decoder, ReadsANewByteOnlyWhenABitIsNeeded) {
    // A = 0, B = 10, C = 110, D = 111 (first bit first). Six codes A use bits
    // 0 to 5; C starts at bit 6 and takes its last bit from the next byte.
    const std::vector<NODE> tree = {{LEAF('A'), 1}, {LEAF('B'), 2}, {LEAF('C'), LEAF('D')}};
    LOAD(SQUEEZED_FILE("", tree, {0xC0, 0x00}));
    EXPECT_EQ(SYMBOLS(7), "AAAAAAC");
    LOAD(SQUEEZED_FILE("", tree, {0xC0}));
    EXPECT_EQ(SYMBOLS(6), "AAAAAA"); // all from the one byte: nothing read ahead
    EXPECT_EQ(STOP_OF([] { DECODE_SYMBOL(); }), "stopped");
}

TEST_F(Decoder, AnEmptyTreeDecodesTheEndFromAnyBit) {
    LOAD(SQUEEZED_FILE("", 0, {}, {0xFF}));
    EXPECT_EQ(DECODE_SYMBOL(), 26);
    EXPECT_TRUE(END_SEEN);
    EXPECT_EQ(DECODE_SYMBOL(), 26); // the walk goes on with the next bit of the same byte
}

TEST_F(Decoder, LeavesBelowTheEndSymbolGiveTheirLowEightBits) {
    LOAD(SQUEEZED_FILE("", {{int16_t(-401), LEAF(0x1FF)}}, {0x02}));
    EXPECT_EQ(DECODE_SYMBOL(), 0x90); // 400 = 0x190
    EXPECT_EQ(DECODE_SYMBOL(), 0xFF); // 511 = 0x1FF
    EXPECT_FALSE(END_SEEN);
}

TEST_F(Decoder, AnEntryTheHeaderDidNotFillLeadsBackToTheRoot) {
    // Entry 5 keeps both children 0: bits 0, 0 go to 5 and back to the root,
    // then bit 1 gives A.
    LOAD(SQUEEZED_FILE("", {{5, LEAF('A')}}, {0x04}));
    EXPECT_EQ(DECODE_SYMBOL(), 'A');
}

struct RUN_CASE {
    BYTES decoded; // the decoded bytes before the end symbol
    BYTES restored;
};

TEST_F(Decoder, ExpandsRunsBehindTheMarker) {
    const RUN_CASE cases[] = {
        {{0x41, 0x90, 0x05}, {0x41, 0x41, 0x41, 0x41, 0x41, 26}},
        {{0x41, 0x90, 0x00}, {0x41, 0x90, 26}},
        {{0x41, 0x90, 0x00, 0x90, 0x03}, {0x41, 0x90, 0x41, 0x41, 26}},
        {{0x41, 0x90, 0x01}, {0x41, 0x41, 26}},
        {{0x41, 0x90, 0x02}, {0x41, 0x41, 26}},
        {{0x90, 0x03}, {0x00, 0x00, 26}},
        {{26, 0x90, 0x03}, {26, 26, 26, 26}},
        {{0x41, 0x90, 0x90}, JOINED(REPEATED(0x41, 144), {26})},
    };
    for (const RUN_CASE& c : cases) {
        LOAD(SQUEEZE_FOLDED(c.decoded, ""));
        BYTES restored;
        for (size_t i = 0; i < c.restored.size(); ++i) restored.push_back(NEXT_OUTPUT_BYTE());
        EXPECT_EQ(restored, c.restored);
        EXPECT_TRUE(END_SEEN);
        CLOSE_ALL_FILES();
    }
}

TEST_F(Decoder, TheEndSymbolAsACountOwesTwentyFourMoreCopies) {
    LOAD(SQUEEZE_FOLDED({0x41, 0x90}, ""));
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 0x41);
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 0x41);
    EXPECT_TRUE(END_SEEN);
    EXPECT_EQ(REPEAT_COUNT, 24);
    for (int copy = 0; copy < 24; ++copy) EXPECT_EQ(NEXT_OUTPUT_BYTE(), 0x41); // taken without reading
    EXPECT_EQ(REPEAT_COUNT, 0);
}

TEST_F(Decoder, ACountOfOneLeavesTheRepeatCountBelowZero) {
    LOAD(SQUEEZE_FOLDED({0x41, 0x90, 0x01, 0x42}, ""));
    NEXT_OUTPUT_BYTE();
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 0x41);
    EXPECT_EQ(REPEAT_COUNT, -1);
    EXPECT_EQ(NEXT_OUTPUT_BYTE(), 0x42);
}

} // namespace
