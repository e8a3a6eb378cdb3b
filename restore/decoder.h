// sqrestore's decoder: the one record of libsqdecode that a run restores
// with, in static storage, and the run's procedures over it. The coded data
// reach it as the bytes that IN_FILE has at hand or one READ_BYTE at a time;
// the restored bytes go into the room that OUT_FILE has at hand or one at a
// time. The end is the DOS program's own: the end code gives the byte 26, the
// end code where a run count belongs one copy of the run byte, and the
// restore ends with that byte.
#pragma once
#include <sqdecode.h>

#include <cstddef>
#include <cstdint>

// Settings that a test gives the run's decoder when it is made; none in the
// program, which restores with the library's own.
extern const sq_settings* DECODER_SETTINGS;
extern sq_decoder* DECODER;
// The byte that stands for the end of the data has been given.
extern bool END_SEEN;

// Makes the run's decoder, ready for the first byte of IN_FILE.
void START_DECODER();
// Restored bytes into `room` bytes at `out` from the coded bytes that IN_FILE
// has at hand, which it moves on over those taken; gives how many. It stops
// where either runs out, or after the byte that stands for the end.
size_t RESTORE_FROM_HAND(uint8_t* out, size_t room);
// The next restored byte, from the bytes at hand and then from READ_BYTE,
// which takes one coded byte at a time while the decoder needs more; so a
// read past the end stops the run right where the decoder needs the byte.
uint8_t NEXT_OUTPUT_BYTE();

void RESET_DECODER();
