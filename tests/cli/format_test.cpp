// The header and the coded data as the program meets them: the stops of the
// header reader, the trees and data that the format allows, inputs cut short,
// and bytes after the end code.
#include <gtest/gtest.h>

#include "tests/cli/expect_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// EXPECT_RESTORE stores each input as A.SQ, so a read past the end of the input is reported under
// that name in all the cases below.
const std::string READ_PAST_END = FILE_REPORT("Operation", "A.SQ", 1107);
const std::string NOT_SQUEEZED = REPORT("Error - file is not a squeezed file", 1);
const std::string BAD_TREE_SIZE = REPORT("Error - File has invalid decode tree size", 2);
const std::string BAD_TREE = REPORT("Error - File has invalid decode tree", 3);

// The output is compared after a stopped run too, so a case that stops inside the data lists the
// bytes restored up to then.
struct FORMAT_CASE {
    const char* label;
    BYTES input;
    std::string console;
    BYTES output;
};

// Builds headers that are wrong on purpose. The rest starts with the two bytes between the magic
// and the name, then the name with its zero, then the node count.
BYTES WITH_MAGIC(BYTES rest) { return JOINED({0x76, 0xFF}, rest); }

void EXPECT_RESTORE(const FORMAT_CASE& c) {
    SCOPED_TRACE(c.label);
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", c.input);
    RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "A.TXT"});
    // The expected status follows from the expected console: a report in it means status 1. A
    // stored name holding this text would therefore be taken for a stop.
    bool stopped = c.console.find("? Error: ") != std::string::npos;
    EXPECT_RUN(result, c.console, stopped ? 1 : 0);
    EXPECT_EQ(directory.GET("A.TXT"), c.output);
    EXPECT_EQ(directory.GET("A.SQ"), c.input);
}

TEST(Header, StopsOrShowsTheStoredName) {
    const BYTES text = AS_BYTES("restored text\n");
    // An end code that comes as a symbol of its own makes the program add one byte 26 to the
    // output.
    const BYTES restored = JOINED(text, {26});
    // The console shows how far a run came: nothing before the whole name is read, the header line
    // before the node count and the tree are checked, the start line only after both. Bits are
    // taken from the low end of each byte: 0x05 gives 1,0,1,0,0,0,0,0 and so BABAAAAA. With 0x04
    // the walk goes 0 to entry 255, 0 from that unfilled entry back to the root, and 1 to the end
    // code. Children {0, 0} lead back to the root until the input runs out.
    const FORMAT_CASE cases[] = {
        {"empty input", {}, READ_PAST_END, {}},
        {"magic in the other byte order", {0xFF, 0x76, 0, 0, 0, 0, 0}, NOT_SQUEEZED, {}},
        {"one byte of magic", {0x76}, READ_PAST_END, {}},
        {"magic only", {0x76, 0xFF}, READ_PAST_END, {}},
        {"empty name", SQUEEZE(text, ""), RESTORED_CONSOLE(""), restored},
        {"name of 14 bytes", SQUEEZE(text, "ABCDEFGHIJ.KLM"), RESTORED_CONSOLE("ABCDEFGHIJ.KLM"), restored},
        {"name of 20 bytes shows 14", SQUEEZE(text, "ABCDEFGHIJKLMNOPQRST"), RESTORED_CONSOLE("ABCDEFGHIJKLMN"), restored},
        {"control, lower-case and code-page bytes", SQUEEZE(text, "a\x01\x7F\x80\xE9\xFFz"),
         RESTORED_CONSOLE("a??\x80\xE9\xFFz"), restored},
        {"a name that would retitle the terminal and hide what follows", SQUEEZE(text, "\x1B]0;X\x07\x1B[8m"),
         RESTORED_CONSOLE("?]0;X??[8m"), restored},
        {"node count -1", WITH_MAGIC({0, 0, 'N', 0, 0xFF, 0xFF}), HEADER_LINE("N") + BAD_TREE_SIZE, {}},
        {"node count 257", WITH_MAGIC({0, 0, 'N', 0, 0x01, 0x01}), HEADER_LINE("N") + BAD_TREE_SIZE, {}},
        {"node count 0 and one byte", SQUEEZED_FILE("E", 0, {}, {0xA5}), RESTORED_CONSOLE("E"), {26}},
        {"child 256", SQUEEZED_FILE("T", {{256, LEAF(256)}}, {0}), HEADER_LINE("T") + BAD_TREE, {}},
        {"child 32767 in the second entry", SQUEEZED_FILE("T", {{1, LEAF(256)}, {LEAF(1), 32767}}, {0}),
         HEADER_LINE("T") + BAD_TREE, {}},
        {"child 255 leads to an entry not filled", SQUEEZED_FILE("T", {{255, LEAF(256)}}, {0x04}),
         RESTORED_CONSOLE("T"), {26}},
        {"input ends after the tree", SQUEEZED_FILE("T", {{LEAF(65), LEAF(256)}}),
         RESTORED_CONSOLE("T") + READ_PAST_END, {}},
        {"input ends inside the data", SQUEEZED_FILE("T", {{LEAF('A'), LEAF('B')}}, {0x05}),
         RESTORED_CONSOLE("T") + READ_PAST_END, AS_BYTES("BABAAAAA")},
        {"no leaf can be reached", SQUEEZED_FILE("T", {{0, 0}}, {1, 2, 3}), RESTORED_CONSOLE("T") + READ_PAST_END, {}},
    };
    for (const FORMAT_CASE& c : cases) EXPECT_RESTORE(c);
}

