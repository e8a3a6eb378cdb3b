// The run escape in pieces: symbols scanned and cut into pieces anywhere,
// each expanded from the state the scan gave at its start, and the file's
// decoder given the state and the checksum after them, restore the same
// bytes, checksum and end (SQ_END, or SQ_END_IN_RUN for a marker left
// waiting) as sq_expand over all the symbols in one go. The symbols are
// rich in markers: counts 0, 1, 2, 3 and 255, markers in a row, a marker
// as the last symbol, so that runs and pending markers cross every cut and
// every round of the scan.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using SYMBOLS = std::vector<unsigned char>;

struct decoder_free {
    void operator()(sq_decoder* decoder) const { sq_decoder_free(decoder); }
};
using DECODER = std::unique_ptr<sq_decoder, decoder_free>;

// A file's decoder at its coded data: the header of a file of no tree.
DECODER AT_THE_DATA() {
    DECODER file(sq_decoder_new());
    const unsigned char header[] = {0x76, 0xFF, 0, 0, 'A', 0, 0, 0};
    size_t used = 0;
    EXPECT_EQ(sq_decode(file.get(), header, sizeof header, &used, nullptr, 0, nullptr), SQ_NEED_ROOM);
    return file;
}

struct RESTORED {
    std::vector<unsigned char> bytes;
    unsigned checksum;
    sq_run_state state;
    sq_status end;
};

bool operator==(const sq_run_state& a, const sq_run_state& b) {
    return a.last == b.last && a.owed == b.owed && a.pending == b.pending;
}

RESTORED ENDED(sq_decoder* file, std::vector<unsigned char> bytes) {
    RESTORED restored{std::move(bytes), sq_restored_checksum(file), {}, SQ_END};
    sq_get_run_state(file, &restored.state);
    restored.end = sq_expand_end(file);
    return restored;
}

RESTORED IN_ONE_GO(const SYMBOLS& symbols) {
    DECODER file = AT_THE_DATA();
    std::vector<unsigned char> out(256 * symbols.size() + 1);
    size_t used = 0, given = 0;
    EXPECT_EQ(sq_expand(file.get(), symbols.data(), symbols.size(), &used, out.data(), out.size(), &given),
              SQ_NEED_INPUT);
    out.resize(given);
    return ENDED(file.get(), std::move(out));
}

// The symbols cut at `cuts` (rising), each part scanned into pieces of at
// most `most` bytes; each piece expanded into room of exactly its bytes.
RESTORED IN_PIECES(const SYMBOLS& symbols, const std::vector<size_t>& cuts, uint64_t most) {
    DECODER file = AT_THE_DATA();
    sq_run_state scanned;
    sq_get_run_state(file.get(), &scanned);
    unsigned checksum = sq_restored_checksum(file.get());
    std::vector<unsigned char> bytes;
    size_t at = 0;
    for (size_t k = 0; k <= cuts.size(); ++k) {
        const size_t to = k < cuts.size() ? cuts[k] : symbols.size();
        do {
            sq_run_state start = scanned;
            uint64_t length = 0;
            const size_t taken = sq_scan_symbols(&scanned, symbols.data() + at, to - at, most, &length);
            EXPECT_LE(length, most);
            std::vector<unsigned char> room(length);
            size_t used = 0, given = 0;
            unsigned sum = 0;
            EXPECT_EQ(sq_expand_symbols(&start, symbols.data() + at, taken, &used, room.data(), room.size(), &given,
                                        &sum),
                      SQ_NEED_INPUT);
            EXPECT_TRUE(used == taken && given == length && start == scanned);
            bytes.insert(bytes.end(), room.begin(), room.end());
            checksum = (checksum + sum) & 0xFFFF;
            at += taken;
        } while (at < to);
    }
    sq_set_run_state(file.get(), &scanned, checksum);
    return ENDED(file.get(), std::move(bytes));
}

void EXPECT_SAME(const RESTORED& got, const RESTORED& expected) {
    EXPECT_EQ(got.bytes, expected.bytes);
    EXPECT_EQ(got.checksum, expected.checksum);
    EXPECT_TRUE(got.state == expected.state);
    EXPECT_EQ(got.end, expected.end);
}

// Plain bytes, markers with counts of every kind, and markers in a row.
SYMBOLS RICH_IN_MARKERS(size_t count, uint32_t seed, bool marker_last) {
    std::mt19937 random(seed);
    const unsigned char counts[] = {0, 1, 2, 3, 255, 4, 33, 34, 0x90};
    SYMBOLS symbols;
    while (symbols.size() < count) {
        switch (random() % 4) {
        case 0: symbols.push_back(0x90); symbols.push_back(counts[random() % std::size(counts)]); break;
        case 1: symbols.push_back(0x90); break;
        default: symbols.push_back(static_cast<unsigned char>(random()));
        }
    }
    symbols.resize(count);
    if (marker_last) symbols.back() = 0x90;
    return symbols;
}

