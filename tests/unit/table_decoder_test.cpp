// The table decoder against the plain walk: whole runs inside the test
// process on random trees and random coded data (damaged trees, entries that
// the header did not fill, leaves below the end symbol, codes longer than the
// table's bits, inputs cut short or padded, the end code as a run count), each
// run once with the table from the first byte, once as the program chooses and
// once with the plain walk alone. All three must show the same console bytes,
// end with the same status and leave the same output; on a disk output that is
// also what the reference decoder restores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "restore/format.h"
#include "tests/support/decoder_settings.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

struct RUN_OUTCOME {
    std::string console;
    int status = -1;
    bool has_output = false;
    BYTES output;

    bool operator==(const RUN_OUTCOME&) const = default;
};

void PrintTo(const RUN_OUTCOME& outcome, std::ostream* out) {
    *out << "status " << outcome.status << ", "
         << (outcome.has_output ? std::to_string(outcome.output.size()) + " bytes of output" : "no output")
         << ", console " << ::testing::PrintToString(outcome.console);
}

// A whole run of the program on IN.SQ, restoring to `out_name`.
RUN_OUTCOME RUN_IN_PROCESS(const BYTES& squeezed, const char* out_name, const sq_settings& setting) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("IN.SQ", squeezed);
    CURRENT_DIRECTORY inside(directory.path);
    APPLY(setting);
    const char* arguments[] = {"IN.SQ", out_name};
    WHOLE_RUN run = RUN_WHOLE_RESTORE(2, arguments);
    RUN_OUTCOME outcome;
    outcome.console = run.console;
    outcome.status = run.status;
    outcome.has_output = directory.HAS(out_name);
    if (outcome.has_output) outcome.output = directory.GET(out_name);
    return outcome;
}

struct RANDOM {
    uint32_t state;
    uint32_t NEXT() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int BELOW(int bound) { return int(NEXT() % uint32_t(bound)); }
};

// Leaves below the end symbol whose low eight bits look like something else:
// 0x90, 26, 0 of 256 + 512, 0xFF.
constexpr int16_t LOW_BYTE_LEAVES[] = {LEAF(0x190), LEAF(0x11A), LEAF(0x300), LEAF(0x7FFF), LEAF(0x1FF)};

// A child of any kind the format allows: an entry (filled or not), a byte, the
// end symbol, or a leaf below it, whose low eight bits may make a marker.
int16_t RANDOM_CHILD(RANDOM& random, int node_count) {
    switch (random.BELOW(11)) {
    case 0:
    case 1:
    case 2: return int16_t(random.BELOW(node_count > 0 ? node_count : 1));
    case 3: return int16_t(random.BELOW(256));
    case 4: return LEAF(RUN_MARKER);
    case 5: return LEAF(256);
    case 6: return int16_t(-258 - random.BELOW(32000));
    case 7: return LOW_BYTE_LEAVES[random.BELOW(5)];
    default: return LEAF(random.BELOW(256));
    }
}

BYTES RANDOM_TREE_FILE(RANDOM& random) {
    int node_count = random.BELOW(8) == 0 ? random.BELOW(257) : random.BELOW(12);
    std::vector<NODE> nodes(static_cast<size_t>(node_count));
    for (NODE& node : nodes) node = {RANDOM_CHILD(random, node_count), RANDOM_CHILD(random, node_count)};
    return SQUEEZED_FILE("TREE", int16_t(node_count), nodes, RANDOM_BYTES(size_t(random.BELOW(3000)), random.NEXT()));
}

// A chain of entries: codes of up to `depth` bits, past the table and past
// the bits that the table decoder holds at once.
BYTES DEEP_TREE_FILE(RANDOM& random) {
    int depth = 2 + random.BELOW(90);
    std::vector<NODE> nodes;
    for (int i = 0; i + 1 < depth; ++i) nodes.push_back({int16_t(i + 1), RANDOM_CHILD(random, 0)});
    nodes.push_back({LEAF(random.BELOW(256)), LEAF(256)});
    return SQUEEZED_FILE("DEEP", nodes, RANDOM_BYTES(size_t(random.BELOW(2000)), random.NEXT(), 1 + random.BELOW(256)));
}

