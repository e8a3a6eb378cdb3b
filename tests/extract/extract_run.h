// Black-box runs of the built sqextract, and the check that each of them
// makes: standard output and standard error byte for byte, and the exit status.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

inline RUN_RESULT RUN_SQEXTRACT(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                                RUN_OPTIONS options = {}) {
    options.program = SQEXTRACT_PROGRAM;
    return RUN_PROGRAM(directory, arguments, options);
}

// Empty when the two are equal; else where they first differ, so that a
// long output is not printed whole.
template <typename BYTE_STRING> std::string FIRST_DIFFERENCE(const BYTE_STRING& got, const BYTE_STRING& expected) {
    if (got == expected) return "";
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return std::to_string(got.size()) + " bytes where " + std::to_string(expected.size()) +
           " were expected, the first difference at byte " + std::to_string(at);
}

inline void EXPECT_EXTRACT(const RUN_RESULT& result, const std::string& out, const std::string& err, int status) {
    bool short_enough = out.size() < 2000 && result.out.size() < 2000;
    EXPECT_EQ(FIRST_DIFFERENCE(result.out, out), "") << (short_enough ? result.out + "\nexpected:\n" + out : "");
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.status, status);
}

// The line of a problem with one FILE.
inline std::string PROBLEM_LINE(const std::string& file, const std::string& what) {
    return "sqextract: " + file + ": " + what + "\n";
}
