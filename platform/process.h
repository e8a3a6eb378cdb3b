// The process: its start, the command text handed to the run, and its end.
#pragma once
#include <cstdint>

// Sets the process up as the file services expect, before anything else: a
// failing write fails, as on a full disk, and the run reports it (POSIX: a
// write beyond the process's file-size limit does not end the process by
// SIGXFSZ; Windows: the system shows no box of its own for a drive that
// fails).
void DOS_START_PROCESS();

// The arguments after the program's name as the C runtime split them. The
// command text is the text behind the program's name, as a DOS command tail
// holds it: a host that hands the arguments over already split (POSIX) forms
// it from them, as one blank in front of each argument; a host that keeps the
// command line as it was typed (Windows) takes that text instead.
void DOS_SET_COMMAND_ARGUMENTS(int count, const char* const* arguments);
uint32_t DOS_COMMAND_TAIL_LENGTH();
// The character at the index, from 0, of the command text; a carriage return
// behind it, as DOS ends it.
uint8_t DOS_COMMAND_TAIL_CHARACTER(uint32_t index);

// Ends the process with the given exit status, after DOS_FLUSH_STANDARD_OUTPUT.
// The program's build ends the process; an in-process build (tests, fuzzing)
// provides its own version.
[[noreturn]] void DOS_END_PROCESS(uint8_t status);
