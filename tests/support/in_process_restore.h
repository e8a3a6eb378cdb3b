// A whole restore of one input inside this process, run as the program runs
// "sqrestore A.SQ A.TXT". The fuzz target and the table of damaged files
// compare its outcome with the expected one.
#pragma once
#include <string>

#include "tests/support/expected_outcome.h"

// Puts the input into the directory as A.SQ, restores it into A.TXT there and
// removes both afterwards.
RESTORE_OUTCOME RESTORE_IN_PROCESS(const std::string& directory, const BYTES& input);
