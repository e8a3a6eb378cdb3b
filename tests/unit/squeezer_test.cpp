// The project's squeezer, checked against the reference decoder: whatever it
// squeezes restores as the original followed by the byte 26.
#include <gtest/gtest.h>

#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

TEST(Squeezer, FoldsRunsOfThreeOrMoreAndEscapesTheMarker) {
    EXPECT_EQ(FOLD_RUNS({1, 1}), (BYTES{1, 1}));
    // The count includes the byte already written: 3 stands for three ones in total, not three
    // more.
    EXPECT_EQ(FOLD_RUNS({1, 1, 1}), (BYTES{1, 0x90, 3}));
    EXPECT_EQ(FOLD_RUNS({0x90, 0x90}), (BYTES{0x90, 0, 0x90, 0}));
    // A count is one byte, so a run is split at 255: 300 sevens become 255 and 45, and the second
    // part repeats the 7 before its marker.
    EXPECT_EQ(FOLD_RUNS(REPEATED(7, 300)), (BYTES{7, 0x90, 255, 7, 0x90, 45}));
    EXPECT_EQ(FOLD_RUNS({5, 0x90, 5, 5, 5}), (BYTES{5, 0x90, 0, 5, 0x90, 3}));
}

TEST(Squeezer, RoundTripsThroughTheReferenceDecoder) {
    std::vector<BYTES> inputs = {{}, {0}, {0x90}, REPEATED(0x90, 600), REPEATED('x', 100000)};
    // The seed comes from the size and the number of distinct values, so a failing input is the
    // same on the next run.
    for (size_t size : {1, 2, 255, 256, 511, 512, 513, 4099})
        for (unsigned distinct : {1u, 2u, 3u, 17u, 256u}) inputs.push_back(RANDOM_BYTES(size, unsigned(size) + distinct, distinct));
    BYTES every_value;
    for (int v = 0; v < 256; ++v) every_value.push_back(uint8_t(v));
    inputs.push_back(every_value);
    for (const BYTES& input : inputs) {
        REFERENCE_RESULT result = REFERENCE_RESTORE(SQUEEZE(input, "X"));
        EXPECT_EQ(result.stop, REFERENCE_STOP::NORMAL) << input.size();
        EXPECT_EQ(result.output, JOINED(input, {26})) << input.size();
    }
}

TEST(Squeezer, UsesAFullTreeForAllSymbols) {
    BYTES every_value;
    // Two of each value stay below the run length of three, so folding drops no value from the
    // tree.
    for (int v = 0; v < 256; ++v) every_value.insert(every_value.end(), {uint8_t(v), uint8_t(v)});
    BYTES squeezed = SQUEEZE(every_value, "");
    // With an empty name, the node count follows two words and the name's zero byte, at offset 5,
    // low byte first.
    EXPECT_EQ(squeezed[5] | squeezed[6] << 8, 256); // 257 symbols: 256 inner nodes
    EXPECT_EQ(SQUEEZE({}, "")[5], 0);              // the end symbol alone: no node
}

} // namespace
