// The fuzz target: one whole restore of the input inside this process, in a
// private directory made once, then the reference decoder on the same input.
// Any difference in the console, the exit status, the output file or the
// input file aborts the run, and libFuzzer keeps the input as a crash. The
// low bit of the checksum, which the restore never reads, chooses whether the
// plain walk restores the first bytes, as the program runs, or the table
// decoder starts at the first byte, so that short inputs reach it too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "restore/driver.h"
#include "tests/support/in_process_restore.h"

namespace {

char DIRECTORY[4096];

void REMOVE_DIRECTORY() {
    std::error_code ignored;
    std::filesystem::remove_all(DIRECTORY, ignored);
}

const char* PRIVATE_DIRECTORY() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sqrestore-fuzz-XXXXXX").string();
    if (pattern.size() >= sizeof DIRECTORY || !mkdtemp(pattern.data())) std::abort();
    pattern.copy(DIRECTORY, pattern.size());
    std::atexit(REMOVE_DIRECTORY);
    return DIRECTORY;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string directory = PRIVATE_DIRECTORY();
    static const uint32_t program_plain_walk = PLAIN_WALK_BYTES;
    PLAIN_WALK_BYTES = size > 2 && (data[2] & 1) ? 0 : program_plain_walk;
    BYTES input(data, data + size);
    RESTORE_OUTCOME got = RESTORE_IN_PROCESS(directory, input);
    std::string differences = DIFFERENCES(got, EXPECTED_OUTCOME(input, REFERENCE_RESTORE(input)));
    if (!differences.empty()) {
        std::fprintf(stderr, "the restore differs from the reference decoder:\n%s", differences.c_str());
        std::abort();
    }
    return 0;
}
