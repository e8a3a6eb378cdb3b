// The main procedure of a run, WRITE_BYTE, and END_RUN, the one end of a run
// that did not stop.
#pragma once
#include <cstdint>

void WRITE_BYTE(uint8_t byte);
// The restoring loop: the restored bytes into OUT_FILE, up to the byte that
// stands for the end of the data.
void RESTORE_DATA();
void RESTORE_FILE();
[[noreturn]] void END_RUN();

// Puts every module-level state back to its start value, as a new process has
// it; used by runs inside one process (tests and fuzzing).
void RESET_RUN_STATE();
