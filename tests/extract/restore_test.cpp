// Restoring into a directory: each FILE under its stored name made safe, with
// exactly the original bytes, dated by its stamp; many files in one run,
// paths and standard input as FILE, and files of any size.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "tests/extract/extract_fixtures.h"
#include "tests/extract/extract_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// The CR LF would show a translation of line ends, and the last byte is a 26 of the text's own, so
// a restore that stops before such a byte or adds another gives different bytes.
const BYTES TEXT = AS_BYTES("Squeezed text,\r\nwith a run ------------ and a 0x1A at its end.\r\n\x1A");

// Each row squeezes the same text under its own stored name, runs the program on it, and then
// compares the whole directory, so a file under a wrong name or left over fails the row as well.
TEST(Restore, EachFileTakesItsStoredNameMadeSafe) {
    const struct {
        const char* label;
        // Of a path only the part after the last separator stays. 0xC5 without bit 7 is 0x45, an
        // "E"; its literal is split in two because the hex escape would otherwise take the "AD"
        // that follows as more digits. A name of dots and spaces counts as empty, and then the
        // input's name is used.
        std::string stored;
        std::vector<std::string> options;
        const char* input;
        const char* restored;
    } cases[] = {
        {"the stored name", "GUIDE.TXT", {}, "G.SQ", "GUIDE.TXT"},
        {"a stored path", "..\\..\\B:/etc/passwd", {}, "G.SQ", "passwd"},
        {"bit 7 set on letters", "R\xC5" "AD.M\xC5", {}, "G.SQ", "READ.ME"},
        {"lower case", "READ.ME", {"-L"}, "G.SQ", "read.me"},
        {"nothing left: the input without .sq", " . ", {}, "NOTES.sq", "NOTES"},
        {"nothing left: the input with .out", "", {}, "NOTES.TQT", "NOTES.TQT.out"},
        {"nothing left: an input named in any characters", "", {}, "\u0416\u0443\u043A \u0142\u00F3d\u017A.sq",
         "\u0416\u0443\u043A \u0142\u00F3d\u017A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new directory for each row, so that no file of an earlier row can satisfy or disturb
        // the check of the names.
        SCRATCH_DIRECTORY directory;
        BYTES squeezed = SQUEEZE(TEXT, c.stored);
        directory.PUT(c.input, squeezed);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(c.input);
        // Without -v a run that succeeds says nothing and ends with status 0.
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "", "", 0);
        // Sorted because the two names are compared as a list, and which comes first depends on
        // the row: G.SQ stands before GUIDE.TXT, but NOTES before NOTES.sq.
        std::vector<std::string> names = {c.input, c.restored};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(directory.NAMES(), names);
        EXPECT_EQ(directory.GET(c.restored), TEXT) << "exactly the original: no 26 added";
        // The input must come through the run unchanged.
        EXPECT_EQ(directory.GET(c.input), squeezed);
    }
}

// What the host's file names cannot hold: on Windows the characters
// < > " | ? * are dropped, and a device name gets a "_" in front; on POSIX
// every such name is a plain file name.
TEST(Restore, StoredNamesThatTheHostsFileNamesCannotHold) {
    // On Windows "?README.*" loses its "?" and "*" and then the dot left at the end. "PRN?" is a
    // device name only once the "?" is gone, so that test has to follow the dropping. A space
    // before the extension does not hide a device, while COM10 and CONSOLE are none.
    const struct {
        std::string stored;
        bool lower_case;
        const char* posix;
        const char* windows;
    } cases[] = {
        {"A<B>C\"D|E?F*G.TXT", false, "A<B>C\"D|E?F*G.TXT", "ABCDEFG.TXT"},
        {"?README.*", false, "?README.*", "README"},
        {"*", false, "*", "NOTES"},
        {"CON", false, "CON", "_CON"},
        {"nul.txt", false, "nul.txt", "_nul.txt"},
        {"Com1.Dat", false, "Com1.Dat", "_Com1.Dat"},
        {"LPT9", true, "lpt9", "_lpt9"},
        {"AUX .TXT", false, "AUX .TXT", "_AUX .TXT"},
        {"PRN?", false, "PRN?", "_PRN"},
        {"CONIN$", false, "CONIN$", "_CONIN$"},
        {"conout$.txt", false, "conout$.txt", "_conout$.txt"},
        {"Conin$ .Log", true, "conin$ .log", "_conin$ .log"},
        {"COM10.TXT", false, "COM10.TXT", "COM10.TXT"},
        {"CONSOLE.LOG", false, "CONSOLE.LOG", "CONSOLE.LOG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SCRATCH_DIRECTORY directory;
        // The input's name matters for the row "*": on Windows nothing is left of the stored name,
        // and NOTES.SQ gives NOTES.
        directory.PUT("NOTES.SQ", SQUEEZE(TEXT, c.stored));
        std::vector<std::string> arguments = {"-v", "NOTES.SQ"};
        if (c.lower_case) arguments.insert(arguments.begin(), "-L");
        const std::string name = TESTED_ON_WINDOWS ? c.windows : c.posix;
        // The report of -v must give the name as it was made safe, the same one that is then
        // looked for in the directory.
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "",
                       "NOTES.SQ -> " + name + ": " + std::to_string(TEXT.size()) + " bytes, checksum ok\n", 0);
        std::vector<std::string> names = {"NOTES.SQ", name};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(directory.NAMES(), names);
        EXPECT_EQ(directory.GET(name), TEXT);
    }
}

