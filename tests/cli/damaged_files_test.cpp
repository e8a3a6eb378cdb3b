// A sample of the damaged files run through the built program: the same
// outcome as the reference decoder calls for, console byte for byte, nothing
// on standard error.
#include <gtest/gtest.h>

#include "tests/cli/expect_run.h"
#include "tests/support/damaged_files.h"
#include "tests/support/expected_outcome.h"

namespace {

constexpr size_t SAMPLE_EVERY = 37;

RESTORE_OUTCOME RESTORE_WITH_THE_PROGRAM(const BYTES& input, std::string& standard_error) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", input);
    RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "A.TXT"});
    standard_error = result.err;
    RESTORE_OUTCOME outcome{MASK_LOCATION(result.out), result.status, directory.HAS("A.TXT"), {}, directory.GET("A.SQ")};
    if (outcome.output_made) outcome.output = directory.GET("A.TXT");
    return outcome;
}

TEST(DamagedFiles, ASampleOfEachClassRestoresAsTheReferenceSays) {
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES())
        for (size_t i = 0; i < damage.files.size(); i += SAMPLE_EVERY) {
            const DAMAGED_FILE& file = damage.files[i];
            SCOPED_TRACE(file.label);
            std::string standard_error;
            RESTORE_OUTCOME got = RESTORE_WITH_THE_PROGRAM(file.input, standard_error);
            EXPECT_EQ(DIFFERENCES(got, EXPECTED_OUTCOME(file.input, REFERENCE_RESTORE(file.input))), "");
            EXPECT_EQ(standard_error, "");
        }
}

} // namespace
