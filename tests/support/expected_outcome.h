// The outcome of a run of "sqrestore A.SQ A.TXT" as the tests compare it, and
// the outcome that the reference decoder's result calls for.
#pragma once
#include <string>

#include "tests/support/reference_decoder.h"

struct RESTORE_OUTCOME {
    std::string console;      // standard output, the stack field masked
    int status = -1;          // the exit status that the run ended with
    bool output_made = false; // A.TXT exists
    BYTES output;             // A.TXT
    BYTES input;              // A.SQ after the run
    bool operator==(const RESTORE_OUTCOME&) const = default;
};

// The console, status and output that the reference's result calls for, the
// input unchanged.
RESTORE_OUTCOME EXPECTED_OUTCOME(const BYTES& input, const REFERENCE_RESULT& reference);

// How a run stopped, in a few words, for tallies and messages.
const char* STOP_NAME(REFERENCE_STOP stop);

// The differences between an outcome and the one expected, one line each; empty when equal.
std::string DIFFERENCES(const RESTORE_OUTCOME& got, const RESTORE_OUTCOME& expected);
