// The shipped example: examples/GUIDE.SQ is what the squeezer makes of
// examples/GUIDE.TXT, and it restores to that text and the byte 26.
#include <gtest/gtest.h>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

BYTES SHIPPED(const std::string& name) { return READ_FILE(std::string(SQRESTORE_SOURCE_DIR) + "/examples/" + name); }

TEST(Example, TheShippedFileRestoresToItsText) {
    BYTES text = SHIPPED("GUIDE.TXT"), squeezed = SHIPPED("GUIDE.SQ");
    EXPECT_EQ(squeezed, SQUEEZE(text, "GUIDE.TXT"));
    SCRATCH_DIRECTORY directory;
    directory.PUT("GUIDE.SQ", squeezed);
    EXPECT_RUN(RUN_PROGRAM(directory, {"GUIDE.SQ", "GUIDE.OUT"}), RESTORED_CONSOLE("GUIDE.TXT"), 0);
    EXPECT_EQ(directory.GET("GUIDE.OUT"), JOINED(text, {26}));
}

} // namespace
