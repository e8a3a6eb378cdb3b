// The table decoder against the plain walk, call by call through the face:
// over the same pieces of input and room, every call must take the same
// bytes, give the same bytes, end with the same status and leave the same run
// byte, whichever decoder did the work. So the table decoder goes exactly as
// far as the plain walk goes on the input at hand and no further, and leaves
// its state where the plain walk would: pieces of input that end at every
// place of the coded data, rooms of every small size, a whole restore in
// pieces of many sizes, each with every number of walks on pieces of a byte,
// and large pieces in the library's own setting.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/decoder/decode_runs.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

constexpr uint8_t run_marker = 0x90;
constexpr size_t large = size_t(1) << 22;

// The sizes given, then `then` for every later call.
piece_sizes sizes(std::initializer_list<size_t> first, size_t then) {
    return [first = std::vector<size_t>(first), then, next = size_t(0)]() mutable {
        return next < first.size() ? first[next++] : then;
    };
}

// The bytes of the header: what a call with no room takes of the whole file.
size_t header_size(const BYTES& file) {
    sq_decoder* decoder = sq_decoder_new();
    size_t used = 0;
    sq_decode(decoder, file.data(), file.size(), &used, nullptr, 0, nullptr);
    sq_decoder_free(decoder);
    return used;
}

// The table decoder from the first byte with every number of walks, and the
// library's own setting.
std::vector<sq_settings> table_settings() {
    std::vector<sq_settings> settings;
    for (unsigned walks = 1; walks <= 6; ++walks) settings.push_back(table_at_once(walks));
    settings.push_back(program_settings());
    return settings;
}

// The calls under `settings` against those of the plain walk over the same
// pieces; gives the plain walk's.
std::vector<decode_call> expect_as_the_plain_walk(const BYTES& file, const sq_settings& settings,
                                                  const std::function<piece_sizes()>& input,
                                                  const std::function<piece_sizes()>& room) {
    std::vector<decode_call> plain = calls_in_pieces(file, plain_walk_only(), input(), room());
    EXPECT_EQ(calls_in_pieces(file, settings, input(), room()), plain) << described(settings);
    return plain;
}

// Text, runs of every kind of count, literal 0x90 bytes, a run before any
// plain byte, and the end code as the count of a run.
BYTES folded_runs() {
    BYTES folded = {0x90, 3, 'A', 0x90, 5, 'B', 0x90, 0, 0x90, 3, 0x90, 1, 'C', 0x90, 2, 0x90, 0x90, 'x', 0x90, 255};
    const std::string words = "Squeezed words, ";
    for (int i = 0; i < 12; ++i) folded.insert(folded.end(), words.begin(), words.end());
    folded.insert(folded.end(), {'y', 0x90, 0, 0x90, 7, 0x90});
    return SQUEEZE_FOLDED(folded, "RUNS");
}

// A chain of 24 entries: symbol k is k one bits and a zero, and 24 ones are
// the end code. Coded data with three one bits in four give codes past the
// table's bits one time in thirty; among the symbols is the marker, so counts
// follow it anywhere. A zero byte ends the code in progress and three bytes
// of ones are the end code.
BYTES long_codes(size_t coded_bytes, uint32_t seed) {
    std::vector<NODE> chain;
    for (int k = 0; k < 23; ++k) chain.push_back({LEAF(k == 3 ? run_marker : 'A' + k), int16_t(k + 1)});
    chain.push_back({LEAF('z'), LEAF(256)});
    BYTES coded = RANDOM_BYTES(coded_bytes, seed), more = RANDOM_BYTES(coded_bytes, seed + 1);
    for (size_t i = 0; i < coded_bytes; ++i) coded[i] |= more[i];
    return SQUEEZED_FILE("LONG", chain, JOINED(coded, {0x00, 0xFF, 0xFF, 0xFF}));
}

