// The fuzz target: one whole restore of the input inside this process, in a
// private directory made once, then the reference decoder on the same input.
// Any difference in the console, the exit status, the output file or the
// input file aborts the run, and libFuzzer keeps the input as a crash. The
// low byte of the checksum, which the restore never reads, chooses the
// decoder's setting: its bit 0 whether the table decoder takes over when
// the library's own rule says, as the program runs, or at the first byte, so
// that short inputs reach it too; its bits 1 to 3 how many walks a round
// runs, and bit 4 whether its pieces may be as small as a byte, so that short
// inputs are cut into pieces too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/decoder_settings.h"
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
    uint8_t choice = size > 2 ? data[2] : 0;
    sq_settings setting = PROGRAM_SETTING;
    if (choice & 1) setting.table_at_once_bytes = setting.table_after_bytes = 0;
    setting.walks = 1 + (choice >> 1 & 7) % MOST_WALKS;
    if (choice & 16) setting.smallest_piece_bytes = 1;
    APPLY(setting);
    BYTES input(data, data + size);
    RESTORE_OUTCOME got = RESTORE_IN_PROCESS(directory, input);
    std::string differences = DIFFERENCES(got, EXPECTED_OUTCOME(input, REFERENCE_RESTORE(input)));
    if (!differences.empty()) {
        std::fprintf(stderr, "the restore differs from the reference decoder:\n%s", differences.c_str());
        std::abort();
    }
    return 0;
}
