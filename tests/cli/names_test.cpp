// File names as the program opens them: the name rules and their codes, names
// that reach no file of the current directory, letter case, the devices USER
// and LINE, and an output that names the input.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

const BYTES TEXT = AS_BYTES("name rules\r\n");
const BYTES RESTORED = JOINED(TEXT, {26});

// The name in output is the one the file must have on disk, which can differ from the argument:
// OUT. makes OUT.
struct NAME_CASE {
    const char* label;
    std::vector<std::string> arguments;
    std::string console;
    const char* output; // the file that must then hold RESTORED, or nullptr
};

// A directory with A.SQ, a directory DIR and a directory SUB holding A.SQ.
struct NAMES_DIRECTORY : SCRATCH_DIRECTORY {
    // Kept as a member so that a test can compare A.SQ with it after the run. It is initialized
    // before the constructor body, which writes it to both files.
    BYTES squeezed = SQUEEZE(TEXT, "N");
    NAMES_DIRECTORY() {
        PUT("A.SQ", squeezed);
        std::filesystem::create_directory(FULL_NAME("DIR"));
        std::filesystem::create_directory(FULL_NAME("SUB"));
        PUT("SUB/A.SQ", squeezed);
    }
};

// Beyond the console and the status, each case checks that the directory holds the expected names
// and no others, and that the input is unchanged. A refused name must therefore leave nothing
// behind.
void EXPECT_NAME_CASE(const NAME_CASE& c) {
    SCOPED_TRACE(c.label);
    NAMES_DIRECTORY directory;
    RUN_RESULT result = RUN_PROGRAM(directory, c.arguments);
    EXPECT_RUN(result, c.console, c.console.find("? Error: ") == std::string::npos ? 0 : 1);
    std::vector<std::string> names = {"A.SQ", "DIR", "SUB"};
    if (c.output) {
        EXPECT_EQ(directory.GET(c.output), RESTORED);
        names.push_back(c.output);
        // The sort goes by character code, with capitals before small letters, so b.txt comes
        // after SUB and Out.Txt between DIR and SUB.
        std::sort(names.begin(), names.end());
    }
    EXPECT_EQ(directory.NAMES(), names) << "no other file is made";
    EXPECT_EQ(directory.GET("A.SQ"), directory.squeezed);
    // An iterator over an empty directory equals the default-constructed end iterator, so this
    // checks that nothing was made in DIR.
    EXPECT_EQ(std::filesystem::directory_iterator(directory.FULL_NAME("DIR")), std::filesystem::directory_iterator());
    EXPECT_FALSE(directory.HAS("SUB/B.TXT"));
}

TEST(Names, AnInputThatCannotBeOpenedCreatesNoOutput) {
    // The length of the whole name is checked first: the name of 22 characters also breaks the
    // limits for base name and extension, yet gives 1007, and its report shows the first 21
    // characters. A name that passes the rules but reaches no file of the current directory gives
    // 1004, even SUB/A.SQ, which exists.
    const NAME_CASE cases[] = {
        {"missing", {"NONE.SQ", "A.TXT"}, FILE_REPORT("File not found", "NONE.SQ", 1004), nullptr},
        {"extension too long", {"FOO.SQQQ", "A.TXT"}, FILE_REPORT("File name", "FOO.SQQQ", 1002), nullptr},
        {"base name too long", {"ABCDEFGHI", "A.TXT"}, FILE_REPORT("File name", "ABCDEFGHI", 1005), nullptr},
        {"no base name", {".SQ", "A.TXT"}, FILE_REPORT("File name", ".SQ", 1005), nullptr},
        {"only a drive", {"A:", "A.TXT"}, FILE_REPORT("File name", "A:", 1005), nullptr},
        {"22 characters", {"ABCDEFGHIJ.KLMNOPQRSTU", "A.TXT"},
         FILE_REPORT("File name", "ABCDEFGHIJ.KLMNOPQRST", 1007), nullptr},
        {"a drive letter", {"C:A.SQ", "A.TXT"}, FILE_REPORT("File not found", "C:A.SQ", 1004), nullptr},
        {"a path", {"SUB/A.SQ", "A.TXT"}, FILE_REPORT("File not found", "SUB/A.SQ", 1004), nullptr},
        {"a directory", {"DIR", "A.TXT"}, FILE_REPORT("File not found", "DIR", 1004), nullptr},
    };
    for (const NAME_CASE& c : cases) EXPECT_NAME_CASE(c);
}

TEST(Names, AnOutputThatCannotBeCreatedStopsBeforeTheHeader) {
    // The name rules give the same codes as for an input. Code 1003 covers two reports: Device
    // full for a name under which no file can be made, and File in use when the output is the
    // input. In the last case the names differ in letter case, but a.sq has already opened A.SQ.
    const NAME_CASE cases[] = {
        {"extension too long", {"A.SQ", "FOO.SQQQ"}, FILE_REPORT("File name", "FOO.SQQQ", 1002), nullptr},
        {"base name too long", {"A.SQ", "ABCDEFGHI"}, FILE_REPORT("File name", "ABCDEFGHI", 1005), nullptr},
        {"a drive letter", {"A.SQ", "C:A.TXT"}, FILE_REPORT("Device full", "C:A.TXT", 1003), nullptr},
        {"a path", {"A.SQ", "SUB/B.TXT"}, FILE_REPORT("Device full", "SUB/B.TXT", 1003), nullptr},
        {"a directory", {"A.SQ", "DIR"}, FILE_REPORT("Device full", "DIR", 1003), nullptr},
        {"the input itself", {"A.SQ", "A.SQ"}, FILE_REPORT("File in use", "A.SQ", 1003), nullptr},
        {"the input, found ignoring case", {"a.sq", "A.SQ"}, FILE_REPORT("File in use", "A.SQ", 1003), nullptr},
    };
    for (const NAME_CASE& c : cases) EXPECT_NAME_CASE(c);
}

