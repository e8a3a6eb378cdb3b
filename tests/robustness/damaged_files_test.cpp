// The table of damaged files, each restored inside this process and compared
// with the reference decoder: the console byte for byte, the exit status, the
// output holding exactly the bytes restored before the stop, the input
// unchanged. Each class must reach the kinds of end that its damage leads to,
// and the tally of how its files ended is printed. Every file is restored as
// the program runs, and with the table decoder from the first byte with every
// number of walks on pieces of any size.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/support/damaged_files.h"
#include "tests/support/decoder_settings.h"
#include "tests/support/in_process_restore.h"
#include "tests/support/program_run.h"

namespace {

constexpr int MOST_FAILURES_SHOWN = 10;

void EXPECT_AS_THE_REFERENCE(const SCRATCH_DIRECTORY& directory, const DAMAGE_CLASS& damage,
                             const sq_settings& setting) {
    std::map<REFERENCE_STOP, int> ends;
    int failures = 0;
    for (const DAMAGED_FILE& file : damage.files) {
        REFERENCE_RESULT reference = REFERENCE_RESTORE(file.input);
        RESTORE_OUTCOME got = RESTORE_IN_PROCESS(directory.path, file.input);
        std::string differences = DIFFERENCES(got, EXPECTED_OUTCOME(file.input, reference));
        if (!differences.empty() && ++failures <= MOST_FAILURES_SHOWN) ADD_FAILURE() << file.label << "\n" << differences;
        ++ends[reference.stop];
    }
    EXPECT_EQ(failures, 0);
    for (REFERENCE_STOP stop : damage.reached) EXPECT_GT(ends[stop], 0) << "no file ends in " << STOP_NAME(stop);
    std::printf("%s (%s): %zu files\n", damage.name, DESCRIBED(setting).c_str(), damage.files.size());
    for (const auto& [stop, count] : ends) std::printf("  %6d %s\n", count, STOP_NAME(stop));
}

TEST(DamagedFiles, EachEndsAsTheReferenceSaysWithNothingLost) {
    SCRATCH_DIRECTORY directory;
    PROGRAM_SETTING_KEPT kept;
    const std::vector<DAMAGE_CLASS> classes = DAMAGE_CLASSES();
    for (const sq_settings& setting : TABLE_SETTINGS()) {
        APPLY(setting);
        for (const DAMAGE_CLASS& damage : classes) {
            SCOPED_TRACE(std::string(damage.name) + ", " + DESCRIBED(setting));
            EXPECT_AS_THE_REFERENCE(directory, damage, setting);
        }
    }
}

} // namespace
