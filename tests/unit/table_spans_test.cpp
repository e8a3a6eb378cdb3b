// RESTORE_BY_TABLE alone, over spans and into rooms of chosen sizes, against
// the plain walk from the same state: the same bytes delivered, the same
// bytes of the span taken, and the same state after (BIT_POSITION,
// CURRENT_BYTE, LAST_BYTE, REPEAT_COUNT, END_SEEN). The table decoder must go
// exactly as far as the plain walk can without a byte past the span: spans
// that end at every place of the coded data, rooms of every small size, and a
// whole restore that resumes after every stop, each with every number of
// walks. Each span and room is an allocation of its own, so that the
// sanitizers see a read or write past it.
#include <gtest/gtest.h>

#include <memory>

#include "restore/decode_tree.h"
#include "restore/decoder.h"
#include "restore/format.h"
#include "restore/table_decoder.h"
#include "tests/support/decoder_settings.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// The squeezed file that READ_INPUT_BYTE reads, up to LIMIT.
const BYTES* SOURCE = nullptr;
size_t NEXT = 0;
size_t LIMIT = 0;

struct PAST_THE_SPAN {};

uint8_t READ_SPAN_BYTE() {
    if (NEXT >= LIMIT) throw PAST_THE_SPAN{};
    return (*SOURCE)[NEXT++];
}

// Reads the header and the tree as the header reader does, presets the
// decoder and builds the table; gives where the coded data begin.
size_t LOAD(const BYTES& file) {
    SOURCE = &file;
    NEXT = 0;
    LIMIT = file.size();
    READ_INPUT_BYTE = READ_SPAN_BYTE;
    RESET_DECODER();
    RESET_DECODE_TREE();
    READ_WORD();
    READ_WORD();
    START_DECODER();
    while (READ_INPUT_BYTE() != 0) {
    }
    EXPECT_TRUE(LOAD_DECODE_TREE(int16_t(READ_WORD())));
    BUILD_DECODE_TABLE();
    return NEXT;
}

// The decoder's state, as it stands when the record is made.
struct STATE {
    int16_t bit_position = BIT_POSITION;
    uint16_t current_byte = CURRENT_BYTE;
    int16_t repeat_count = REPEAT_COUNT;
    uint8_t last_byte = LAST_BYTE;
    bool end_seen = END_SEEN;
    bool operator==(const STATE&) const = default;

    void PUT() const {
        BIT_POSITION = bit_position;
        CURRENT_BYTE = current_byte;
        REPEAT_COUNT = repeat_count;
        LAST_BYTE = last_byte;
        END_SEEN = end_seen;
    }
};

