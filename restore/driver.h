// The main procedure of a run, WRITE_BYTE, and END_RUN, the one end of a run
// that did not stop.
#pragma once
#include <cstdint>

// The bytes that the plain walk restores before the table decoder takes over:
// building the table pays only on a longer input. A test sets 0 to run the
// table decoder from the first byte, or its maximum to keep the plain walk.
extern uint32_t PLAIN_WALK_BYTES;

void WRITE_BYTE(uint8_t byte);
// The restoring loop: the bytes of NEXT_OUTPUT_BYTE to WRITE_BYTE until END_SEEN.
void RESTORE_DATA();
void RESTORE_FILE();
[[noreturn]] void END_RUN();

// Puts every module-level state back to its start value, as a new process has
// it; used by runs inside one process (tests and fuzzing).
void RESET_RUN_STATE();
