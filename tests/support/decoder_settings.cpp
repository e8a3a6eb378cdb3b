// The decoder's settings for tests, given to the run through DECODER_SETTINGS.
#include "tests/support/decoder_settings.h"

#include <cstdint>

#include "restore/decoder.h"

namespace {

sq_settings LIBRARY_DEFAULTS() {
    sq_settings settings;
    sq_default_settings(&settings);
    return settings;
}

// The library's own settings, with the table decoder taking over once this
// many coded bytes are at hand, or after this many bytes restored.
sq_settings WITH_TABLE_AT(size_t at_once_bytes, uint64_t after_bytes) {
    sq_settings settings = LIBRARY_DEFAULTS();
    settings.table_at_once_bytes = at_once_bytes;
    settings.table_after_bytes = after_bytes;
    return settings;
}

sq_settings APPLIED;

} // namespace

const sq_settings PROGRAM_SETTING = LIBRARY_DEFAULTS();
const sq_settings PLAIN_WALK_ONLY = WITH_TABLE_AT(SIZE_MAX, UINT64_MAX);

std::vector<sq_settings> TABLE_SETTINGS() {
    std::vector<sq_settings> settings;
    for (unsigned walks = 1; walks <= MOST_WALKS; ++walks) {
        settings.push_back(WITH_TABLE_AT(0, 0));
        settings.back().walks = walks;
        settings.back().smallest_piece_bytes = 1;
    }
    settings.push_back(PROGRAM_SETTING);
    return settings;
}

void APPLY(const sq_settings& setting) {
    APPLIED = setting;
    DECODER_SETTINGS = &APPLIED;
}

std::string DESCRIBED(const sq_settings& setting) {
    if (setting.table_after_bytes == UINT64_MAX) return "the plain walk alone";
    return "the table decoder at " + std::to_string(setting.table_at_once_bytes) + " coded bytes at hand or after " +
           std::to_string(setting.table_after_bytes) + " restored, with " + std::to_string(setting.walks) +
           " walks on pieces of " + std::to_string(setting.smallest_piece_bytes) + " bytes or more";
}
