// The symbol decoder and the run expander: the coded data of IN_FILE turned
// into the bytes of the restored file, one byte per call.
#pragma once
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
