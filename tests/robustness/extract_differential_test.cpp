// sqextract against sqrestore over the table of damaged files, both inside
// this process: wherever sqrestore decodes the end symbol, sqextract restores
// its bytes less the one that came with the end code and judges the
// checksum; wherever sqrestore stops with a report, sqextract reports an
// error too, having restored the same bytes. Each file is restored to
// standard output three ways (as the program runs, after a file that fills
// every entry of the tree; the table decoder from the first byte with the
// input arriving one byte a read; the plain walk alone, three bytes a read)
// and once into a directory, where it leaves its file only when it restored
// well, or what was restored of it with --keep-broken; by turns with -f, and
// through the named temporary file of file systems without unnamed ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "extract/file_driver.h"
#include "extract/host_files.h"
#include "extract/input_stream.h"
#include "tests/support/damaged_files.h"
#include "tests/support/in_process.h"
#include "tests/support/in_process_extract.h"
#include "tests/support/in_process_restore.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

constexpr int MOST_FAILURES_SHOWN = 10;

struct VARIANT {
    TABLE_POLICY policy;
    size_t read_size;
};

const VARIANT AS_THE_PROGRAM_RUNS = {TABLE_TAKES_OVER, INPUT_READ_SIZE};
const VARIANT VARIANTS[] = {
    AS_THE_PROGRAM_RUNS,
    {{0, 0}, 1},
    {{SIZE_MAX, UINT64_MAX}, 3},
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

std::string RESTORED_THREE_WAYS(const EXPECTED_EXTRACT& expected) {
    std::string differences;
    for (const VARIANT& variant : VARIANTS) {
        TABLE_TAKES_OVER = variant.policy;
        INPUT_READ_SIZE = variant.read_size;
        bool first = &variant == VARIANTS;
        differences += DIFFERENCES_ON_STANDARD_OUTPUT(first ? std::vector<std::string>{"FULL.SQ"}
                                                            : std::vector<std::string>{},
                                                      first ? "a" : "", expected);
    }
    TABLE_TAKES_OVER = AS_THE_PROGRAM_RUNS.policy;
    INPUT_READ_SIZE = AS_THE_PROGRAM_RUNS.read_size;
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
            HOST_UNNAMED_TEMPORARIES = number & 1;
            std::string differences = RESTORED_THREE_WAYS(expected) +
                                      DIFFERENCES_INTO_A_DIRECTORY(expected, number & 2, number & 4);
            HOST_UNNAMED_TEMPORARIES = true;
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
