// The main procedure of a run, WRITE_BYTE, and END_RUN, the one end of a run
// that did not stop.
#pragma once
#include <cstdint>

void WRITE_BYTE(uint8_t byte);
void RESTORE_FILE();
[[noreturn]] void END_RUN();

// Puts every module-level state back to its start value, as a new process has
// it; used by runs inside one process (tests and fuzzing).
void RESET_RUN_STATE();
