// The header reader: opens IN_FILE and OUT_FILE, takes the header's bytes
// into the run's decoder, stops on a file that is not squeezed or whose tree
// is refused, shows the stored name and then empties OUT_FILE; and READ_BYTE,
// the reader of IN_FILE's bytes one at a time, for the header and for the
// coded data where nothing is at hand.
#pragma once
#include <cstdint>
#include <string_view>

#include "services/file_block.h"

extern FILE_BLOCK IN_FILE;
extern FILE_BLOCK OUT_FILE;

// Takes the byte in IN_FILE's window and moves IN_FILE on; at its end, the
// read past the end stops the run.
uint8_t READ_BYTE();
void OPEN_FILES();
void READ_HEADER();
// The first bytes of the stored name as far as it has been read, at most
// STORED_NAME_LENGTH of them, as they stand in the file.
std::string_view STORED_NAME();
