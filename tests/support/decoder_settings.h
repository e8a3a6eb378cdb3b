// The settings under which the differential tests and the fuzz target run the
// decoder: how many bytes the plain walk restores before the table decoder
// takes over, and how many walks a round of the table decoder runs on pieces
// of how few bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DECODER_SETTING {
    uint32_t plain_walk_bytes;
    int walks;
    size_t smallest_piece_bytes;
};

// The program's own setting.
extern const DECODER_SETTING PROGRAM_SETTING;
// The plain walk alone.
extern const DECODER_SETTING PLAIN_WALK_ONLY;

// The table decoder from the first byte with every number of walks, on pieces
// of a byte and more, so that even small inputs are cut into every number of
// pieces; then the program's own setting.
std::vector<DECODER_SETTING> TABLE_SETTINGS();

void APPLY(const DECODER_SETTING& setting);
std::string DESCRIBED(const DECODER_SETTING& setting);

// Puts the program's setting back when it goes.
struct PROGRAM_SETTING_KEPT {
    ~PROGRAM_SETTING_KEPT() { APPLY(PROGRAM_SETTING); }
};
