// Any cut of the input and of the room gives the same bytes, the same status
// and the same stopping point as the whole file in one call, under every
// setting of the decoder; and those are what the reference decoder says.
#include <gtest/gtest.h>

#include <random>

#include "tests/decoder/decode_runs.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

struct cut_file {
    const char* label;
    BYTES file;
};

// Small files with every kind of ending: a good one with runs and literal
// 0x90 bytes, a date stamp after the end code, the end code as a run count,
// one cut short, and the smallest of all.
std::vector<cut_file> small_files() {
    BYTES text = JOINED(RANDOM_BYTES(300, 7, 12), JOINED(REPEATED('x', 40), BYTES{0x90, 0x90, 'a', 0x90}));
    BYTES squeezed = SQUEEZE(text, "SMALL.TXT");
    BYTES stamped = JOINED(squeezed, {0x77, 0xFF, 0x6E, 0x0E, 0xCF, 0x63, 0xB4, 0x81});
    return {
        {"a text with runs", squeezed},
        {"a date stamp after the end code", stamped},
        {"the end code as a run count", SQUEEZE_FOLDED({'A', 'B', 0x90}, "RUN")},
        {"cut short", BYTES(squeezed.begin(), squeezed.end() - 5)},
        {"no tree, one byte of data", SQUEEZED_FILE("", 0, {}, {0})},
    };
}

TEST(Streaming, EveryCutOfASmallFileInTwo) {
    for (const cut_file& c : small_files()) {
        SCOPED_TRACE(c.label);
        for (const sq_settings& settings : every_setting()) {
            SCOPED_TRACE(described(settings));
            const decoded whole = decode_whole(c.file, settings);
            decoded expected = expected_of(c.file);
            expected.taken = whole.taken;
            ASSERT_EQ(whole, expected);
            for (size_t cut = 0; cut <= c.file.size(); ++cut) {
                bool first = true;
                size_t size = c.file.size();
                auto input = [&] {
                    size_t piece = first ? cut : size;
                    first = false;
                    return piece;
                };
                ASSERT_EQ(decode_in_pieces(c.file, settings, input, [] { return size_t(1) << 20; }), whole)
                    << "input cut at " << cut;
            }
            for (size_t cut = 0; cut <= whole.bytes.size(); ++cut) {
                bool first = true;
                auto room = [&] {
                    size_t piece = first ? cut : size_t(1) << 20;
                    first = false;
                    return piece;
                };
                size_t size = c.file.size();
                ASSERT_EQ(decode_in_pieces(c.file, settings, [size] { return size; }, room), whole)
                    << "room cut at " << cut;
            }
        }
    }
}

TEST(Streaming, RandomCutsOfLargeFiles) {
    std::mt19937 random(15);
    BYTES binary;
    for (int part = 0; part < 40; ++part)
        binary = JOINED(binary, part % 3 ? RANDOM_BYTES(9000, uint32_t(part), 2 + part * 6) : REPEATED(uint8_t(part), 700));
    const cut_file files[] = {
        {"text-like, 200 KB", SQUEEZE(RANDOM_BYTES(200000, 3, 40), "TEXT")},
        {"binary with runs", SQUEEZE(binary, "BINARY")},
    };
    for (const cut_file& c : files) {
        SCOPED_TRACE(c.label);
        for (const sq_settings& settings : {program_settings(), table_at_once(4), plain_walk_only()}) {
            SCOPED_TRACE(described(settings));
            const decoded whole = decode_whole(c.file, settings);
            ASSERT_EQ(whole.status, SQ_END);
            ASSERT_EQ(whole, decode_whole(c.file, plain_walk_only()));
            // Pieces of one byte, of a few, and of many.
            for (size_t most : {size_t(1), size_t(7), size_t(5000), size_t(70000)}) {
                auto sizes = [&random, most] { return size_t(random() % most) + (most == 1 ? 1 : 0); };
                ASSERT_EQ(decode_in_pieces(c.file, settings, sizes, sizes), whole) << "pieces below " << most;
            }
        }
    }
}

} // namespace
