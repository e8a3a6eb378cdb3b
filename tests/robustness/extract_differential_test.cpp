// sqextract against sqrestore over the table of damaged files, both inside
// this process: wherever sqrestore decodes the end symbol, sqextract restores
// its bytes less the one that came with the end code and judges the
// checksum; wherever sqrestore stops with a report, sqextract reports an
// error too, having restored the same bytes. Each file is restored to
// standard output four ways (as the program runs, after a file that fills
// every entry of the tree; the table decoder from the first byte with the
// input arriving one byte a read; the same with six walks on pieces of a
// byte and more, 64 bytes a read, so that the table decoder has spans to
// work on; the plain walk alone, three bytes a read) and twice into a
// directory, where it leaves its file only when it restored well, or what
// was restored of it with --keep-broken; by turns with -f, and through the
// named temporary file of file systems without unnamed ones; the second time
// on three threads in segments of a few bytes, its output written behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "extract/settings.h"
#include "tests/support/damaged_files.h"
#include "tests/support/in_process.h"
#include "tests/support/in_process_extract.h"
#include "tests/support/in_process_restore.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int MOST_FAILURES_SHOWN = 10;

// The decoder's settings with the table decoder from the first byte, or
// with the plain walk alone, and how many bytes a read gives at most.
run_tuning TUNED(size_t table_at_once_bytes, uint64_t table_after_bytes, size_t read_size) {
    run_tuning tuning;
    tuning.decoder.table_at_once_bytes = table_at_once_bytes;
    tuning.decoder.table_after_bytes = table_after_bytes;
    tuning.read_size = read_size;
    return tuning;
}

// The same with `walks` walks on pieces of `smallest_piece_bytes` or more.
run_tuning WITH_WALKS(run_tuning tuning, unsigned walks, size_t smallest_piece_bytes) {
    tuning.decoder.walks = walks;
    tuning.decoder.smallest_piece_bytes = smallest_piece_bytes;
    return tuning;
}

const run_tuning VARIANTS[] = {
    run_tuning{},
    TUNED(0, 0, 1),
    WITH_WALKS(TUNED(0, 0, 64), 6, 1),
    TUNED(SIZE_MAX, UINT64_MAX, 3),
};

// A file of a full tree, every entry filled, which restores as "a" and leaves
// 'a' as the run byte: the file after it in the same run must not see either.
BYTES FULL_TREE_FILE() {
    std::vector<NODE> nodes(256, {LEAF('Z'), 7});
    nodes[0] = {LEAF('a'), LEAF(256)};
    BYTES file = SQUEEZED_FILE("FULL", nodes, {0x02});
    file[2] = 'a';
    return file;
}

std::string RESTORED_EVERY_WAY(const EXPECTED_EXTRACT& expected) {
    std::string differences;
    for (const run_tuning& variant : VARIANTS) {
        bool first = &variant == VARIANTS;
        differences += DIFFERENCES_ON_STANDARD_OUTPUT(first ? std::vector<std::string>{"FULL.SQ"}
                                                            : std::vector<std::string>{},
                                                      first ? "a" : "", expected, variant);
    }
    return differences;
}

TEST(ExtractDifferential, EachDamagedFileAsSqrestoreRestoredIt) {
    SCRATCH_DIRECTORY directory;
    fs::create_directory(directory.FULL_NAME("out"));
    directory.PUT("FULL.SQ", FULL_TREE_FILE());
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES()) {
        SCOPED_TRACE(damage.name);
        std::map<std::string, int> problems;
        int failures = 0, number = 0;
        for (const DAMAGED_FILE& file : damage.files) {
            RESTORE_OUTCOME sqrestore = RESTORE_IN_PROCESS(directory.path, file.input);
            EXPECTED_EXTRACT expected =
                EXPECTED_FROM_SQRESTORE(file.input, sqrestore, REFERENCE_RESTORE(file.input).end_as_count);
            directory.PUT("A.SQ", file.input);
            CURRENT_DIRECTORY inside(directory.path);
            ++number;
            run_tuning into_a_directory;
            into_a_directory.unnamed_temporaries = number & 1;
            run_tuning in_segments = into_a_directory;
            in_segments.segments_from = 0;
            in_segments.segment_bytes = 1 + size_t(number) % 7;
            std::string differences =
                RESTORED_EVERY_WAY(expected) +
                DIFFERENCES_INTO_A_DIRECTORY(expected, number & 2, number & 4, into_a_directory) +
                DIFFERENCES_INTO_A_DIRECTORY(expected, number & 4, number & 2, in_segments, {"-T", "3"});
            if (!differences.empty() && ++failures <= MOST_FAILURES_SHOWN)
                ADD_FAILURE() << file.label << ": expected status " << expected.status << ", "
                              << expected.restored.size() << " bytes, " << expected.problem << "\n"
                              << differences;
            ++problems[expected.problem.empty() ? "restored" : expected.problem];
        }
        EXPECT_EQ(failures, 0);
        std::printf("%s: %zu files\n", damage.name, damage.files.size());
        for (const auto& [problem, count] : problems) std::printf("  %6d %s\n", count, problem.c_str());
    }
}

} // namespace
