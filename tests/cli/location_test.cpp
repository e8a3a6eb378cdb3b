// The report's third line names the place in the program where the run
// stopped, by numbers that only the build knows. What a user can rely on: it
// is the same on every run and for every stop at one place, whatever the
// fault there, and it differs from one place to another.
#include <gtest/gtest.h>

#include <map>

#include "tests/cli/expect_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// Cases with the same place must give the same location line, and cases with different places
// different lines. The input is stored as A.SQ even when the arguments name another file.
struct STOP {
    const char* place;
    const char* label;
    BYTES input; // A.SQ
    std::vector<std::string> arguments;
    RUN_OPTIONS options;
};

RUN_OPTIONS ANSWERS(const std::string& answers) {
    RUN_OPTIONS options;
    options.standard_input = answers;
    return options;
}

RUN_OPTIONS FILE_SIZE_LIMIT(long long limit) {
    RUN_OPTIONS options;
    options.file_size_limit = limit;
    return options;
}

// Each call works in a new directory, so a second run of the same stop does not meet an output
// left by the first. The two checks here do not end the function, and the caller has to test for
// an empty line itself.
std::string LOCATION_OF(const STOP& stop) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", stop.input);
    RUN_RESULT result = RUN_PROGRAM(directory, stop.arguments, stop.options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    return LOCATION_LINE(result.out);
}

TEST(Location, NamesThePlaceOfTheStop) {
    // With the final 26 this restores to 1100 bytes: two blocks of 512 and a last one of 76. A
    // limit of 700 falls in the second block, which is written while restoring. Limits of 1030 and
    // 1099 fall in the last block, which is written at the close.
    const BYTES text = RANDOM_BYTES(1099, 31);
    const BYTES squeezed = SQUEEZE(text, "L");
    const std::vector<std::string> both = {"A.SQ", "A.TXT"};
    // Input that ends at the first prompt and input that ends after an empty or blank answer count
    // as two places. For OUT_FILE the place is the same whether IN_FILE came from the arguments or
    // from an answer.
    const STOP stops[] = {
        {"open of IN_FILE", "no such file", squeezed, {"NONE.SQ", "A.TXT"}, {}},
        {"open of IN_FILE", "a base name too long", squeezed, {"ABCDEFGHI.SQ", "A.TXT"}, {}},
        {"open of OUT_FILE", "the input as the output", squeezed, {"A.SQ", "A.SQ"}, {}},
        {"open of OUT_FILE", "an extension too long", squeezed, {"A.SQ", "A.TXTX"}, {}},
        {"magic", "a text", AS_BYTES("plain text"), both, {}},
        {"magic", "the magic in the other byte order", {0xFF, 0x76, 0, 0}, both, {}},
        {"tree size", "node count -1", {0x76, 0xFF, 0, 0, 0, 0xFF, 0xFF}, both, {}},
        {"tree size", "node count 257", {0x76, 0xFF, 0, 0, 0, 0x01, 0x01}, both, {}},
        {"tree", "a child 256", SQUEEZED_FILE("T", {{256, LEAF(256)}}, {0}), both, {}},
        {"read in the data", "cut early", BYTES(squeezed.begin(), squeezed.end() - 300), both, {}},
        {"read in the data", "cut late", BYTES(squeezed.begin(), squeezed.end() - 1), both, {}},
        {"block written while restoring", "a file-size limit", squeezed, both, FILE_SIZE_LIMIT(700)},
        {"block written while restoring", "the output on the line", squeezed, {"A.SQ", "LINE"}, {}},
        {"close of OUT_FILE", "a file-size limit below the last block", squeezed, both, FILE_SIZE_LIMIT(1030)},
        {"close of OUT_FILE", "a file-size limit one byte short", squeezed, both, FILE_SIZE_LIMIT(1099)},
        {"prompt for IN_FILE", "no answer", squeezed, {}, ANSWERS("")},
        {"name of IN_FILE", "no answer after an empty one", squeezed, {}, ANSWERS("\n")},
        {"name of IN_FILE", "no answer after a blank one", squeezed, {}, ANSWERS(" \t\n")},
        {"prompt for OUT_FILE", "no answer", squeezed, {"A.SQ"}, ANSWERS("")},
        {"prompt for OUT_FILE", "no answer after IN_FILE's", squeezed, {}, ANSWERS("A.SQ\n")},
    };
    // One map finds a place with two lines, the other a line with two places. Together they
    // require one line for each place and one place for each line.
    std::map<std::string, std::string> line_of_place;
    std::map<std::string, std::string> place_of_line;
    for (const STOP& stop : stops) {
        SCOPED_TRACE(std::string(stop.place) + ": " + stop.label);
        std::string line = LOCATION_OF(stop);
        // An empty line must end the test here, or it would be recorded as the line of this place.
        ASSERT_NE(line, "") << "no well-formed location line";
        EXPECT_EQ(LOCATION_OF(stop), line) << "another line on the next run";
        // emplace leaves an entry that is already there and returns it. The first stop at a place
        // is thus compared with itself and passes, and later ones are compared with the first.
        auto known = line_of_place.emplace(stop.place, line);
        EXPECT_EQ(known.first->second, line) << "another line for the same place";
        auto owner = place_of_line.emplace(line, stop.place);
        EXPECT_EQ(owner.first->second, stop.place) << "the same line as another place";
    }
}

} // namespace
