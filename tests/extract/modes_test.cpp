// The modes that write no file: -c (the restored bytes to standard output),
// -t (test) and -l (list); --text; the exit status of warnings; the usage,
// --help and --version.
#include <gtest/gtest.h>

#include "tests/extract/extract_fixtures.h"
#include "tests/extract/extract_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// The tests spell out figures that follow from these bytes: 3000 restored, and 2352 packed in the
// table of -l. Another size or mix of bytes changes them.
const BYTES TEXT = RANDOM_BYTES(3000, 31, 50);

// A directory with a good file, one whose checksum is off, one cut short in
// its data and one that is not squeezed.
struct MIXED_DIRECTORY : SCRATCH_DIRECTORY {
    // Kept so that a test can ask the reference decoder how far the cut data restore, instead of
    // holding a fixed count.
    BYTES cut;
    MIXED_DIRECTORY() {
        BYTES squeezed = SQUEEZE(TEXT, "X.TXT");
        PUT("A.SQ", squeezed);
        // Bytes 2 and 3 of a squeezed file hold its checksum, so the data still decode to the end.
        // The change stays in the buffer: CUT.SQ carries it too, but is reported for its early
        // end.
        squeezed[3] ^= 0x40;
        PUT("BAD.SQ", squeezed);
        cut = BYTES(squeezed.begin(), squeezed.end() - 100);
        PUT("CUT.SQ", cut);
        PUT("NOT.SQ", AS_BYTES("plain text"));
    }
    // What the directory holds before a run. Comparing it with NAMES() afterwards shows that the
    // mode left no file behind.
    const std::vector<std::string> names = {"A.SQ", "BAD.SQ", "CUT.SQ", "NOT.SQ"};
};

TEST(Modes, ConcatenateWritesEveryFilesBytesAsTheyCome) {
    MIXED_DIRECTORY directory;
    RUN_OPTIONS piped;
    piped.standard_input = AS_TEXT(SQUEEZE(AS_BYTES("piped"), "P"));
    // The - stands among the files to show that standard input takes its turn in argument order.
    // The -v after two names still applies to A.SQ.
    RUN_RESULT result = RUN_SQEXTRACT(directory, {"-c", "A.SQ", "CUT.SQ", "-v", "-", "NOT.SQ", "BAD.SQ"}, piped);
    // BAD.SQ's 3000 bytes are all in the output, as its mismatch shows only after they have been
    // written. A.SQ and stdin count as restored, CUT.SQ and BAD.SQ as failed; the failures make
    // the status 1, although a skip alone gives 2.
    EXPECT_EXTRACT(result,
                   AS_TEXT(TEXT) + AS_TEXT(REFERENCE_RESTORE(directory.cut).output) + "piped" + AS_TEXT(TEXT),
                   "A.SQ -> standard output: 3000 bytes, checksum ok\n" +
                       PROBLEM_LINE("CUT.SQ", "input ends before the end code") +
                       "stdin -> standard output: 5 bytes, checksum ok\n" +
                       PROBLEM_LINE("NOT.SQ", "not a squeezed file or library, skipped") +
                       PROBLEM_LINE("BAD.SQ", "checksum mismatch") + "sqextract: 2 restored, 1 skipped, 2 failed\n",
                   1);
    EXPECT_EQ(directory.NAMES(), directory.names);
}

TEST(Modes, TestWritesNothing) {
    MIXED_DIRECTORY directory;
    // A.SQ is given twice: a test makes no file, so the second is no clash of names and is counted
    // again.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-tv", "A.SQ", "BAD.SQ", "CUT.SQ", "A.SQ"}), "",
                   "A.SQ: OK\n" + PROBLEM_LINE("BAD.SQ", "checksum mismatch") +
                       PROBLEM_LINE("CUT.SQ", "input ends before the end code") + "A.SQ: OK\n" +
                       "sqextract: 2 tested, 0 skipped, 2 failed\n",
                   1);
    // With a single input, -v gives its line but no summary; without -v, good files are passed
    // over in silence.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-tv", "A.SQ"}), "", "A.SQ: OK\n", 0);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-t", "A.SQ", "A.SQ"}), "", "", 0);
    EXPECT_EQ(directory.NAMES(), directory.names);
}

