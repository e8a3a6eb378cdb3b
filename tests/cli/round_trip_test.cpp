// Round trips: what the squeezer squeezes, the program restores as the
// original followed by the byte 26, and it touches no other file.
#include <gtest/gtest.h>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

struct ROUND_TRIP {
    const char* label;
    // The original bytes without the end byte; the test appends 26 itself when it compares.
    BYTES data;
};

BYTES EVERY_BYTE_VALUE() {
    BYTES values;
    // 37 is odd, so each round yields all 256 values once. Neighbours always differ, also where
    // rounds meet (219, then 1), so the 768 bytes hold no runs.
    for (int round = 0; round < 3; ++round)
        for (int v = 0; v < 256; ++v) values.push_back(uint8_t((v * 37 + round) & 0xFF));
    return values;
}

TEST(RoundTrip, RestoresTheOriginalFollowedByTheEndByte) {
    // Sizes in the labels count the end byte: 510 bytes of data restore to 511.
    const ROUND_TRIP cases[] = {
        {"empty", {}},
        {"one byte", {'x'}},
        {"511 restored bytes", RANDOM_BYTES(510, 1, 40)},
        {"512 restored bytes", RANDOM_BYTES(511, 2, 40)},
        {"513 restored bytes", RANDOM_BYTES(512, 3, 40)},
        {"1023 restored bytes", RANDOM_BYTES(1022, 4)},
        {"1024 restored bytes", RANDOM_BYTES(1023, 5)},
        {"1025 restored bytes", RANDOM_BYTES(1024, 6)},
        {"long runs", JOINED(JOINED(REPEATED('a', 70000), REPEATED(0, 1000)), REPEATED('b', 2))},
        {"full of 0x90", REPEATED(0x90, 3000)},
        {"0x90 between runs", JOINED(JOINED(REPEATED('z', 9), {0x90, 0x90}), REPEATED('z', 9))},
        {"all 256 byte values", EVERY_BYTE_VALUE()},
        {"line ends and 0x1A", {'\r', '\n', 0x1A, 0x1A, 0x1A, 0x1A, '\n'}},
        {"random binary", RANDOM_BYTES(70001, 7)},
        {"skewed text", RANDOM_BYTES(20000, 8, 5)},
    };
    for (const ROUND_TRIP& c : cases) {
        SCOPED_TRACE(c.label);
        // A new directory for each case keeps files of earlier cases out of the name check below.
        SCRATCH_DIRECTORY directory;
        BYTES squeezed = SQUEEZE(c.data, "ORIGINAL.TXT");
        directory.PUT("A.SQ", squeezed);
        RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "A.TXT"});
        EXPECT_RUN(result, RESTORED_CONSOLE("ORIGINAL.TXT"), 0);
        // For the empty case this expects a file of exactly one byte, 26.
        EXPECT_EQ(directory.GET("A.TXT"), JOINED(c.data, {26}));
        EXPECT_EQ(directory.GET("A.SQ"), squeezed);
        // An extra file, such as one created under the stored name ORIGINAL.TXT, fails here.
        EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A.SQ", "A.TXT"}));
    }
}

TEST(RoundTrip, ReplacesAnExistingOutputCompletely) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(AS_BYTES("short"), "S"));
    // Much longer than the six bytes that replace it, so an output overwritten without truncation
    // would keep an old tail and fail the comparison.
    directory.PUT("A.TXT", RANDOM_BYTES(5000, 9));
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}), RESTORED_CONSOLE("S"), 0);
    EXPECT_EQ(directory.GET("A.TXT"), AS_BYTES("short\x1A"));
}

} // namespace
