// The shipped examples of sqextract: examples/GUIDE.LBR is what the
// library builder makes of the shipped squeezed guide (GUIDE.TQT) and its
// text (GUIDE.DOC), both dated 1986-03-14 12:30:58; and the README's
// commands of sqextract run as they are written, in a copy of the
// project's examples beside build/sqextract, as after the set-up command,
// showing the table that the README shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/extract/extract_run.h"
#include "tools/lbr_builder.h"

namespace {

namespace fs = std::filesystem;

const std::string SOURCE = SQRESTORE_SOURCE_DIR;

BYTES SHIPPED(const std::string& name) { return READ_FILE(SOURCE + "/examples/" + name); }

// The first block after `after` in the README that begins with `opening`,
// without its fences.
std::string README_BLOCK(const std::string& after, const std::string& opening) {
    std::string readme = AS_TEXT(READ_FILE(SOURCE + "/README.md"));
    size_t from = readme.find(opening, readme.find(after));
    if (from == std::string::npos) return "";
    from += opening.size();
    return readme.substr(from, readme.find("```\n", from) - from);
}

TEST(Example, TheShippedLibraryIsTheBuildersOfTheGuide) {
    const LBR_DATE date = {LBR_DAYS(1986, 3, 14), DOS_TIME(12, 30, 58)};
    LBR_LAYOUT layout;
    layout.members = {{.name = "GUIDE.TQT", .data = SHIPPED("GUIDE.SQ"), .created = date, .changed = date},
                      {.name = "GUIDE.DOC", .data = SHIPPED("GUIDE.TXT"), .created = date, .changed = date}};
    EXPECT_EQ(SHIPPED("GUIDE.LBR"), BUILD_LBR(layout));
}

TEST(Example, TheReadmesCommandsRunAsWritten) {
    SKIP_ON_WINDOWS("the README's commands call build/sqextract, the program of a POSIX build");
    SCRATCH_DIRECTORY directory;
    fs::copy(SOURCE + "/examples", directory.FULL_NAME("examples"));
    fs::create_directory(directory.FULL_NAME("build"));
    fs::create_symlink(SQEXTRACT_PROGRAM, directory.FULL_NAME("build/sqextract"));
    const std::string commands = README_BLOCK("\n## sqextract\n", "```sh\n");
    const std::string table = README_BLOCK("\nThe first of them shows:\n", "```\n");
    ASSERT_NE(commands.find("build/sqextract -l "), std::string::npos);
    ASSERT_NE(table.find("packed  restored"), std::string::npos);
    RUN_OPTIONS shell;
    shell.program = "/bin/sh";
    const BYTES text = SHIPPED("GUIDE.TXT");
    std::string first_lines; // those that head -3 lets through
    for (size_t at = 0, lines = 0; lines < 3 && at < text.size(); ++at) {
        first_lines += char(text[at]);
        if (text[at] == '\n') ++lines;
    }
    EXPECT_EXTRACT(RUN_PROGRAM(directory, {"-ec", commands}, shell), table + first_lines,
                   "examples/GUIDE.LBR(GUIDE.TQT): OK\nexamples/GUIDE.LBR(GUIDE.DOC): OK\n"
                   "sqextract: 2 tested, 0 skipped, 0 failed\n",
                   0);
    EXPECT_EQ(directory.GET("restored/guide.txt"), text);
    EXPECT_EQ(directory.GET("restored/GUIDE/GUIDE.TXT"), text);
    EXPECT_EQ(directory.GET("restored/GUIDE/GUIDE.DOC"), text);
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(directory.FULL_NAME("restored")), {}), 4);
}

} // namespace
