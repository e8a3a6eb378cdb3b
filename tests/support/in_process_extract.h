// sqextract inside the test process: a whole run with standard output and
// standard error captured, and what a run must give for a squeezed file,
// derived from what sqrestore made of the same file. The table of damaged
// files and the fuzz target run both programs in one process. A run is
// given the tuning of its settings (extract/settings.h): how the input
// arrives, when the table decoder takes over, which temporary file it makes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "extract/settings.h"
#include "tests/support/expected_outcome.h"

struct EXTRACT_RUN {
    int status = -1;
    std::string out, err;
};

// A whole run in the current directory, as "sqextract ARGUMENTS..." makes it.
EXTRACT_RUN RUN_SQEXTRACT_IN_PROCESS(const std::vector<std::string>& arguments, const run_tuning& tuning = {});

// What sqextract restores of a file and says about it.
struct EXPECTED_EXTRACT {
    BYTES restored;      // the bytes restored, to standard output or into a file
    std::string problem; // after "sqextract: FILE: ", or empty
    int status = 0;
    bool header_read = false; // so a file is made, and --keep-broken keeps it
};

// Where sqrestore decoded the end symbol, sqextract restores its bytes less
// the last, the one that came with the end code, and then judges the
// checksum, or refuses an end code that came as a run count. Where sqrestore
// stopped with a report, sqextract reports an error, having restored the same
// bytes; shorter than the magic, a file is not squeezed, a warning. (A file
// whose first entry is a CP/M library's is read as a library instead, which
// sqrestore knows nothing of: sq_lbr_recognise tells such files.)
EXPECTED_EXTRACT EXPECTED_FROM_SQRESTORE(const BYTES& input, const RESTORE_OUTCOME& sqrestore, bool end_as_count);

// The differences, one line each, of a run "sqextract -c FILE... A.SQ" in the
// current directory from what is expected of A.SQ; the files before it are
// good files that restore as `before`. Empty when there are none. `options`
// come first (-T N).
std::string DIFFERENCES_ON_STANDARD_OUTPUT(const std::vector<std::string>& files_before, const std::string& before,
                                           const EXPECTED_EXTRACT& expected, const run_tuning& tuning = {},
                                           const std::vector<std::string>& options = {});
// The same for "sqextract -d out A.SQ [-f] [--keep-broken]": the run leaves
// the file of A.SQ in the directory "out" of the current directory only when
// it restored well, or with --keep-broken what was restored of it; "out" is
// empty again afterwards.
std::string DIFFERENCES_INTO_A_DIRECTORY(const EXPECTED_EXTRACT& expected, bool replace, bool keep_broken,
                                         const run_tuning& tuning = {}, const std::vector<std::string>& options = {});
