// The check that every black-box test makes: the console byte for byte (the
// stack field masked), nothing on standard error, and the exit status.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/console_text.h"
#include "tests/support/program_run.h"

inline void EXPECT_RUN(const RUN_RESULT& result, const std::string& console, int status) {
    EXPECT_EQ(MASK_LOCATION(result.out), console);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, status);
}

inline const std::string RESTORED_CONSOLE(const std::string& stored_name) {
    return HEADER_LINE(stored_name) + START_LINE;
}