TEST(Header, ReadsTheNodeCountAfterANameOfAnyLength) {
    // Only 14 bytes of the name are shown, but the reader must go on to its zero byte, or it would
    // take name bytes for the node count. A length of 300 is also more than a one-byte counter can
    // hold.
    BYTES name(300, 'n');
    BYTES squeezed = SQUEEZE(AS_BYTES("x"), std::string(name.begin(), name.end()));
    EXPECT_RESTORE({"name of 300 bytes", squeezed, RESTORED_CONSOLE(std::string(14, 'n')), AS_BYTES("x\x1A")});
}

TEST(CodedData, EndsRightAfterTheByteOfTheEndCode) {
    const BYTES text = AS_BYTES("Padding after the end code is not restored.\r\n");
    const BYTES squeezed = SQUEEZE(text, "P");
    // The folded data ends in 0x90, which announces a run count, so the end code arrives where the
    // count is due. The run then ends normally with two Qs and without the byte 26.
    const BYTES end_as_count = SQUEEZE_FOLDED({'Q', 0x90}, "Q");
    const FORMAT_CASE cases[] = {
        {"zero padding", JOINED(squeezed, REPEATED(0, 128)), RESTORED_CONSOLE("P"), JOINED(text, {26})},
        {"0x1A padding", JOINED(squeezed, REPEATED(0x1A, 300)), RESTORED_CONSOLE("P"), JOINED(text, {26})},
        {"random bytes", JOINED(squeezed, RANDOM_BYTES(1000, 3)), RESTORED_CONSOLE("P"), JOINED(text, {26})},
        {"end code as a run count", end_as_count, RESTORED_CONSOLE("Q"), {'Q', 'Q'}},
        {"end code as a run count, then padding", JOINED(end_as_count, REPEATED(0xFF, 64)), RESTORED_CONSOLE("Q"),
         {'Q', 'Q'}},
    };
    for (const FORMAT_CASE& c : cases) EXPECT_RESTORE(c);
}

// An input cut at any length inside the header stops with the read past the
// end; the "File: " line comes once the whole name has been read.
TEST(CutInput, InsideTheHeaderLeavesAnEmptyOutput) {
    const BYTES squeezed = SQUEEZE(AS_BYTES("abc"), "NAME");
    // Four bytes come before the name, which has four letters and a zero, so the name is complete
    // from a cut of 9 on. The coded data of "abc" is one byte: three letters and the end code at
    // two bits each. A cut at header_end would leave the whole header and show the start line as
    // well, so the loop stops before it.
    const size_t name_end = 4 + 4 + 1, header_end = squeezed.size() - 1;
    for (size_t cut = 0; cut < header_end; ++cut) {
        std::string shown = cut >= name_end ? HEADER_LINE("NAME") : "";
        EXPECT_RESTORE({"cut in the header", BYTES(squeezed.begin(), squeezed.begin() + long(cut)),
                        shown + READ_PAST_END, {}});
    }
}

// Cut inside the data, the output keeps exactly the bytes that the walk
// delivered before it needed the missing byte.
TEST(CutInput, InsideTheDataKeepsThePartialOutput) {
    const BYTES squeezed = SQUEEZE(JOINED(AS_BYTES("Runs: "), JOINED(REPEATED('-', 700), RANDOM_BYTES(900, 4, 30))), "CUT");
    const size_t data_start = squeezed.size() - 400; // well inside the coded data
    // The cuts run from 400 down to 30 bytes before the end, so the end code is missing from each
    // input.
    for (size_t cut = data_start; cut < squeezed.size(); cut += 37) {
        BYTES input(squeezed.begin(), squeezed.begin() + long(cut));
        REFERENCE_RESULT expected = REFERENCE_RESTORE(input);
        // The console expected below is fixed, so a cut that stopped the reference decoder in
        // another way would make the case meaningless.
        ASSERT_EQ(expected.stop, REFERENCE_STOP::READ_PAST_END);
        EXPECT_RESTORE({"cut in the data", input, RESTORED_CONSOLE("CUT") + READ_PAST_END, expected.output});
    }
}

} // namespace
