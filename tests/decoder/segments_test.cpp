// One file through segments decoded apart and joined: the same bytes, status,
// stopping point and checksum as the whole file in one call, for every size
// of segment down to a few bytes, one thread or several, on good files and on
// every damaged file of the differential tables.
#include <gtest/gtest.h>

#include "tests/decoder/segment_runs.h"
#include "tests/support/damaged_files.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

TEST(Segments, GoodFilesOfEveryKindInSegmentsOfEverySize) {
    BYTES binary;
    for (int part = 0; part < 30; ++part)
        binary = JOINED(binary, part % 3 ? RANDOM_BYTES(5000, uint32_t(part), 2 + part * 8) : REPEATED(uint8_t(part), 600));
    const struct {
        const char* label;
        BYTES file;
    } files[] = {
        {"text-like", SQUEEZE(RANDOM_BYTES(120000, 3, 40), "TEXT")},
        {"binary with runs", SQUEEZE(binary, "BINARY")},
        {"one byte value", SQUEEZE(REPEATED('z', 5000), "RUN")},
        {"markers everywhere", SQUEEZE_FOLDED(JOINED(RANDOM_BYTES(3000, 9, 3), {0x90}), "FOLDED")},
        {"a date stamp after the end code", JOINED(SQUEEZE(RANDOM_BYTES(9000, 5, 20), "S"), {0x77, 0xFF, 1, 2, 3, 4})},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.label);
        const decoded whole = decode_whole(f.file, program_settings());
        for (size_t bytes : {size_t(1), size_t(2), size_t(5), size_t(64), size_t(1000), size_t(30000), size_t(1) << 20})
            for (int threads : {1, 3}) {
                segment_cuts cuts{bytes, 256, threads};
                ASSERT_EQ(decode_in_segments(f.file, program_settings(), cuts), whole)
                    << "segments of " << bytes << " bytes, " << threads << " threads";
            }
    }
}

TEST(Segments, EveryDamagedFileThroughSegmentsOfAFewBytes) {
    for (const DAMAGE_CLASS& damage : DAMAGE_CLASSES()) {
        int failures = 0;
        for (const DAMAGED_FILE& file : damage.files) {
            const decoded whole = decode_whole(file.input, program_settings());
            for (size_t bytes : {size_t(3), size_t(17), size_t(200)}) {
                decoded got = decode_in_segments(file.input, table_at_once(2), {bytes, 40, 1});
                if (got != whole && ++failures <= 5)
                    ADD_FAILURE() << damage.name << ", " << file.label << ", segments of " << bytes << ": got "
                                  << testing::PrintToString(got) << ", expected " << testing::PrintToString(whole);
            }
        }
        EXPECT_EQ(failures, 0) << damage.name;
    }
}

TEST(Segments, OneToEightThreads) {
    const BYTES file = SQUEEZE(RANDOM_BYTES(2000000, 11, 60), "LARGE");
    const decoded whole = decode_whole(file, program_settings());
    for (int threads = 1; threads <= 8; ++threads)
        for (size_t bytes : {size_t(4096), size_t(100000)})
            ASSERT_EQ(decode_in_segments(file, program_settings(), {bytes, 256, threads}), whole)
                << threads << " threads, segments of " << bytes;
}

} // namespace