// Decoded bytes with markers and counts anywhere, the end code often right
// after a marker.
BYTES RANDOM_FOLDED_FILE(RANDOM& random) {
    BYTES folded = RANDOM_BYTES(size_t(random.BELOW(6000)), random.NEXT(), 2 + random.BELOW(40));
    for (uint8_t& byte : folded)
        if (random.BELOW(12) == 0) byte = RUN_MARKER;
    if (random.BELOW(3) == 0) folded.push_back(RUN_MARKER);
    return SQUEEZE_FOLDED(folded, "FOLDED");
}

// What the squeezer makes of data with runs, text-like or spread over all
// byte values.
BYTES RANDOM_SQUEEZED_FILE(RANDOM& random) {
    BYTES data;
    while (data.size() < size_t(random.BELOW(40000))) {
        if (random.BELOW(4) == 0) data = JOINED(data, REPEATED(uint8_t(random.BELOW(256)), size_t(random.BELOW(900))));
        else data = JOINED(data, RANDOM_BYTES(size_t(random.BELOW(3000)), random.NEXT(), 2 + random.BELOW(255)));
    }
    return SQUEEZE(data, "DATA");
}

// The file cut inside its coded data, or followed by bytes after the end code.
BYTES CUT_OR_PADDED(RANDOM& random, BYTES file) {
    switch (random.BELOW(4)) {
    case 0: file.resize(file.size() - size_t(random.BELOW(int(file.size() / 2) + 1))); break;
    case 1: file = JOINED(file, RANDOM_BYTES(size_t(random.BELOW(1500)), random.NEXT())); break;
    default: break;
    }
    return file;
}

int STATUS_OF(REFERENCE_STOP stop) { return stop == REFERENCE_STOP::NORMAL ? 0 : 1; }

// The run of each table setting against the plain walk's.
void EXPECT_AS_THE_PLAIN_WALK(const BYTES& input, const char* out_name, const RUN_OUTCOME& plain) {
    for (const sq_settings& setting : TABLE_SETTINGS())
        EXPECT_EQ(RUN_IN_PROCESS(input, out_name, setting), plain) << DESCRIBED(setting);
}

TEST(TableDecoder, RestoresAsThePlainWalkOnRandomInputs) {
    PROGRAM_SETTING_KEPT kept;
    RANDOM random{20240611};
    BYTES (*const makers[])(RANDOM&) = {RANDOM_TREE_FILE, DEEP_TREE_FILE, RANDOM_FOLDED_FILE, RANDOM_SQUEEZED_FILE};
    int normal_ends = 0, stops = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        BYTES input = CUT_OR_PADDED(random, makers[round % 4](random));
        const char* out_name = random.BELOW(6) == 0 ? "USER" : "OUT.TXT";
        RUN_OUTCOME plain = RUN_IN_PROCESS(input, out_name, PLAIN_WALK_ONLY);
        EXPECT_AS_THE_PLAIN_WALK(input, out_name, plain);
        if (std::string(out_name) == "OUT.TXT") {
            REFERENCE_RESULT expected = REFERENCE_RESTORE(input);
            EXPECT_EQ(plain.output, expected.output);
            EXPECT_EQ(plain.status, STATUS_OF(expected.stop));
        }
        (plain.status == 0 ? normal_ends : stops)++;
    }
    EXPECT_GT(normal_ends, 40); // both ways of ending are well represented
    EXPECT_GT(stops, 40);
}

// Runs that cross many blocks of both files, with runs of copies that reach
// over the end of an output block.
TEST(TableDecoder, RestoresLongInputsAcrossBlocks) {
    PROGRAM_SETTING_KEPT kept;
    RANDOM random{77};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        BYTES data;
        while (data.size() < 200000) {
            data = JOINED(data, RANDOM_BYTES(size_t(random.BELOW(5000)), random.NEXT(), 2 + random.BELOW(255)));
            data = JOINED(data, REPEATED(uint8_t(random.BELOW(256)), size_t(random.BELOW(1200))));
        }
        BYTES input = SQUEEZE(data, "LONG");
        if (round % 2) input.resize(input.size() - 7);
        RUN_OUTCOME plain = RUN_IN_PROCESS(input, "OUT.TXT", PLAIN_WALK_ONLY);
        EXPECT_AS_THE_PLAIN_WALK(input, "OUT.TXT", plain);
        EXPECT_EQ(plain.output, REFERENCE_RESTORE(input).output);
        EXPECT_EQ(plain.status, round % 2);
    }
}

} // namespace
