// The process: its start, the command text handed to the run, and its end.
#pragma once
#include <cstdint>

// Sets the process up as the file services expect, before anything else: a
// write beyond the process's file-size limit fails, as on a full disk, instead
// of ending the process by SIGXFSZ, so the run reports it.
void DOS_START_PROCESS();

// The host hands the arguments already split; the command text is formed from
// them as one blank in front of each argument, as a DOS command tail would hold
// them behind the program's name.
void DOS_SET_COMMAND_ARGUMENTS(int count, const char* const* arguments);
uint32_t DOS_COMMAND_TAIL_LENGTH();
uint8_t DOS_COMMAND_TAIL_CHARACTER(uint32_t index);

// Ends the process with the given exit status, after DOS_FLUSH_STANDARD_OUTPUT.
// The program's build ends the process; an in-process build (tests, fuzzing)
// provides its own version.
[[noreturn]] void DOS_END_PROCESS(uint8_t status);
