// The input of the file being restored, read into one buffer in large
// pieces. The tree reader and the plain walk take its bytes one at a time
// through INPUT_BYTE, which the run makes READ_INPUT_BYTE; the table decoder
// takes them as the span of the bytes read and not yet taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t INPUT_CAPACITY = 128 * 1024;
// The most bytes that one read asks the host for: the whole free room of the
// buffer; tests make it small, so that the bytes arrive in many pieces.
extern size_t INPUT_READ_SIZE;

// Thrown by INPUT_BYTE when the input has no byte left.
struct INPUT_ENDED {};

// Opens the input ("-": standard input) with an empty buffer; a failure is
// thrown as a FILE_PROBLEM, as is a failure to read later.
void OPEN_INPUT(const std::string& path);
void CLOSE_INPUT();

uint8_t INPUT_BYTE();
const uint8_t* INPUT_AT(); // the first byte read and not taken
size_t INPUT_LEFT();       // the bytes read and not taken
void TAKE_INPUT(size_t count);
// Moves the bytes not taken to the front of the buffer and reads more behind
// them; false when the input has ended and nothing more can come.
bool READ_MORE_INPUT();
// Reads until `count` bytes not taken are at hand, or the input ends: gives
// how many are at hand, at most `count`.
size_t INPUT_AHEAD(size_t count);
