// The console of the host: character output to standard output, direct console
// input and output, the auxiliary line (absent here), and buffered line input.
// Standard output is written in the order of the calls; bytes may wait in the
// host's buffer until the next line end of character output, the next console
// read, or DOS_FLUSH_STANDARD_OUTPUT, which the end of the process calls.
// Console text never fails: a console takes every byte. The direct console
// output carries restored bytes (USER as the output), and a standard output
// that does not take them is a failure.
#pragma once
#include <cstddef>
#include <cstdint>

void DOS_CHARACTER_OUTPUT(uint8_t character);
// False when standard output did not take the bytes of the direct console
// output that had to be written by then.
bool DOS_DIRECT_CONSOLE_OUTPUT(uint8_t character);
// The direct console output of each byte in turn.
bool DOS_DIRECT_CONSOLE_OUTPUT_BYTES(const uint8_t* bytes, size_t count);
// The free part of the buffer: bytes placed there and then handed on with
// DOS_DIRECT_CONSOLE_PLACED are the direct console output of each in turn,
// which takes every one of them without a write; `count` is 0 when the
// buffer is full.
uint8_t* DOS_DIRECT_CONSOLE_ROOM(size_t& count);
void DOS_DIRECT_CONSOLE_PLACED(size_t count);
// Writes what the buffer holds. False when it held bytes of the direct console
// output and standard output did not take all of it.
bool DOS_FLUSH_STANDARD_OUTPUT();
// Does not wait: gives 0 when no byte is ready on standard input.
uint8_t DOS_DIRECT_CONSOLE_INPUT();

// This platform has no auxiliary line: both transfers report false.
bool DOS_AUXILIARY_INPUT(uint8_t& character);
bool DOS_AUXILIARY_OUTPUT(uint8_t character);

// Reads one line from standard input into `into`, at most capacity - 1
// characters kept (room for the carriage return, as in the DOS line input), the
// rest of a longer line read and dropped, the line end not included. Gives the
// number of characters kept, or DOS_INPUT_ENDED when standard input ended before
// one character of the line could be read.
constexpr int16_t DOS_INPUT_ENDED = -1;
int16_t DOS_BUFFERED_LINE_INPUT(uint8_t* into, uint8_t capacity);
