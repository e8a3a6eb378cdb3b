// One file through segments decoded apart and joined: the same bytes, status,
// stopping point and checksum as the whole file in one call, for every size
// of segment down to a few bytes, one thread or several, on good files and on
// every damaged file of the differential tables, in rooms of 8 symbols for
// each byte and in the rooms that sq_segment_room gives.
#include <gtest/gtest.h>

#include <memory>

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
            for (size_t bytes : {size_t(3), size_t(17), size_t(200)})
                for (bool tight : {false, true}) {
                    decoded got = decode_in_segments(file.input, table_at_once(2), {bytes, 40, 1, tight});
                    if (got != whole && ++failures <= 5)
                        ADD_FAILURE() << damage.name << ", " << file.label << ", segments of " << bytes
                                      << (tight ? " in their rooms" : "") << ": got " << testing::PrintToString(got)
                                      << ", expected " << testing::PrintToString(whole);
                }
        }
        EXPECT_EQ(failures, 0) << damage.name;
    }
}

// The room that sq_segment_room gives a segment never fills, whatever its
// start, a guess or true: on files whose shortest code is one bit, and on
// squeezed text and binary data, whose rooms are then smaller than 8 for
// each byte.
TEST(Segments, TheRoomOfTheShortestCodeNeverFills) {
    const BYTES one_bit_code =
        SQUEEZED_FILE("A", {{LEAF('a'), 1}, {LEAF('b'), LEAF(256)}}, REPEATED(0, 300)); // a is 0, b 01, the end 11
    const struct {
        const char* label;
        BYTES file;
        int shortest_code;
    } files[] = {
        {"a code of one bit", JOINED(one_bit_code, RANDOM_BYTES(3000, 7)), 1},
        {"text", SQUEEZE(RANDOM_BYTES(60000, 3, 40), "TEXT"), 0},
        {"binary", SQUEEZE(RANDOM_BYTES(60000, 4, 256), "BINARY"), 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.label);
        std::unique_ptr<sq_decoder, void (*)(sq_decoder*)> file(sq_decoder_new(), sq_decoder_free),
            segments(sq_decoder_new(), sq_decoder_free);
        size_t header = 0;
        ASSERT_EQ(sq_decode(file.get(), f.file.data(), f.file.size(), &header, nullptr, 0, nullptr), SQ_NEED_ROOM);
        ASSERT_EQ(sq_segment_room(segments.get(), 0, 8), 0u);
        ASSERT_EQ(sq_segment_decoder(segments.get(), file.get()), 1);
        const BYTES coded(f.file.begin() + ptrdiff_t(header), f.file.end());
        if (f.shortest_code == 1) EXPECT_EQ(sq_segment_room(segments.get(), 5, 5 + 8 * 100), 800u + 16 + SQ_SYNC_PLACES);
        else EXPECT_LT(sq_segment_room(segments.get(), 0, 8 * 100), 800u);
        for (size_t bytes : {size_t(1), size_t(3), size_t(64), size_t(1000)})
            for (uint64_t start = 0; start < 8 * coded.size(); start += 8 * bytes + 3) {
                sq_segment segment{};
                segment.start = start;
                segment.until = std::min<uint64_t>(8 * coded.size(), start - start % 8 + 8 * bytes);
                BYTES symbols(sq_segment_room(segments.get(), segment.start, segment.until));
                segment.symbols = symbols.data();
                segment.room = symbols.size();
                size_t first = size_t(start / 8);
                sq_decode_segment(segments.get(), coded.data() + first, coded.size() - first, first, &segment);
                ASSERT_NE(segment.how, SQ_SEGMENT_FULL) << bytes << " bytes from " << start;
                ASSERT_NE(segment.past_how, SQ_SEGMENT_FULL) << bytes << " bytes from " << start;
            }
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