// The folder of an input plays no part in the output: in/sub/TWO.SQ becomes out/TWO.BIN. The -d
// stands after the first FILE and still holds for it.
TEST(Restore, ManyFilesFromPathsIntoADirectory) {
    SCRATCH_DIRECTORY directory;
    std::filesystem::create_directories(directory.FULL_NAME("in/sub"));
    std::filesystem::create_directory(directory.FULL_NAME("out"));
    // A few bytes, many bytes and none: an empty original must still give a file.
    const BYTES one = AS_BYTES("one"), two = RANDOM_BYTES(200000, 3, 30), three = {};
    directory.PUT("in/ONE.SQ", SQUEEZE(one, "ONE.TXT"));
    directory.PUT("in/sub/TWO.SQ", SQUEEZE(two, "TWO.BIN"));
    directory.PUT("THREE.SQ", SQUEEZE(three, "THREE"));
    RUN_RESULT result = RUN_SQEXTRACT(directory, {"-v", "in/ONE.SQ", "-d", "out/", "in/sub/TWO.SQ", "THREE.SQ"});
    // The reports come in the order of the FILEs, and a run of several ends with a count, which
    // the run of a single FILE above does not print.
    EXPECT_EXTRACT(result, "",
                   "in/ONE.SQ -> out/ONE.TXT: 3 bytes, checksum ok\n"
                   "in/sub/TWO.SQ -> out/TWO.BIN: 200000 bytes, checksum ok\n"
                   "THREE.SQ -> out/THREE: 0 bytes, checksum ok\n"
                   "sqextract: 3 restored, 0 skipped, 0 failed\n",
                   0);
    // Nothing may be restored beside the inputs; capitals sort before small letters, so THREE.SQ
    // comes first.
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"THREE.SQ", "in", "out"}));
    EXPECT_EQ(directory.GET("out/ONE.TXT"), one);
    EXPECT_EQ(FIRST_DIFFERENCE(directory.GET("out/TWO.BIN"), two), "");
    EXPECT_EQ(directory.GET("out/THREE"), three);
    // The empty braces are the end iterator, so this counts the entries: the three restored files
    // and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.FULL_NAME("out")), {}), 3);
}

// A FILE with a wildcard is the shell's to expand on POSIX: given as it is,
// it names no file. On Windows, where programs expand their own, it stands
// for the names that it matches, in order, with its folder in front; one
// that matches none stays as it is.
TEST(Restore, AWildcardInAFile) {
    SCRATCH_DIRECTORY directory;
    std::filesystem::create_directories(directory.FULL_NAME("in"));
    std::filesystem::create_directory(directory.FULL_NAME("out"));
    // B is written before A, so the order of the reports on Windows cannot simply be that in which
    // the files were made.
    directory.PUT("in/B.SQ", SQUEEZE(AS_BYTES("bee"), "B.TXT"));
    directory.PUT("in/A.SQ", SQUEEZE(AS_BYTES("a"), "A.TXT"));
    directory.PUT("in/C.TXT", AS_BYTES("not matched"));
    const std::string none = PROBLEM_LINE("none*.SQ", "cannot open: No such file or directory");
    RUN_RESULT result = RUN_SQEXTRACT(directory, {"-v", "-d", "out/", "in/*.SQ", "none*.SQ"});
    if (TESTED_ON_WINDOWS) {
        // One FILE that fails makes the status 1, though the two others are restored.
        EXPECT_EXTRACT(result, "",
                       "in/A.SQ -> out/A.TXT: 1 bytes, checksum ok\n"
                       "in/B.SQ -> out/B.TXT: 3 bytes, checksum ok\n" + none +
                           "sqextract: 2 restored, 0 skipped, 1 failed\n",
                       1);
        EXPECT_EQ(directory.GET("out/A.TXT"), AS_BYTES("a"));
        EXPECT_EQ(directory.GET("out/B.TXT"), AS_BYTES("bee"));
    } else {
        EXPECT_EXTRACT(result, "",
                       PROBLEM_LINE("in/*.SQ", "cannot open: No such file or directory") + none +
                           "sqextract: 0 restored, 0 skipped, 2 failed\n",
                       1);
        // A FILE that cannot be opened leaves nothing in the output directory.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.FULL_NAME("out")), {}), 0);
    }
}

