// The project's own squeezer: writes a squeezed file from any bytes. It makes
// the fixtures of the tests and the shipped example.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

using BYTES = std::vector<uint8_t>;

// Folds runs behind 0x90: a run of three or more of one byte (up to 255) is the
// byte, 0x90 and the run's length; a byte 0x90 is 0x90 and a count of 0.
BYTES FOLD_RUNS(const BYTES& data);

// The whole squeezed file: header with the stored name, Huffman decode tree
// over the folded bytes and the end symbol, and the codes packed from bit 0
// up, the end code in the last byte.
BYTES SQUEEZE(const BYTES& data, std::string_view stored_name);

// The same for bytes that are already folded: they are coded as they stand,
// so a test can give the decoder any stream of decoded bytes.
BYTES SQUEEZE_FOLDED(const BYTES& folded, std::string_view stored_name, uint16_t checksum = 0);