// A row for each file decoded to its end, a bad checksum shown in it and
// reported; a total row. Each column is as wide as its widest cell, in
// characters; the ratio is the share of the restored size that squeezing
// saved.
TEST(Modes, ListShowsATableOfTheFiles) {
    MIXED_DIRECTORY directory;
    // A DOS date counts years from 1980 and a DOS time counts seconds in twos: 7, 3, 14 is
    // 1987-03-14, and 12, 30, 29 is 12:30:58. The stamp adds 8 bytes, hence 2360 packed against
    // BAD.SQ's 2352.
    directory.PUT("S.SQ", STAMPED(SQUEEZE(TEXT, "X.TXT"), 7 << 9 | 3 << 5 | 14, 12 << 11 | 30 << 5 | 29));
    directory.PUT("L.SQ", SQUEEZE(AS_BYTES("four"), "a-longer-name.txt"));
    // Each of these letters takes two bytes in UTF-8, so a column padded by bytes would be out of
    // line here.
    directory.PUT("\u00C4\u00C4\u00C4.sq", SQUEEZE(AS_BYTES("four"), ""));
    RUN_RESULT result =
        RUN_SQEXTRACT(directory, {"-lL", "S.SQ", "BAD.SQ", "CUT.SQ", "NOT.SQ", "L.SQ", "\u00C4\u00C4\u00C4.sq"});
    // The ratio is (restored - packed) / restored: (3000 - 2360) / 3000 is 21.3%, and (4 - 42) / 4
    // is -950.0%. The total is worked from the sums, 1229 / 6008 or 20.5%, not from the rows'
    // ratios. BAD.SQ counts in it; CUT.SQ and NOT.SQ have no row.
    EXPECT_EXTRACT(result,
                   "packed  restored    ratio  kind      crc  check  date        time      name               input\n"
                   "  2360      3000    21.3%  squeezed  -    ok     1987-03-14  12:30:58  x.txt              S.SQ\n"
                   "  2352      3000    21.6%  squeezed  -    bad    -                     x.txt              BAD.SQ\n"
                   "    42         4  -950.0%  squeezed  -    ok     -                     a-longer-name.txt  L.SQ\n"
                   "    25         4  -525.0%  squeezed  -    ok     -                     \u00C4\u00C4\u00C4                \u00C4\u00C4\u00C4.sq\n"
                   "  4779      6008    20.5%                                              4 files\n",
                   PROBLEM_LINE("BAD.SQ", "checksum mismatch") +
                       PROBLEM_LINE("CUT.SQ", "input ends before the end code") +
                       PROBLEM_LINE("NOT.SQ", "not a squeezed file or library, skipped"),
                   1);
    // With nothing restored the ratio is shown as 0.0%, with no division by zero. The name column
    // is 7 wide because "0 files" is a cell of it.
    EXPECT_EQ(RUN_SQEXTRACT(directory, {"-l", "NOT.SQ"}).out,
              "packed  restored  ratio  kind  crc  check  date  time  name     input\n"
              "     0         0   0.0%                                0 files\n");
}

TEST(Modes, WarningsAloneEndWithStatus2) {
    MIXED_DIRECTORY directory;
    // A good file beside the skipped one does not bring the status back to 0.
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-t", "NOT.SQ", "A.SQ"}), "",
                   PROBLEM_LINE("NOT.SQ", "not a squeezed file or library, skipped"), 2);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"NOT.SQ", "-d", "."}), "",
                   PROBLEM_LINE("NOT.SQ", "not a squeezed file or library, skipped"), 2);
    EXPECT_EQ(directory.NAMES(), directory.names);
}

