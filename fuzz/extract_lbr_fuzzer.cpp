// The fuzz target of sqextract over libraries: any bytes as a library,
// restored inside this process into a directory with --keep-broken and -f,
// with and without --into-folders, and listed and tested, in a private
// directory made once. Whatever the directory says, the run must end with
// a status of 0, 1 or 2, say every problem on standard error and nothing on
// standard output, and leave nothing but files in the output directory
// (and under --into-folders the one folder of the library): no file beside
// it, no link, nothing outside it. Inputs that are no library are left
// out, since extract_fuzzer tries those. The first byte of the input chooses
// how the members arrive (the most bytes a read); seeds come from the
// library builder (make_lbr_seeds).
#include <sqdecode.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "extract/settings.h"
#include "tests/support/in_process.h"
#include "tests/support/in_process_extract.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

void require(bool holds, const char* what, const EXTRACT_RUN& run) {
    if (holds) return;
    std::fprintf(stderr, "sqextract over a library: %s (status %d)\n%s", what, run.status, run.err.c_str());
    std::abort();
}

// What the output directory holds: only plain files, in `folders` levels.
bool only_files(const fs::path& folder, int folders) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_symlink()) return false;
        if (entry.is_directory() ? folders == 0 || !only_files(entry.path(), folders - 1) : !entry.is_regular_file())
            return false;
    }
    return true;
}

void check_run(const std::vector<std::string>& arguments, const run_tuning& tuning, bool writes, int folders) {
    EXTRACT_RUN run = RUN_SQEXTRACT_IN_PROCESS(arguments, tuning);
    require(run.status >= 0 && run.status <= 2, "an exit status of none of the run's", run);
    require(run.status == 0 || !run.err.empty(), "a problem without a message", run);
    require(arguments[0] == "-l" || run.out.empty(), "standard output written without -l", run);
    size_t names = 0;
    for (const auto& entry : fs::directory_iterator(".")) {
        (void)entry;
        ++names;
    }
    require(names == 2, "a name made beside the output directory", run);
    require(only_files("out", folders), "something other than files in the output directory", run);
    require(writes || fs::is_empty("out"), "a file written by -l or -t", run);
    fs::remove_all("out");
    fs::create_directory("out");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (sq_lbr_recognise(data, size, size, nullptr) == SQ_LBR_NOT_LIBRARY) return 0;
    static SCRATCH_DIRECTORY directory;
    static const bool made = fs::create_directory(directory.FULL_NAME("out"));
    (void)made;
    directory.PUT("LIB.LBR", BYTES(data, data + size));
    static const size_t read_sizes[] = {SIZE_MAX, 1, 7, 128, 1000};
    run_tuning tuning;
    tuning.read_size = read_sizes[data[1] % 5];
    CURRENT_DIRECTORY inside(directory.path);
    check_run({"-d", "out", "-f", "--keep-broken", "LIB.LBR"}, tuning, true, 0);
    check_run({"-d", "out", "--into-folders", "--text", "LIB.LBR"}, tuning, true, 1);
    check_run({"-l", "LIB.LBR"}, tuning, false, 0);
    check_run({"-t", "-m", "*.?Q?", "LIB.LBR"}, tuning, false, 0);
    return 0;
}