const std::vector<SYMBOLS>& SHORT_STREAMS() {
    static const std::vector<SYMBOLS> streams = [] {
        std::vector<SYMBOLS> made = {
            {},
            {0x90},
            {'A', 0x90, 255},
            {'A', 0x90, 0, 0x90, 3, 'B', 0x90},
            {0x90, 0x90, 0x90, 1, 0x90, 2, 0x90, 255, 0x90},
        };
        for (uint32_t seed = 1; seed <= 12; ++seed) made.push_back(RICH_IN_MARKERS(40 + seed, seed, seed % 2));
        // Past the rounds of 64 symbols that the scan counts at once, and
        // rows of marker bytes across them.
        for (uint32_t seed = 13; seed <= 16; ++seed) made.push_back(RICH_IN_MARKERS(190 + seed, seed, seed % 2));
        SYMBOLS text(300, 't'); // stretches of plain bytes longer than a round
        text[170] = 0x90;
        text[171] = 7;
        text.push_back(0x90);
        made.push_back(text);
        made.push_back(SYMBOLS(200, 0x90));
        made.push_back(SYMBOLS(201, 0x90));
        return made;
    }();
    return streams;
}

TEST(RunPieces, EveryCutInTwoAndEverySizeOfPiece) {
    for (const SYMBOLS& symbols : SHORT_STREAMS()) {
        const RESTORED expected = IN_ONE_GO(symbols);
        for (size_t cut = 0; cut <= symbols.size(); ++cut)
            for (uint64_t most : {256, 257, 300, 511, 1 << 20}) {
                SCOPED_TRACE(testing::Message() << symbols.size() << " symbols cut at " << cut << ", most " << most);
                EXPECT_SAME(IN_PIECES(symbols, {cut}, most), expected);
            }
    }
}

TEST(RunPieces, EveryPlaceACutOfItsOwn) {
    for (const SYMBOLS& symbols : SHORT_STREAMS()) {
        std::vector<size_t> cuts;
        for (size_t cut = 1; cut < symbols.size(); ++cut) cuts.push_back(cut);
        EXPECT_SAME(IN_PIECES(symbols, cuts, 256), IN_ONE_GO(symbols));
    }
}

TEST(RunPieces, RandomCutsOfLongStreams) {
    std::mt19937 random(5);
    for (uint32_t seed = 20; seed < 30; ++seed) {
        const SYMBOLS symbols = RICH_IN_MARKERS(20000 + seed * 977, seed, seed % 3 == 0);
        std::vector<size_t> cuts;
        for (size_t at = random() % 700; at < symbols.size(); at += 1 + random() % 3000) cuts.push_back(at);
        SCOPED_TRACE(seed);
        EXPECT_SAME(IN_PIECES(symbols, cuts, 256 + random() % 5000), IN_ONE_GO(symbols));
    }
}

// A scan that has too little room takes nothing, the copies owed included;
// a piece expanded into too little room goes on as sq_expand does.
TEST(RunPieces, TooLittleRoom) {
    const SYMBOLS symbols = {'Z', 0x90, 255, 'Y'};
    sq_run_state state{0, 0, 0};
    uint64_t bytes = 0;
    EXPECT_EQ(sq_scan_symbols(&state, symbols.data(), symbols.size(), 253, &bytes), 1u);
    EXPECT_TRUE(bytes == 1 && state.last == 'Z' && state.owed == 0);
    state = {'Q', 200, 1};
    EXPECT_EQ(sq_scan_symbols(&state, symbols.data(), symbols.size(), 199, &bytes), 0u);
    EXPECT_TRUE(bytes == 0 && state.owed == 200 && state.pending == 1);
    EXPECT_EQ(sq_scan_symbols(&state, nullptr, 0, 200, &bytes), 0u);
    EXPECT_TRUE(bytes == 200 && state.owed == 0 && state.pending == 1);

    state = {0, 0, 0};
    unsigned char out[300];
    size_t used = 0, given = 0, total = 0;
    unsigned sum = 0;
    EXPECT_EQ(sq_expand_symbols(&state, symbols.data(), symbols.size(), &used, out, 100, &given, &sum), SQ_NEED_ROOM);
    total = given;
    EXPECT_EQ(sq_expand_symbols(&state, symbols.data() + used, symbols.size() - used, &used, out + total,
                                sizeof out - total, &given, &sum),
              SQ_NEED_INPUT);
    total += given;
    EXPECT_TRUE(total == 1 + 254 + 1 && sum == (('Z' * 255u + 'Y') & 0xFFFF) && state.last == 'Y');
}

} // namespace
