// The decoder's settings for tests. The program's values are constants, read
// here before any test changes them.
#include "tests/support/decoder_settings.h"

#include "restore/driver.h"
#include "restore/table_decoder.h"

const DECODER_SETTING PROGRAM_SETTING = {PLAIN_WALK_BYTES, TABLE_WALKS, SMALLEST_PIECE_BYTES};
const DECODER_SETTING PLAIN_WALK_ONLY = {UINT32_MAX, TABLE_WALKS, SMALLEST_PIECE_BYTES};

std::vector<DECODER_SETTING> TABLE_SETTINGS() {
    std::vector<DECODER_SETTING> settings;
    for (int walks = 1; walks <= MOST_WALKS; ++walks) settings.push_back({0, walks, 1});
    settings.push_back(PROGRAM_SETTING);
    return settings;
}

void APPLY(const DECODER_SETTING& setting) {
    PLAIN_WALK_BYTES = setting.plain_walk_bytes;
    TABLE_WALKS = setting.walks;
    SMALLEST_PIECE_BYTES = setting.smallest_piece_bytes;
}

std::string DESCRIBED(const DECODER_SETTING& setting) {
    std::string plain = setting.plain_walk_bytes == UINT32_MAX ? "the plain walk alone"
                                                                : "the plain walk for " + std::to_string(setting.plain_walk_bytes) + " bytes";
    return plain + ", then " + std::to_string(setting.walks) + " walks on pieces of " +
           std::to_string(setting.smallest_piece_bytes) + " bytes or more";
}