TEST(Restore, TheDateStampDatesTheFileInLocalTime) {
    // 1987-03-14 12:30:58, and 2004-07-01 08:00:00 in summer.
    const uint16_t dates[] = {(1987 - 1980) << 9 | 3 << 5 | 14, (2004 - 1980) << 9 | 7 << 5 | 1};
    // The hour starts at bit 11 and the minute at bit 5; the seconds are stored halved, so 29
    // stands for 58, and only even seconds can be expected back.
    const uint16_t times[] = {12 << 11 | 30 << 5 | 29, 8 << 11};
    // Months count from 0 and years from 1900, so March 1987 is 2 and 87. The -1 leaves it to
    // mktime to find out whether summer time holds on that day.
    const struct tm wanted[] = {{58, 30, 12, 14, 2, 87, 0, 0, -1, 0, nullptr}, {0, 0, 8, 1, 6, 104, 0, 0, -1, 0, nullptr}};
    for (int i = 0; i < 2; ++i) {
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", STAMPED(SQUEEZE(TEXT, "A.TXT"), dates[i], times[i]));
        // The last argument makes the check word wrong, so B must keep the time of its restoring.
        directory.PUT("B.SQ", STAMPED(SQUEEZE(TEXT, "B.TXT"), dates[i], times[i], 1));
        // Taken before the run: a stamp that was used after all would put B in 1987 or 2004, far
        // below this.
        time_t before = time(nullptr);
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"A.SQ", "B.SQ"}), "", "", 0);
        // A copy, since mktime writes into the struct that it is given.
        struct tm local = wanted[i];
        EXPECT_EQ(MODIFIED(directory.FULL_NAME("A.TXT")), mktime(&local));
        EXPECT_GE(MODIFIED(directory.FULL_NAME("B.TXT")), before) << "a stamp whose check word is wrong counts not";
        EXPECT_EQ(directory.GET("A.TXT"), TEXT);
    }
}

TEST(Restore, StandardInputIsAFile) {
    SCRATCH_DIRECTORY directory;
    RUN_OPTIONS input;
    input.standard_input = AS_TEXT(SQUEEZE(TEXT, "PIPED.TXT"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "-"}, input), "", "stdin -> PIPED.TXT: " + std::to_string(TEXT.size()) + " bytes, checksum ok\n", 0);
    // With no stored name the output is named after the input, here "stdin", which has no .sq to
    // lose and so gets .out.
    input.standard_input = AS_TEXT(SQUEEZE(TEXT, ""));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-"}, input), "", "", 0);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"PIPED.TXT", "stdin.out"}));
    EXPECT_EQ(directory.GET("PIPED.TXT"), TEXT);
    EXPECT_EQ(directory.GET("stdin.out"), TEXT);
}

// Past the 33,553,920 bytes of sqrestore's block limit, from a file and
// through a pipe, whose reads come in pieces of their own size.
TEST(Restore, AFileOfAnySizeRestores) {
    // 34,300,000 bytes in all, 746,080 past that limit; the long run keeps the squeezed file
    // small.
    const BYTES data = JOINED(RANDOM_BYTES(300000, 5, 90), REPEATED('r', 34000000));
    SCRATCH_DIRECTORY directory;
    directory.PUT("BIG.SQ", SQUEEZE(data, "BIG"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"BIG.SQ"}), "", "", 0);
    EXPECT_EQ(FIRST_DIFFERENCE(directory.GET("BIG"), data), "");
    RUN_OPTIONS piped;
    piped.standard_input = AS_TEXT(directory.GET("BIG.SQ"));
    // BIG is there already from the first run, so -f is needed to replace it.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-f", "-"}, piped), "", "", 0);
    EXPECT_EQ(FIRST_DIFFERENCE(directory.GET("BIG"), data), "");
}

} // namespace
