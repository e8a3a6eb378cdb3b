// The host's standard streams, as the console (platform/dos_console.cpp) uses
// them: standard output written, standard input read one byte at a time or
// looked at for a byte that is ready, and a line typed at a console (a
// terminal) with its echo and editing. Each host gives this file anew
// (platform/posix/host_console.cpp, platform/windows/host_console.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

// Writes the bytes to standard output and gives how many of them it took.
// `restored`: they hold restored bytes (USER as the output), the run's own
// product, so a reader that has gone away may end the run as it ends any
// program that writes a stream. Console text alone never ends the run.
size_t HOST_WRITE_STANDARD_OUTPUT(const uint8_t* bytes, size_t count, bool restored);
// One byte of standard input: false at its end or on a failure.
bool HOST_READ_STANDARD_INPUT(uint8_t& byte);
// True when HOST_READ_STANDARD_INPUT would not wait.
bool HOST_STANDARD_INPUT_READY();
// When standard input is a console: reads one line there as DOS's line input
// does (the answer shown as typed, backspace working, Enter echoed as a
// carriage return alone), keeps at most capacity - 1 of its characters and
// sets `kept` to their number, or DOS_INPUT_ENDED when the console has ended;
// the console's settings are as they were afterwards, also when the process
// is interrupted at it. False, reading nothing, when standard input is no
// console.
bool HOST_CONSOLE_LINE(uint8_t* into, uint8_t capacity, int16_t& kept);