// An independent clean-up: the data end at the first 0x1A; CR LF becomes LF.
BYTES CLEANED(const BYTES& data) {
    BYTES text;
    // The look ahead is in the data, not in the text made so far, so CR CR LF gives CR LF: only
    // the CR right before the LF goes. A CR before 0x1A or at the very end stays.
    for (size_t at = 0; at < data.size() && data[at] != 0x1A; ++at)
        if (!(data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n')) text.push_back(data[at]);
    return text;
}

// Bytes 0 to 3 as CR, LF and two letters.
BYTES LINE_BYTES(BYTES bytes) {
    // The byte is an index into the four characters, so values above 3 must not be passed in.
    for (uint8_t& byte : bytes) byte = uint8_t("\r\nab"[byte]);
    return bytes;
}

// The restored bytes leave the program 131,072 at a time; CRs stand at the
// ends of those pieces, before an LF and before another byte.
TEST(Modes, TextEndsAtTheFirst1AAndTurnsCrLfIntoLf) {
    // The CR is byte 131,071 counted from 0, the last of the first piece, and its LF opens the
    // second.
    BYTES piece_end_lf = JOINED(REPEATED('a', 131071), AS_BYTES("\r\n"));
    // This follows the 131,073 bytes above, so its first CR is byte 262,143, the last of the
    // second piece. Another CR comes next, so it must stay; of the four CRs only the last is
    // dropped.
    BYTES piece_end_other = JOINED(REPEATED('b', 131070), AS_BYTES("\r\r\r\r\nX"));
    // The literal with two 0x1A is split before "after" because a \x escape takes in every hex
    // digit that follows, and "a" is one.
    const struct {
        const char* label;
        BYTES data;
    } cases[] = {
        {"lines", AS_BYTES("one\r\ntwo\rthree\n\r\n\r\r\nend\r")},
        {"the end of text", AS_BYTES("text\r\n\x1A\x1A" "after\r\n")},
        {"a CR before the end of text", AS_BYTES("text\r\x1A\n")},
        {"CRs at the ends of pieces", JOINED(JOINED(piece_end_lf, piece_end_other), AS_BYTES("\r"))},
        {"a mix", LINE_BYTES(RANDOM_BYTES(400000, 7, 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        directory.PUT("T.SQ", SQUEEZE(c.data, "T.TXT"));
        const BYTES text = CLEANED(c.data);
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-c", "--text", "T.SQ"}), AS_TEXT(text), "", 0);
        // The size shown is that of the cleaned text, while the checksum stored in the file covers
        // the bytes before cleaning and must still agree.
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--text", "-v", "T.SQ"}), "",
                       "T.SQ -> T.TXT: " + std::to_string(text.size()) + " bytes, checksum ok\n", 0);
        EXPECT_EQ(FIRST_DIFFERENCE(directory.GET("T.TXT"), text), "");
    }
}

TEST(Modes, UsageErrorsHelpAndVersion) {
    const std::string hint = "Try 'sqextract --help' for more information.\n";
    // Clashes are reported by the short names even when the long ones were given, but a missing or
    // bad value is reported under the spelling used. 65 is the first number past the limit.
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{}, "no FILE given"},
        {{"-v", "--", }, "no FILE given"},
        {{"-t", "A.SQ", "-l"}, "only one of -t, -l and -c may be given"},
        {{"--test", "A.SQ", "--stdout"}, "only one of -t, -l and -c may be given"},
        {{"-f", "A.SQ", "--no-clobber"}, "only one of -f and -n may be given"},
        {{"A.SQ", "-d"}, "-d needs a directory"},
        {{"A.SQ", "--directory"}, "--directory needs a directory"},
        {{"A.SQ", "-m"}, "-m needs a pattern"},
        {{"A.SQ", "-T"}, "-T needs a number of threads"},
        {{"-T", "x", "A.SQ"}, "-T takes a number of threads from 0 to 64"},
        {{"--threads=65", "A.SQ"}, "--threads takes a number of threads from 0 to 64"},
        {{"--test=yes", "A.SQ"}, "--test takes no value"},
        {{"-x", "A.SQ"}, "unknown option -x"},
        {{"--keep-going", "A.SQ"}, "unknown option --keep-going"},
    };
    SCRATCH_DIRECTORY directory;
    // A good file under the name used in the cases, so that a status of 1 can come only from the
    // arguments, and a run that went on regardless would leave X.TXT.
    directory.PUT("A.SQ", SQUEEZE(TEXT, "X.TXT"));
    for (const auto& c : cases)
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, c.arguments), "", "sqextract: " + std::string(c.problem) + "\n" + hint, 1);
    EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--version"}), "sqextract " SQRESTORE_VERSION "\n", "", 0);
    for (const char* asked : {"--help", "-h"}) {
        // The request for help comes after a FILE and still wins: the file is not restored, as the
        // last check shows.
        RUN_RESULT help = RUN_SQEXTRACT(directory, {"A.SQ", asked});
        // Searching backwards from position 0 can match only at the start, so 0 means that the
        // help begins with this text.
        EXPECT_EQ(help.out.rfind("Usage: sqextract [-t | -l | -c] [-d DIR] [-f | -n] [-L] [-r] [-v] [-q] "
                                 "[-m PATTERN]...\n                 [-T N] [--into-folders] [--text] [--keep-broken] "
                                 "[--] FILE...\n       sqextract --help | --version\n",
                                 0),
                  0u);
        // The line break and two spaces put before each entry tie it to the start of a line, and
        // its closing space keeps a longer option from matching. Options without a short form are
        // indented by four more.
        for (const char* option :
             {"-d, --directory=DIR ", "-f, --force ", "-n, --no-clobber ", "-L, --lower ", "-r, --recursive ",
              "-m, --member=PATTERN ", "    --into-folders ", "-v, --verbose ", "-q, --quiet ", "-t, --test ",
              "-l, --list ", "-c, --stdout ", "    --text ", "    --keep-broken ", "-T, --threads=N ", "-k, --keep ",
              "-h, --help ",
              "    --version "})
            EXPECT_NE(help.out.find("\n  " + std::string(option)), std::string::npos) << option;
        // The output is compared with itself, as its text was checked above; what counts here is
        // the empty standard error and status 0.
        EXPECT_EXTRACT(help, help.out, "", 0);
    }
    EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
}

} // namespace
