// The squeezed format as sqrestore's own rooms see it: the library
// (sqdecode/) reads the header and the coded data; the DOS program adds the
// byte that stands for the end code, and shows the stored name in a field of
// its own.
#pragma once
#include <cstdint>

constexpr int STORED_NAME_LENGTH = 14; // the field of the "File: " line
constexpr uint8_t END_BYTE = 26;       // the byte that the end code gives
constexpr uint8_t RUN_MARKER = 0x90;   // the run escape's marker