TEST(Names, NamesAreTakenInTheirCaseAndAsFarAsTheyGo) {
    const std::string restored = RESTORED_CONSOLE("N");
    // Only the input is looked up ignoring case; an output is made with the letters as given. In
    // OUT:X the colon ends the name, while a single letter before a colon, as in C:A.TXT, is a
    // drive.
    const NAME_CASE cases[] = {
        {"input found ignoring case", {"a.sQ", "b.txt"}, restored, "b.txt"},
        {"output in the case given", {"A.SQ", "Out.Txt"}, restored, "Out.Txt"},
        {"an empty extension", {"A.SQ", "OUT."}, restored, "OUT"},
        {"a second extension is ignored", {"A.SQ", "OUT.TXT.X"}, restored, "OUT.TXT"},
        {"a part behind a colon is ignored", {"A.SQ", "OUT:X"}, restored, "OUT"},
    };
    for (const NAME_CASE& c : cases) EXPECT_NAME_CASE(c);
}

TEST(Names, TheDevicesUserAndLine) {
    // USER is recognized with a drive, an extension and small letters around it, and shows the
    // restored bytes, the final 26 included, after the start line. LINE can be opened as an
    // output: the start line appears first, and the stop comes when a block is written.
    const NAME_CASE cases[] = {
        {"output to the console", {"A.SQ", "USER"}, RESTORED_CONSOLE("N") + AS_TEXT(RESTORED), nullptr},
        {"output to the console, any case", {"A.SQ", "b:user.txt"}, RESTORED_CONSOLE("N") + AS_TEXT(RESTORED), nullptr},
        {"output on the line", {"A.SQ", "LINE"},
         RESTORED_CONSOLE("N") + FILE_REPORT("Device offline", "LINE", 1010), nullptr},
    };
    for (const NAME_CASE& c : cases) EXPECT_NAME_CASE(c);
}

TEST(Names, AnInputDeviceGivesNoSqueezedFile) {
    SCRATCH_DIRECTORY directory;
    RUN_OPTIONS magic_typed;
    // These are the two bytes of the magic, so the refusal shows that even the right bytes typed
    // at the console do not pass as a squeezed file.
    magic_typed.standard_input = "\x76\xFF";
    EXPECT_RUN(RUN_PROGRAM(directory, {"USER", "A.TXT"}, magic_typed),
               REPORT("Error - file is not a squeezed file", 1), 1);
    EXPECT_EQ(directory.GET("A.TXT"), BYTES{});
    // The second run uses another output name, so its check cannot be met by the file of the first
    // run.
    EXPECT_RUN(RUN_PROGRAM(directory, {"LINE", "B.TXT"}), FILE_REPORT("Device offline", "LINE", 1010), 1);
    EXPECT_EQ(directory.GET("B.TXT"), BYTES{});
}

TEST(Names, TwoFilesThatMatchIgnoringCaseAreNotGuessedBetween) {
    SCRATCH_DIRECTORY directory;
    // The two names differ only in letter case, so the test needs a file system that keeps them
    // apart. Different stored names and texts show which file was opened.
    directory.PUT("a.SQ", SQUEEZE(AS_BYTES("lower"), "L"));
    directory.PUT("A.sq", SQUEEZE(AS_BYTES("upper"), "U"));
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "OUT"}), FILE_REPORT("File not found", "A.SQ", 1004), 1);
    // An exact match is taken even though another file matches ignoring case.
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.sq", "OUT"}), RESTORED_CONSOLE("U"), 0);
    EXPECT_EQ(directory.GET("OUT"), AS_BYTES("upper\x1A"));
}

TEST(Names, AnOutputThatIsASymbolicLinkIsNotFollowed) {
    SCRATCH_DIRECTORY directory, elsewhere;
    directory.PUT("A.SQ", SQUEEZE(TEXT, "N"));
    // The target lies outside the working directory. Following the link would replace its contents
    // with the restored text, which the last check would notice.
    elsewhere.PUT("KEEP", AS_BYTES("not to be emptied"));
    ASSERT_EQ(symlink(elsewhere.FULL_NAME("KEEP").c_str(), directory.FULL_NAME("OUT").c_str()), 0);
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "OUT"}), FILE_REPORT("Device full", "OUT", 1003), 1);
    EXPECT_EQ(elsewhere.GET("KEEP"), AS_BYTES("not to be emptied"));
}

TEST(Names, AnOutputLinkedToTheInputIsRefused) {
    SCRATCH_DIRECTORY directory;
    BYTES squeezed = SQUEEZE(TEXT, "N");
    directory.PUT("A.SQ", squeezed);
    // Both links give the input a second name, so a comparison of names would not find that input
    // and output are one file. The links must exist before the runs: without HARD.SQ the program
    // would simply create it as a new output.
    ASSERT_EQ(link(directory.FULL_NAME("A.SQ").c_str(), directory.FULL_NAME("HARD.SQ").c_str()), 0);
    ASSERT_EQ(symlink("A.SQ", directory.FULL_NAME("SOFT.SQ").c_str()), 0);
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "HARD.SQ"}), FILE_REPORT("File in use", "HARD.SQ", 1003), 1);
    // Here the input is the link and the output the file behind it; a symbolic link is followed
    // for an input.
    EXPECT_RUN(RUN_PROGRAM(directory, {"SOFT.SQ", "A.SQ"}), FILE_REPORT("File in use", "A.SQ", 1003), 1);
    EXPECT_EQ(directory.GET("A.SQ"), squeezed);
}

} // namespace