struct CALL {
    BYTES given;
    size_t taken = 0;
    STATE after;
    bool operator==(const CALL&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CALL& call) {
    return out << call.given.size() << " bytes given, " << call.taken << " taken, then bit " << call.after.bit_position
               << " of " << call.after.current_byte << ", repeat " << call.after.repeat_count << " of "
               << int(call.after.last_byte) << (call.after.end_seen ? ", end seen" : "");
}

// What the plain walk delivers from the state now over the `length` bytes at
// `at` into `room`: call by call, as long as a call needs no byte past the
// span, up to the byte that comes with END_SEEN. The state stays as it was.
CALL BY_PLAIN_WALK(const BYTES& file, size_t at, size_t length, size_t room) {
    const STATE start;
    SOURCE = &file;
    NEXT = at;
    LIMIT = at + length;
    CALL call;
    while (call.given.size() < room && !END_SEEN) {
        const STATE before;
        size_t next_before = NEXT;
        try {
            call.given.push_back(NEXT_OUTPUT_BYTE());
        } catch (PAST_THE_SPAN) {
            before.PUT();
            NEXT = next_before;
            break;
        }
    }
    call.taken = NEXT - at;
    call.after = STATE();
    start.PUT();
    return call;
}

// The same by the table decoder, the state left as it leaves it.
CALL BY_TABLE(const BYTES& file, size_t at, size_t length, size_t room) {
    std::unique_ptr<uint8_t[]> span(new uint8_t[length]), out(new uint8_t[room]);
    std::copy(file.begin() + long(at), file.begin() + long(at + length), span.get());
    TABLE_PROGRESS progress = RESTORE_BY_TABLE(span.get(), length, out.get(), room);
    CALL call;
    call.given.assign(out.get(), out.get() + progress.given);
    call.taken = progress.taken;
    call.after = STATE();
    return call;
}

// The table decoder against the plain walk from the state now; the state is
// then the one both leave.
CALL EXPECT_AS_THE_PLAIN_WALK(const BYTES& file, size_t at, size_t length, size_t room) {
    CALL plain = BY_PLAIN_WALK(file, at, length, room);
    CALL table = BY_TABLE(file, at, length, room);
    EXPECT_EQ(table, plain) << "span of " << length << " bytes at " << at << ", room of " << room;
    return table;
}

// Text, runs of every kind of count, literal 0x90 bytes, a run before any
// plain byte, and the end code as the count of a run.
BYTES FOLDED_RUNS() {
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
BYTES LONG_CODES(size_t coded_bytes, uint32_t seed) {
    std::vector<NODE> chain;
    for (int k = 0; k < 23; ++k) chain.push_back({LEAF(k == 3 ? RUN_MARKER : 'A' + k), int16_t(k + 1)});
    chain.push_back({LEAF('z'), LEAF(256)});
    BYTES coded = RANDOM_BYTES(coded_bytes, seed), more = RANDOM_BYTES(coded_bytes, seed + 1);
    for (size_t i = 0; i < coded_bytes; ++i) coded[i] |= more[i];
    return SQUEEZED_FILE("LONG", chain, JOINED(coded, {0x00, 0xFF, 0xFF, 0xFF}));
}

// Text-like data with runs, of about `size` bytes.
BYTES MIXED(size_t size, uint32_t seed) {
    BYTES data;
    for (uint32_t part = 0; data.size() < size; ++part) {
        data = JOINED(data, RANDOM_BYTES(700 + part * 37 % 900, seed + part, 20 + part % 200));
        data = JOINED(data, REPEATED(uint8_t(part * 71), part % 5 == 0 ? 300 : part % 9));
    }
    return SQUEEZE(data, "MIXED");
}

class TableSpans : public ::testing::Test {
    PROGRAM_SETTING_KEPT kept;
};

TEST_F(TableSpans, SpansEndingAtEveryPlace) {
    for (const BYTES& file : {FOLDED_RUNS(), LONG_CODES(600, 5), SQUEEZE({}, "EMPTY")})
        for (const DECODER_SETTING& setting : TABLE_SETTINGS()) {
            APPLY(setting);
            size_t data_at = LOAD(file);
            const STATE start;
            for (size_t length = 0; data_at + length <= file.size(); ++length) {
                start.PUT();
                EXPECT_AS_THE_PLAIN_WALK(file, data_at, length, 100000);
            }
        }
}

TEST_F(TableSpans, RoomsOfEverySmallSize) {
    for (const BYTES& file : {FOLDED_RUNS(), MIXED(6000, 3)})
        for (const DECODER_SETTING& setting : TABLE_SETTINGS()) {
            APPLY(setting);
            size_t data_at = LOAD(file);
            const STATE start;
            for (size_t room = 0; room <= 300; room += room < 40 ? 1 : 37) {
                start.PUT();
                EXPECT_AS_THE_PLAIN_WALK(file, data_at, file.size() - data_at, room);
            }
        }
}

// A whole restore in calls of the table decoder over spans and rooms of the
// sizes given, each call checked; where a call stops short of both, the
// plain walk takes one call, as the programs do. It must restore what the
// reference decoder restores.
void EXPECT_WHOLE_RESTORE(const BYTES& file, size_t span_size, size_t room_size) {
    size_t at = LOAD(file);
    BYTES restored;
    while (!END_SEEN) {
        size_t length = std::min(span_size, file.size() - at);
        CALL call = EXPECT_AS_THE_PLAIN_WALK(file, at, length, room_size);
        if (::testing::Test::HasFailure()) return;
        restored.insert(restored.end(), call.given.begin(), call.given.end());
        at += call.taken;
        if (END_SEEN || call.given.size() == room_size) continue;
        NEXT = at;
        LIMIT = file.size();
        restored.push_back(NEXT_OUTPUT_BYTE());
        at = NEXT;
    }
    EXPECT_EQ(restored, REFERENCE_RESTORE(file).output) << "spans of " << span_size << ", rooms of " << room_size;
}

TEST_F(TableSpans, ResumesAfterEveryStop) {
    const BYTES files[] = {FOLDED_RUNS(), LONG_CODES(3000, 9), MIXED(20000, 4)};
    for (const DECODER_SETTING& setting : TABLE_SETTINGS()) {
        APPLY(setting);
        for (const BYTES& file : files)
            for (size_t span_size : {1, 2, 3, 5, 8, 13, 17, 64, 509, 100000})
                for (size_t room_size : {1, 2, 3, 7, 16, 31, 100, 512, 100000}) {
                    EXPECT_WHOLE_RESTORE(file, span_size, room_size);
                    if (HasFailure()) return;
                }
    }
}

// Large spans in the program's own setting: rounds of several walks on
// pieces of thousands of bytes, each cut short by the span or the room
// anywhere.
TEST_F(TableSpans, LargeSpansInTheProgramsSetting) {
    const BYTES files[] = {MIXED(400000, 7), LONG_CODES(300000, 11)};
    for (const BYTES& file : files) {
        size_t data_at = LOAD(file);
        const STATE start;
        size_t coded = file.size() - data_at;
        for (size_t cut : {coded, coded - 1, coded / 2 + 3, coded / 3 + 1, size_t(20001), size_t(4099)}) {
            start.PUT();
            EXPECT_AS_THE_PLAIN_WALK(file, data_at, cut, 1u << 24);
            start.PUT();
            EXPECT_AS_THE_PLAIN_WALK(file, data_at, coded, cut * 3 / 2);
        }
        EXPECT_WHOLE_RESTORE(file, 70001, 1u << 20);
        EXPECT_WHOLE_RESTORE(file, 1u << 20, 65536);
    }
}

} // namespace
