// Whole runs of sqextract inside the test process over files of a scratch
// directory, and what differs between two of them.
#pragma once
#include <string>
#include <vector>

#include "extract/settings.h"
#include "tests/support/program_run.h"

// What a run showed, its standard output and error and its status, and how
// it was asked for.
struct WHOLE_EXTRACT {
    std::string out, err;
    int status = -1;
    std::vector<std::string> options;
    run_tuning tuning;
};

// Input files F0000.SQ, F0001.SQ, ... in a scratch directory of their own.
struct INPUT_FILES {
    SCRATCH_DIRECTORY directory;
    std::vector<std::string> names;

    void ADD(const BYTES& bytes);
    // "sqextract OPTIONS... FILES..." in the directory, every file when none
    // is named.
    WHOLE_EXTRACT RUN(const std::vector<std::string>& options, const run_tuning& tuning,
                      const std::vector<std::string>& files = {}) const;
    // Empty when that run shows what `expected` shows; else how it differs,
    // and the first file that differs when each is run alone both ways.
    std::string DIFFERENCE(const std::vector<std::string>& options, const run_tuning& tuning,
                           const WHOLE_EXTRACT& expected) const;
};
