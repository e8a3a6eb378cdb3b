// The segment pipeline inside a whole run: every damaged and random file of
// the differential tables, and good files of many segments, restored to
// standard output in one run of sqextract with every file in segments, from
// segments of a byte up and on 2 to 8 threads, gives the same bytes, the same
// messages and the same status as the run of one thread with the plain walk
// alone (one thread restores no file in segments). A file of many segments
// goes through the ring of slots again and again; a damaged one reaches the
// walks that do not meet, codes that run past the data, an end code where a
// run count belongs and data that end before the end code.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/parallel/whole_runs.h"
#include "tests/support/damaged_files.h"
#include "tools/squeezer.h"

namespace {

// The run of one thread, the plain walk alone.
run_tuning PLAIN_WALK() {
    run_tuning tuning;
    tuning.decoder.table_at_once_bytes = SIZE_MAX;
    tuning.decoder.table_after_bytes = UINT64_MAX;
    return tuning;
}

// Every file in segments of `bytes`.
run_tuning IN_SEGMENTS(size_t bytes) {
    run_tuning tuning;
    tuning.segments_from = 0;
    tuning.segment_bytes = bytes;
    return tuning;
}

// Each number of threads from 2 to 8 and each size of segment, from a byte
// up: every file goes through each of them, in runs of a pair each.
const std::pair<int, size_t> EVERY_THREADS_AND_SIZE[] = {{2, 1}, {3, 2}, {4, 3}, {5, 5}, {6, 17}, {7, 200}, {8, 1}};

TEST(Segments, EveryDamagedAndRandomFileAsThePlainWalkRestoresIt) {
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES()) {
        SCOPED_TRACE(damage.name);
        INPUT_FILES inputs;
        for (const DAMAGED_FILE& file : damage.files) inputs.ADD(file.input);
        const WHOLE_EXTRACT expected = inputs.RUN({"-c", "-T", "1"}, PLAIN_WALK());
        for (auto [threads, bytes] : EVERY_THREADS_AND_SIZE)
            ASSERT_EQ(inputs.DIFFERENCE({"-c", "-T", std::to_string(threads)}, IN_SEGMENTS(bytes), expected), "")
                << threads << " threads, segments of " << bytes << " bytes";
    }
}

TEST(Segments, GoodFilesOfManySegments) {
    BYTES binary;
    for (int part = 0; part < 40; ++part)
        binary = JOINED(binary, part % 3 ? RANDOM_BYTES(4000, uint32_t(part), 2 + part * 6) : REPEATED(uint8_t(part), 900));
    INPUT_FILES inputs;
    inputs.ADD(SQUEEZE(RANDOM_BYTES(300000, 3, 40), "TEXT"));
    inputs.ADD(SQUEEZE(binary, "BINARY"));
    inputs.ADD(SQUEEZE(REPEATED('z', 100000), "RUN"));
    inputs.ADD(SQUEEZE(RANDOM_BYTES(50000, 4, 2), "TWO"));
    inputs.ADD(SQUEEZE(BYTES{}, "EMPTY"));
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"-c"}, {"-t", "-v"}, {"-l"}}) {
        std::vector<std::string> one = mode;
        one.insert(one.end(), {"-T", "1"});
        const WHOLE_EXTRACT expected = inputs.RUN(one, PLAIN_WALK());
        for (int threads : {2, 3, 8})
            for (size_t bytes : {size_t(7), size_t(1000), size_t(65536)}) {
                std::vector<std::string> many = mode;
                many.insert(many.end(), {"-T", std::to_string(threads)});
                ASSERT_EQ(inputs.DIFFERENCE(many, IN_SEGMENTS(bytes), expected), "")
                    << mode[0] << ", " << threads << " threads, segments of " << bytes << " bytes";
            }
    }
}

// Runs so long that one segment restores many output buffers: its true
// symbols are cut into many pieces, runs and markers across the cuts, and
// the pieces go out in order; with --text the file's decoder expands them
// in order.
TEST(Segments, ManyPiecesOfOneSegment) {
    BYTES runs;
    for (int part = 0; part < 150; ++part)
        runs = JOINED(runs, JOINED(REPEATED(uint8_t(part * 7), 20000 + part), RANDOM_BYTES(50, uint32_t(part))));
    INPUT_FILES inputs;
    inputs.ADD(SQUEEZE(runs, "RUNS"));
    inputs.ADD(SQUEEZE(JOINED(REPEATED('\r', 300000), BYTES{'\n', 0x90, 0x1A}), "CR.TXT"));
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"-c"}, {"-t", "-v"}, {"-c", "--text"}}) {
        std::vector<std::string> one = mode;
        one.insert(one.end(), {"-T", "1"});
        const WHOLE_EXTRACT expected = inputs.RUN(one, PLAIN_WALK());
        for (int threads : {2, 4, 8})
            for (size_t bytes : {size_t(512), size_t(65536)}) {
                std::vector<std::string> many = mode;
                many.insert(many.end(), {"-T", std::to_string(threads)});
                ASSERT_EQ(inputs.DIFFERENCE(many, IN_SEGMENTS(bytes), expected), "")
                    << mode.back() << ", " << threads << " threads, segments of " << bytes << " bytes";
            }
    }
}

} // namespace
