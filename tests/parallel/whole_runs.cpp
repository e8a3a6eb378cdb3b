// The runs in the scratch directory, and the search for the file that makes
// two of them differ.
#include "tests/parallel/whole_runs.h"

#include <cstdio>

#include "tests/support/in_process.h"
#include "tests/support/in_process_extract.h"

namespace {

// Where two texts first differ, or empty.
std::string FIRST_DIFFERENCE(const char* what, const std::string& got, const std::string& expected) {
    if (got == expected) return "";
    // Equal texts have returned already, so the loop stops at a differing byte or at the end of
    // the shorter text: "abc" against "abcd" gives byte 3.
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return std::string(what) + ": " + std::to_string(got.size()) + " bytes where " + std::to_string(expected.size()) +
           " were expected, the first difference at byte " + std::to_string(at) + "\n";
}

// Empty exactly when output, error and status all agree; the options and tuning are left out, as
// the runs compared are meant to differ in them.
std::string DIFFERENCES(const WHOLE_EXTRACT& got, const WHOLE_EXTRACT& expected) {
    std::string differences = FIRST_DIFFERENCE("standard output", got.out, expected.out) +
                              FIRST_DIFFERENCE("standard error", got.err, expected.err);
    if (got.status != expected.status)
        differences += "status " + std::to_string(got.status) + " where " + std::to_string(expected.status) +
                       " was expected\n";
    return differences;
}

} // namespace

void INPUT_FILES::ADD(const BYTES& bytes) {
    char name[32];
    // The number is the count of names before this one is added, so the first file is F0000.SQ and
    // no name comes twice.
    std::snprintf(name, sizeof name, "F%04zu.SQ", names.size());
    directory.PUT(name, bytes);
    names.push_back(name);
}

WHOLE_EXTRACT INPUT_FILES::RUN(const std::vector<std::string>& options, const run_tuning& tuning,
                               const std::vector<std::string>& files) const {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), files.empty() ? names.begin() : files.begin(),
                     files.empty() ? names.end() : files.end());
    // The names are relative, so the run must start inside the scratch directory.
    CURRENT_DIRECTORY inside(directory.path);
    EXTRACT_RUN run = RUN_SQEXTRACT_IN_PROCESS(arguments, tuning);
    // The options and tuning go along so that DIFFERENCE can repeat this run on a single file.
    return {run.out, run.err, run.status, options, tuning};
}

std::string INPUT_FILES::DIFFERENCE(const std::vector<std::string>& options, const run_tuning& tuning,
                                    const WHOLE_EXTRACT& expected) const {
    std::string differences = DIFFERENCES(RUN(options, tuning), expected);
    if (differences.empty()) return "";
    for (const std::string& name : names) {
        // `expected` holds the output of all its files together, so both ways are run again on
        // this one.
        std::string alone = DIFFERENCES(RUN(options, tuning, {name}), RUN(expected.options, expected.tuning, {name}));
        if (!alone.empty()) return differences + name + " alone:\n" + alone;
    }
    // Reached when the runs differ only with the files together, as when one file affects the
    // next.
    return differences + "(no file differs alone)\n";
}
