// The symbol decoder and the run expander: the coded data of IN_FILE turned
// into the bytes of the restored file, one byte per call.
#pragma once
#include <cstddef>
#include <cstdint>

extern int16_t BIT_POSITION;  // the bit of CURRENT_BYTE used last; 8 or more: a new byte is needed
extern uint16_t CURRENT_BYTE; // the input byte in use, shifted so that bit 0 is the bit in use
extern int16_t REPEAT_COUNT;  // copies of LAST_BYTE still owed; below 1 means none
extern uint8_t LAST_BYTE;     // the last plain byte, the run byte
extern bool END_SEEN;         // the end symbol has been decoded

// The state that the header reader gives the decoder before its first call.
void START_DECODER();
uint8_t DECODE_SYMBOL();
uint8_t NEXT_OUTPUT_BYTE();
// Right after END_SEEN has turned true: whether the end symbol came as the
// count of a run marker (which leaves 24 copies owed) rather than as a symbol.
bool END_CAME_AS_COUNT();

void RESET_DECODER();

// For a decoder that reads the coded data from a span of bytes: the bits of
// CURRENT_BYTE still unused, which come before the span's first byte (0 to 6),
// and the state of the plain walk after `used` bits of those `held` bits and
// then of the span. SET_BIT_STATE gives the bytes of the span taken.
int BITS_HELD();
size_t SET_BIT_STATE(int64_t used, int held, const uint8_t* span);
