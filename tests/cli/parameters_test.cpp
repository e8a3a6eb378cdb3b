// The two names from the command text or asked at the console, answers given
// on standard input through a pipe.
#include <gtest/gtest.h>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

const BYTES TEXT = AS_BYTES("parameters\n");
const std::string RESTORED = RESTORED_CONSOLE("P");

// The answers are the whole of standard input, so a prompt beyond the last answer meets its end.
struct PARAMETER_CASE {
    const char* label;
    std::vector<std::string> arguments;
    std::string answers;
    std::string console;
    const char* output; // the file that then holds the restored text, or nullptr
};

// The same report as for a read past the end of A.SQ, with the console named as the file.
const std::string CONSOLE_ENDED = FILE_REPORT("Operation", "USER", 1107);

// A name that is present but empty is not asked for again; it goes on to the open, which refuses
// it for its missing base name.
const std::string EMPTY_OUTPUT_NAME = FILE_REPORT("File name", "", 1005);

void EXPECT_PARAMETERS(const PARAMETER_CASE& c) {
    SCOPED_TRACE(c.label);
    SCRATCH_DIRECTORY directory;
    BYTES squeezed = SQUEEZE(TEXT, "P");
    directory.PUT("A.SQ", squeezed);
    // A second input with a name in small letters, for the case that checks that letters are
    // passed on as typed.
    directory.PUT("a.sqz", squeezed);
    RUN_OPTIONS options;
    options.standard_input = c.answers;
    RUN_RESULT result = RUN_PROGRAM(directory, c.arguments, options);
    EXPECT_RUN(result, c.console, c.console.find("? Error: ") == std::string::npos ? 0 : 1);
    std::vector<std::string> names = {"A.SQ", "a.sqz"};
    if (c.output) {
        EXPECT_EQ(directory.GET(c.output), JOINED(TEXT, {26}));
        names.push_back(c.output);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(directory.NAMES(), names);
}

TEST(Parameters, NamesComeFromTheCommandTextByPosition) {
    // Blanks, tabs and form feeds are skipped before a name. A comma, a tilde, 0x7F or a byte from
    // 0x80 up ends it and stays in place, so the second name starts there and is empty. The
    // literals are split before B because a hex escape would take that letter as another digit. In
    // the limit cases the words and the blanks between them make 4 + 1 + 5 + 1 + 117 = 128
    // characters. One more and the whole text is dropped, not cut, so both names are asked for.
    const PARAMETER_CASE cases[] = {
        {"two words", {"A.SQ", "A.TXT"}, "", RESTORED, "A.TXT"},
        {"three words", {"A.SQ", "A.TXT", "EXTRA"}, "", RESTORED, "A.TXT"},
        {"a comma ends a name and is not consumed", {"A.SQ,A.TXT"}, "", EMPTY_OUTPUT_NAME, nullptr},
        {"tabs and form feeds separate", {"\tA.SQ", "\f\f", "\t A.TXT"}, "", RESTORED, "A.TXT"},
        {"an argument holding a blank", {"A.SQ A.TXT"}, "", RESTORED, "A.TXT"},
        {"case is kept", {"a.sqz", "b.Txt"}, "", RESTORED, "b.Txt"},
        {"a tilde ends a name", {"A.SQ~B"}, "", EMPTY_OUTPUT_NAME, nullptr},
        {"0x7F ends a name", {"A.SQ\x7F" "B"}, "", EMPTY_OUTPUT_NAME, nullptr},
        {"a byte from 0x80 up ends a name", {"A.SQ\xE9" "B"}, "", EMPTY_OUTPUT_NAME, nullptr},
        {"a tilde after blanks gives an empty name", {"A.SQ", "~B"}, "", EMPTY_OUTPUT_NAME, nullptr},
        {"128 characters behind the first", {"A.SQ", "A.TXT", std::string(117, 'x')}, "", RESTORED, "A.TXT"},
        {"129 characters count as none", {"A.SQ", "A.TXT", std::string(118, 'x')}, "A.SQ\nB.TXT\n",
         "IN_FILE: \nOUT_FILE: \n" + RESTORED, "B.TXT"},
    };
    for (const PARAMETER_CASE& c : cases) EXPECT_PARAMETERS(c);
}

TEST(Parameters, AMissingNameIsAskedAtTheConsole) {
    // An answer is read like command text, so one line can supply both names and the second prompt
    // is left out. Each empty or blank answer brings the same prompt again: two of them before
    // A.SQ make three IN_FILE prompts. In the last case A.SQ and 120 blanks take 124 characters,
    // which leaves room for two of B.TXT.
    const PARAMETER_CASE cases[] = {
        {"one word", {"A.SQ"}, "A.TXT\n", "OUT_FILE: \n" + RESTORED, "A.TXT"},
        {"no words", {}, "A.SQ\nA.TXT\n", "IN_FILE: \nOUT_FILE: \n" + RESTORED, "A.TXT"},
        {"one answer with both names", {}, "A.SQ A.TXT\n", "IN_FILE: \n" + RESTORED, "A.TXT"},
        {"empty and blank answers ask again", {}, "\n \t\f \nA.SQ\n\nB.TXT\n",
         "IN_FILE: \nIN_FILE: \nIN_FILE: \nOUT_FILE: \nOUT_FILE: \n" + RESTORED, "B.TXT"},
        {"a last line without a line end", {}, "A.SQ A.TXT", "IN_FILE: \n" + RESTORED, "A.TXT"},
        {"answers ending in a carriage return", {}, "A.SQ\r\nA.TXT\r\n", "IN_FILE: \nOUT_FILE: \n" + RESTORED, "A.TXT"},
        {"126 characters of an answer are kept", {}, "A.SQ" + std::string(120, ' ') + "B.TXT\n",
         "IN_FILE: \n" + RESTORED, "B"}, // "B." has an empty extension
    };
    for (const PARAMETER_CASE& c : cases) EXPECT_PARAMETERS(c);
}

TEST(Parameters, AnEndedConsoleInputStopsTheRun) {
    // The prompt is shown before the read that fails, so the last prompt in the console tells
    // which name was missing. The end of input must stop the run, since asking again as after an
    // empty answer would go on forever. No output has been made by then.
    const PARAMETER_CASE cases[] = {
        {"at the first prompt", {}, "", "IN_FILE: \n" + CONSOLE_ENDED, nullptr},
        {"at the second prompt", {"A.SQ"}, "", "OUT_FILE: \n" + CONSOLE_ENDED, nullptr},
        {"after one answer", {}, "A.SQ\n", "IN_FILE: \nOUT_FILE: \n" + CONSOLE_ENDED, nullptr},
        {"after an empty answer", {}, "\n", "IN_FILE: \nIN_FILE: \n" + CONSOLE_ENDED, nullptr},
    };
    for (const PARAMETER_CASE& c : cases) EXPECT_PARAMETERS(c);
}

} // namespace
