// The fuzz target of sqextract: each input restored inside this process by
// sqrestore, then by sqextract to standard output and into a directory, in a
// private directory made once. What sqextract restores and reports must be
// what sqrestore's outcome calls for (tests/support/in_process_extract.h);
// any difference aborts the run, and libFuzzer keeps the input as a crash.
// The high byte of the checksum chooses how the input arrives (the most
// bytes a read) and whether the table decoder starts at the first byte, so
// that short inputs reach the refills and the table decoder too; the low byte
// chooses -f, --keep-broken and the named temporary file of file systems
// without unnamed ones, and the threads of -T, with the file in segments of a
// few bytes when there are more than one. An input that sqextract reads as a
// CP/M library is left out: sqrestore knows no libraries.
#include <sqdecode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "extract/settings.h"
#include "tests/support/in_process.h"
#include "tests/support/in_process_extract.h"
#include "tests/support/in_process_restore.h"
#include "tests/support/program_run.h"

namespace {

// A name that no file system takes is not one for the directory.
bool STORED_NAME_FITS(const uint8_t* data, size_t size) {
    if (size <= 4) return true;
    const void* end = std::memchr(data + 4, 0, size - 4);
    return end && static_cast<const uint8_t*>(end) - (data + 4) < 250;
}

run_tuning HOW_IT_ARRIVES(uint8_t choice) {
    static const size_t read_sizes[] = {SIZE_MAX, 1, 2, 7, 64, 1000};
    run_tuning tuning;
    if (choice & 0x80) tuning.decoder.table_at_once_bytes = tuning.decoder.table_after_bytes = 0;
    tuning.read_size = read_sizes[(choice & 0x7F) % 6];
    return tuning;
}

// -T, and segments of a few bytes up for more than one thread.
std::vector<std::string> THREADS(uint8_t choice, run_tuning& tuning) {
    static const char* const threads[] = {"1", "1", "2", "3", "4", "8", "2", "5"};
    static const size_t segment_bytes[] = {1, 3, 17, 4096};
    const char* chosen = threads[(choice >> 3) & 7];
    if (chosen[0] != '1') {
        tuning.segments_from = 0;
        tuning.segment_bytes = segment_bytes[choice >> 6];
    }
    return {"-T", chosen};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (sq_lbr_recognise(data, size, size, nullptr) != SQ_LBR_NOT_LIBRARY) return 0; // a library, not a squeezed file
    static SCRATCH_DIRECTORY directory;
    static const bool made = std::filesystem::create_directory(directory.FULL_NAME("out"));
    (void)made;
    BYTES input(data, data + size);
    RESTORE_OUTCOME sqrestore = RESTORE_IN_PROCESS(directory.path, input);
    EXPECTED_EXTRACT expected = EXPECTED_FROM_SQRESTORE(input, sqrestore, REFERENCE_RESTORE(input).end_as_count);
    directory.PUT("A.SQ", input);
    run_tuning tuning = HOW_IT_ARRIVES(size > 3 ? data[3] : 0);
    const uint8_t choice = size > 2 ? data[2] : 0;
    const std::vector<std::string> threads = THREADS(choice, tuning);
    std::string differences;
    {
        CURRENT_DIRECTORY inside(directory.path);
        differences = DIFFERENCES_ON_STANDARD_OUTPUT({}, "", expected, tuning, threads);
        tuning.unnamed_temporaries = !(choice & 4);
        if (STORED_NAME_FITS(data, size))
            differences += DIFFERENCES_INTO_A_DIRECTORY(expected, choice & 2, choice & 1, tuning, threads);
    }
    if (!differences.empty()) {
        std::fprintf(stderr, "sqextract differs from what sqrestore calls for: status %d, %zu bytes, %s\n%s",
                     expected.status, expected.restored.size(), expected.problem.c_str(), differences.c_str());
        std::abort();
    }
    return 0;
}
