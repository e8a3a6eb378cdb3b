// The restored bytes of the file being restored, gathered in one buffer into
// which the decoder puts them. As they leave it they are summed for the
// checksum, cleaned up as text when asked (the data end at the first byte
// 0x1A, and CR LF becomes LF), and written to the output, or only counted
// when there is none (testing and listing).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "extract/host_files.h"

constexpr size_t OUTPUT_CAPACITY = 128 * 1024;

// Starts the output of a file: `output` null for none; `shown` names it in
// messages.
void START_OUTPUT(const HOST_HANDLE* output, const std::string& shown, bool text);

uint8_t* OUTPUT_AT(); // where the next restored byte goes
size_t OUTPUT_ROOM();
void OUTPUT_PLACED(size_t count);
void PUT_OUTPUT(uint8_t byte);
// Takes back the last byte put, which is still in the buffer.
void DROP_LAST_OUTPUT();

// Sums, cleans and writes what the buffer holds; a write that fails is thrown
// as a FILE_PROBLEM, and after it nothing more is written.
void FLUSH_OUTPUT();
// The last flush of the file, with the carriage return that text clean-up
// may still hold back.
void FINISH_OUTPUT();

uint16_t OUTPUT_CHECKSUM(); // of every byte put, before text clean-up
uint64_t OUTPUT_LENGTH();   // of the bytes that went out, after it
