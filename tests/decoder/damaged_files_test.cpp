// The damaged files of the differential tables through the library: each
// gives the bytes and the status that the reference decoder calls for (the
// status that matches the DOS program's report), under every setting of the
// decoder, and the same bytes, status and stopping point when its input
// comes a byte or three bytes at a time into rooms of a few bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/decoder/decode_runs.h"
#include "tests/support/damaged_files.h"

namespace {

constexpr int most_failures_shown = 10;

TEST(DamagedFiles, EachGivesWhatTheReferenceCallsForUnderEverySetting) {
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES()) {
        std::map<int, int> ends;
        int failures = 0;
        for (const DAMAGED_FILE& file : damage.files) {
            decoded expected = expected_of(file.input);
            for (const sq_settings& settings : every_setting()) {
                decoded got = decode_whole(file.input, settings);
                expected.taken = got.taken;
                if (got != expected && ++failures <= most_failures_shown)
                    ADD_FAILURE() << damage.name << ", " << file.label << ", " << described(settings) << ": got "
                                  << testing::PrintToString(got) << ", expected "
                                  << testing::PrintToString(expected);
            }
            ++ends[expected.status];
        }
        EXPECT_EQ(failures, 0) << damage.name;
        std::printf("%s: %zu files\n", damage.name, damage.files.size());
        for (const auto& [status, count] : ends) std::printf("  %6d %s\n", count, sq_status_text(status));
    }
}

TEST(DamagedFiles, EachStopsAtTheSamePlaceWhateverThePieces) {
    int tried = 0;
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES()) {
        for (const DAMAGED_FILE& file : damage.files) {
            for (const sq_settings& settings : {program_settings(), table_at_once(3)}) {
                const decoded whole = decode_whole(file.input, settings);
                for (size_t piece : {size_t(1), size_t(3)}) {
                    size_t room = 1;
                    auto rooms = [&room] { return room = room % 5 + 1; };
                    decoded got = decode_in_pieces(file.input, settings, [piece] { return piece; }, rooms);
                    ASSERT_EQ(got, whole) << damage.name << ", " << file.label << ", " << described(settings)
                                          << ", pieces of " << piece;
                    ++tried;
                }
            }
        }
    }
    EXPECT_GT(tried, 10000);
}

} // namespace
