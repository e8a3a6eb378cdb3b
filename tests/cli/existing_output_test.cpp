// An OUT_FILE that exists already is replaced only once the decode tree has
// loaded: a run that stops before that, as when the two names are given the
// wrong way round, leaves it byte for byte as it was. After the tree, the
// output holds what was restored, however the run ends.
#include <gtest/gtest.h>

#include <optional>

#include "tests/cli/expect_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

const BYTES NOTES = AS_BYTES("Notes of the day.\r\nRuns: --------------------\r\n");
const BYTES SQUEEZED_NOTES = SQUEEZE(NOTES, "NOTES.TXT");

struct EXISTING_CASE {
    const char* label;
    BYTES input;                  // NOTES.TXT, the input of the run
    std::string console;
    std::optional<BYTES> output;  // NOTES.TQT afterwards; none: as it was
};

TEST(ExistingOutput, IsKeptUntilTheTreeHasLoaded) {
    const std::string cut = FILE_REPORT("Operation", "NOTES.TXT", 1107);
    const BYTES tree_only = SQUEEZED_FILE("T", {{LEAF('a'), LEAF(256)}});
    const EXISTING_CASE cases[] = {
        {"the names swapped: the input is not squeezed", NOTES,
         REPORT("Error - file is not a squeezed file", 1), std::nullopt},
        {"an empty input", {}, cut, std::nullopt},
        {"the input ends in the stored name", BYTES(SQUEEZED_NOTES.begin(), SQUEEZED_NOTES.begin() + 8), cut,
         std::nullopt},
        {"a bad tree size", {0x76, 0xFF, 0, 0, 'B', 0, 0x01, 0x01},
         HEADER_LINE("B") + REPORT("Error - File has invalid decode tree size", 2), std::nullopt},
        {"a bad tree", SQUEEZED_FILE("B", {{256, LEAF(256)}}, {0}),
         HEADER_LINE("B") + REPORT("Error - File has invalid decode tree", 3), std::nullopt},
        {"the input ends inside the tree", BYTES(tree_only.begin(), tree_only.end() - 1), HEADER_LINE("T") + cut,
         std::nullopt},
        {"the input ends right after the tree", tree_only, RESTORED_CONSOLE("T") + cut, BYTES{}},
        {"the input ends in the coded data", BYTES(SQUEEZED_NOTES.begin(), SQUEEZED_NOTES.end() - 2),
         RESTORED_CONSOLE("NOTES.TXT") + cut,
         REFERENCE_RESTORE(BYTES(SQUEEZED_NOTES.begin(), SQUEEZED_NOTES.end() - 2)).output},
        {"a good input", SQUEEZED_NOTES, RESTORED_CONSOLE("NOTES.TXT"), JOINED(NOTES, {26})},
    };
    for (const EXISTING_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        directory.PUT("NOTES.TXT", c.input);
        directory.PUT("NOTES.TQT", SQUEEZED_NOTES);
        RUN_RESULT result = RUN_PROGRAM(directory, {"NOTES.TXT", "NOTES.TQT"});
        EXPECT_RUN(result, c.console, c.console.find("? Error: ") == std::string::npos ? 0 : 1);
        EXPECT_EQ(directory.GET("NOTES.TQT"), c.output.value_or(SQUEEZED_NOTES));
        EXPECT_EQ(directory.GET("NOTES.TXT"), c.input);
        EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"NOTES.TQT", "NOTES.TXT"}));
    }
}

} // namespace
