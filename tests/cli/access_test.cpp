// Files that the program may not read or create, and names of things that are
// no plain file. The runs are made as an unprivileged user, so that permission
// bits stop them also when the tests run as root. None of them waits, none
// changes a file it was not told to create, and an input that cannot be
// opened creates no output.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

const BYTES TEXT = AS_BYTES("access\r\n");
const BYTES SQUEEZED = SQUEEZE(TEXT, "ACCESS");
const BYTES KEPT = AS_BYTES("a file that must stay as it is");

void SET_MODE(const SCRATCH_DIRECTORY& directory, const std::string& name, mode_t mode) {
    ASSERT_EQ(chmod(directory.FULL_NAME(name).c_str(), mode), 0);
}

struct ACCESS_CASE {
    const char* label;
    mode_t input_mode;     // of A.SQ
    mode_t directory_mode; // of the directory, once its files are there
    std::vector<std::string> arguments;
    std::string console;
    std::vector<std::string> names; // the directory's names afterwards
};

// A directory with A.SQ and KEEP.TXT, both of which must stay as they are.
void EXPECT_ACCESS_CASE(const ACCESS_CASE& c) {
    SCOPED_TRACE(c.label);
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZED);
    directory.PUT("KEEP.TXT", KEPT);
    SET_MODE(directory, "A.SQ", c.input_mode);
    SET_MODE(directory, "KEEP.TXT", 0444);
    SET_MODE(directory, ".", c.directory_mode);
    RUN_OPTIONS options;
    options.unprivileged = true;
    RUN_RESULT result = RUN_PROGRAM(directory, c.arguments, options);
    SET_MODE(directory, ".", 0700);
    SET_MODE(directory, "A.SQ", 0600);
    EXPECT_RUN(result, c.console, c.console.find("? Error: ") == std::string::npos ? 0 : 1);
    EXPECT_EQ(directory.NAMES(), c.names);
    EXPECT_EQ(directory.GET("A.SQ"), SQUEEZED);
    EXPECT_EQ(directory.GET("KEEP.TXT"), KEPT);
}

TEST(Access, FilesThatMayNotBeReadOrCreated) {
    const std::vector<std::string> unchanged = {"A.SQ", "KEEP.TXT"};
    const ACCESS_CASE cases[] = {
        {"an input that may not be read", 0000, 0777, {"A.SQ", "A.TXT"}, FILE_REPORT("File not found", "A.SQ", 1004),
         unchanged},
        {"an input in a folder that may not be listed, named in another case", 0644, 0333, {"a.sq", "A.TXT"},
         FILE_REPORT("File not found", "a.sq", 1004), unchanged},
        {"an output in a folder that may not be written", 0644, 0555, {"A.SQ", "A.TXT"},
         FILE_REPORT("Device full", "A.TXT", 1003), unchanged},
        {"an output that may not be written", 0644, 0777, {"A.SQ", "KEEP.TXT"},
         FILE_REPORT("Device full", "KEEP.TXT", 1003), unchanged},
        {"the input may be read in a folder that may not be listed", 0644, 0333, {"A.SQ", "A.TXT"},
         RESTORED_CONSOLE("ACCESS"), {"A.SQ", "A.TXT", "KEEP.TXT"}},
    };
    for (const ACCESS_CASE& c : cases) EXPECT_ACCESS_CASE(c);
}

// A pipe would make an open wait for its other end, and a device would give
// no end of input; neither is taken for a file.
TEST(Access, NamesOfThingsThatAreNoPlainFile) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZED);
    ASSERT_EQ(mkfifo(directory.FULL_NAME("PIPE").c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", directory.FULL_NAME("ZERO.SQ"));
    EXPECT_RUN(RUN_PROGRAM(directory, {"PIPE", "A.TXT"}), FILE_REPORT("File not found", "PIPE", 1004), 1);
    EXPECT_RUN(RUN_PROGRAM(directory, {"ZERO.SQ", "A.TXT"}), FILE_REPORT("File not found", "ZERO.SQ", 1004), 1);
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "PIPE"}), FILE_REPORT("Device full", "PIPE", 1003), 1);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A.SQ", "PIPE", "ZERO.SQ"}));
    EXPECT_EQ(directory.GET("A.SQ"), SQUEEZED);
}

} // namespace
