// The process: the command text handed to the run, and the end of the process.
#pragma once
#include <cstdint>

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
