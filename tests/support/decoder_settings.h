// The settings under which the differential tests and the fuzz target run
// sqrestore's decoder: when the table decoder takes over from the plain walk,
// and how many walks a round of it runs on pieces of how few bytes. A run
// takes the setting applied last when it makes its decoder.
#pragma once
#include <sqdecode.h>

#include <string>
#include <vector>

// The most walks that a round of the table decoder runs.
constexpr unsigned MOST_WALKS = 6;

// The program's own setting, the library's defaults.
extern const sq_settings PROGRAM_SETTING;
// The plain walk alone.
extern const sq_settings PLAIN_WALK_ONLY;

// The table decoder from the first byte with every number of walks, on pieces
// of a byte and more, so that even small inputs are cut into every number of
// pieces; then the program's own setting.
std::vector<sq_settings> TABLE_SETTINGS();

void APPLY(const sq_settings& setting);
std::string DESCRIBED(const sq_settings& setting);

// Puts the program's setting back when it goes.
struct PROGRAM_SETTING_KEPT {
    ~PROGRAM_SETTING_KEPT() { APPLY(PROGRAM_SETTING); }
};
