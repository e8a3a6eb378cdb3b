// Names shown safely: every name that sqextract shows (a FILE, DIR, a path,
// a stored name, a member's name in its library), in messages, -v lines and
// rows of -l, has its control bytes as \xHH, so that hostile names neither
// retitle the terminal nor hide what follows; the files made have no control
// bytes in their names. A path of more than 300 characters.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/extract/extract_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

const std::string TITLE = "a\x1b]0;PWNED\x07.sq", TITLE_SHOWN = "a\\x1b]0;PWNED\\x07.sq";

TEST(Names, ControlBytesOfNamesAreShownAsHex) {
    SKIP_ON_WINDOWS("file names with control bytes, which Windows' file names cannot hold");
    SCRATCH_DIRECTORY directory;
    directory.PUT(TITLE, SQUEEZE(AS_BYTES("abc"), ""));
    directory.PUT("HIDDEN.SQ", SQUEEZE(AS_BYTES("hidden"), "\x1b[8mHIDDEN\x7f.TXT"));
    directory.PUT("NOT\x01.SQ", AS_BYTES("plain"));
    const std::string out = "out\x1b[2J", out_shown = "out\\x1b[2J";
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "-d", out, TITLE, "HIDDEN.SQ", "NOT\x01.SQ", "NONE\x1b.SQ"}), "",
                   TITLE_SHOWN + " -> " + out_shown + "/a]0;PWNED: 3 bytes, checksum ok\n" + "HIDDEN.SQ -> " +
                       out_shown + "/[8mHIDDEN.TXT: 6 bytes, checksum ok\n" +
                       PROBLEM_LINE("NOT\\x01.SQ", "not a squeezed file or library, skipped") +
                       PROBLEM_LINE("NONE\\x1b.SQ", "cannot open: No such file or directory") +
                       "sqextract: 2 restored, 1 skipped, 1 failed\n",
                   1);
    EXPECT_EQ(directory.GET(out + "/a]0;PWNED"), AS_BYTES("abc"));
    EXPECT_EQ(directory.GET(out + "/[8mHIDDEN.TXT"), AS_BYTES("hidden"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", out, TITLE}), "",
                   PROBLEM_LINE(TITLE_SHOWN, out_shown + "/a]0;PWNED exists, not replaced (-f replaces it)"), 2);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-l", TITLE}),
                   "packed  restored    ratio  kind      crc  check  date  time  name       input\n"
                   "    20         3  -566.7%  squeezed  -    ok     -           a]0;PWNED  " + TITLE_SHOWN + "\n"
                   "    20         3  -566.7%                                    1 file\n",
                   "", 0);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "out\x07/deeper\x1b", "-d", "\x01"}), "",
                   "sqextract: no FILE given\nTry 'sqextract --help' for more information.\n", 1);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "NOT\x01.SQ/x", "HIDDEN.SQ"}), "",
                   "sqextract: NOT\\x01.SQ/x: cannot make the directory: Not a directory\n", 1);
}

// A member's name in the directory with control bytes: shown as hex in
// messages, dropped from the file's name.
TEST(Names, ControlBytesOfMembersAreShownAsHex) {
    SCRATCH_DIRECTORY directory;
    LBR_LAYOUT layout;
    LBR_NAME escape = LBR_NAME_OF("A.TXT");
    escape[1] = 0x1b, escape[2] = '[', escape[3] = '2', escape[4] = 'J';
    LBR_NAME bell = LBR_NAME_OF("B.TQT");
    bell[1] = 0x07;
    layout.members = {{.name = "", .data = AS_BYTES("first"), .stored_name = escape},
                      {.name = "", .data = SQUEEZE(AS_BYTES("second"), "\x1b]2;T\x07" "B.TXT"), .stored_name = bell}};
    layout.members[0].crc = 0x1234;
    directory.PUT("LIB.LBR", BUILD_LBR(layout));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "--keep-broken", "LIB.LBR"}), "",
                   PROBLEM_LINE("LIB.LBR(A\\x1b[2J.TXT)", "CRC mismatch; 5 bytes kept as A[2J.TXT") +
                       "LIB.LBR(B\\x07.TQT) -> ]2;TB.TXT: 6 bytes, checksum ok\n" +
                       "sqextract: 1 restored, 0 skipped, 1 failed\n",
                   1);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A[2J.TXT", "LIB.LBR", "]2;TB.TXT"}));
}

// Folders of 80 characters, four deep: the input and the output directory
// lie at paths of more than 300 characters, which Windows takes from a
// program that declares itself aware of long paths.
TEST(Names, APathOfMoreThan300Characters) {
    SCRATCH_DIRECTORY directory;
    std::string long_path;
    for (char letter : {'a', 'b', 'c', 'd'}) long_path += std::string(80, letter) + "/";
    fs::create_directories(directory.FULL_NAME(long_path));
    ASSERT_GT(directory.FULL_NAME(long_path).size(), 300u);
    directory.PUT(long_path + "A.SQ", SQUEEZE(AS_BYTES("far down"), "X.TXT"));
    std::string shown = long_path;
    if (TESTED_ON_WINDOWS) std::replace(shown.begin(), shown.end(), '/', '\\');
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "-d", shown + "out", shown + "A.SQ"}), "",
                   shown + "A.SQ -> " + IN_DIRECTORY(shown + "out", "X.TXT") + ": 8 bytes, checksum ok\n", 0);
    EXPECT_EQ(directory.GET(long_path + "out/X.TXT"), AS_BYTES("far down"));
}

} // namespace