// Text-like data with runs, of about `size` bytes.
BYTES mixed(size_t size, uint32_t seed) {
    BYTES data;
    for (uint32_t part = 0; data.size() < size; ++part) {
        data = JOINED(data, RANDOM_BYTES(700 + part * 37 % 900, seed + part, 20 + part % 200));
        data = JOINED(data, REPEATED(uint8_t(part * 71), part % 5 == 0 ? 300 : part % 9));
    }
    return SQUEEZE(data, "MIXED");
}

TEST(TableSpans, InputEndingAtEveryPlace) {
    for (const BYTES& file : {folded_runs(), long_codes(600, 5), SQUEEZE({}, "EMPTY")}) {
        const size_t header = header_size(file);
        for (const sq_settings& settings : table_settings())
            for (size_t length = 0; header + length <= file.size(); ++length) {
                SCOPED_TRACE("input cut " + std::to_string(length) + " bytes into the coded data");
                expect_as_the_plain_walk(
                    file, settings, [&] { return sizes({header, length}, large); }, [] { return sizes({}, large); });
                if (::testing::Test::HasFailure()) return;
            }
    }
}

TEST(TableSpans, RoomsOfEverySmallSize) {
    for (const BYTES& file : {folded_runs(), mixed(6000, 3)}) {
        const size_t header = header_size(file);
        for (const sq_settings& settings : table_settings())
            for (size_t room = 0; room <= 300; room += room < 40 ? 1 : 37) {
                SCOPED_TRACE("a first room of " + std::to_string(room) + " bytes");
                auto rooms = [room] { return sizes({large, room}, large); };
                expect_as_the_plain_walk(file, settings, [&] { return sizes({header}, large); }, rooms);
                if (::testing::Test::HasFailure()) return;
            }
    }
}

// A whole restore in pieces of the sizes given, each call checked, and what
// it restores is what the reference decoder restores.
TEST(TableSpans, AWholeRestoreInPiecesOfManySizes) {
    const BYTES files[] = {folded_runs(), long_codes(3000, 9), mixed(20000, 4)};
    for (const BYTES& file : files) {
        const decoded expected = expected_of(file);
        for (size_t input : {1, 2, 3, 5, 8, 13, 17, 64, 509, 100000})
            for (size_t room : {1, 2, 3, 7, 16, 31, 100, 512, 100000}) {
                SCOPED_TRACE("pieces of " + std::to_string(input) + " bytes, rooms of " + std::to_string(room));
                auto input_sizes = [input] { return sizes({}, input); };
                auto room_sizes = [room] { return sizes({}, room); };
                for (const sq_settings& settings : table_settings())
                    expect_as_the_plain_walk(file, settings, input_sizes, room_sizes);
                decoded plain = decode_in_pieces(file, plain_walk_only(), input_sizes(), room_sizes());
                EXPECT_EQ(plain.bytes, expected.bytes);
                EXPECT_EQ(plain.status, expected.status);
                if (::testing::Test::HasFailure()) return;
            }
    }
}

// Large pieces in the library's own setting: rounds of several walks on
// pieces of thousands of bytes, each cut short by the input or the room
// anywhere.
TEST(TableSpans, LargePiecesInTheLibrarysSetting) {
    const BYTES files[] = {mixed(400000, 7), long_codes(300000, 11)};
    for (const BYTES& file : files) {
        const size_t header = header_size(file), coded = file.size() - header;
        for (size_t cut : {coded, coded - 1, coded / 2 + 3, coded / 3 + 1, size_t(20001), size_t(4099)}) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            expect_as_the_plain_walk(
                file, program_settings(), [&] { return sizes({header, cut}, large); }, [] { return sizes({}, large); });
            expect_as_the_plain_walk(
                file, program_settings(), [&] { return sizes({header}, large); },
                [&] { return sizes({large, cut * 3 / 2}, large); });
        }
        expect_as_the_plain_walk(
            file, program_settings(), [] { return sizes({}, 70001); }, [] { return sizes({}, 1u << 20); });
        expect_as_the_plain_walk(
            file, program_settings(), [] { return sizes({}, 1u << 20); }, [] { return sizes({}, 65536); });
    }
}

} // namespace
