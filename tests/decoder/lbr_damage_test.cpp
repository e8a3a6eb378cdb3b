// Whole libraries read through the face as a front end reads them, good and
// damaged: members past the end, overlapping, with a bad pad count or a
// wrong CRC, deleted and unused entries, gaps, another order, thousands of
// entries.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/decoder/library_walk.h"
#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

// Not 0, because 0 in a `with` field names the directory's own entry.
constexpr unsigned none = SQ_LBR_NO_OVERLAP;

// What the walk must report for one active entry. `with` is the number of the entry it overlaps,
// counted from the directory as 0, so A, B and C are 1, 2 and 3.
struct expected_member {
    std::string name;
    unsigned problems;
    sq_crc_verdict crc;
    unsigned with;
    std::optional<BYTES> bytes; // none: those of another member or the directory, laid over it
};

// One way to spoil the good library: `damage` changes the layout before it is built, and the other
// fields say what the walk must then find. Deleted and unused entries are only counted; they have
// no place in `members`.
struct damage_case {
    const char* label;
    std::function<void(LBR_LAYOUT&)> damage;
    sq_crc_verdict directory_crc;
    std::vector<expected_member> members;
    size_t deleted, unused;
};

// The count must not exceed the size, or the range would run past the end of the bytes.
BYTES first_bytes(const BYTES& bytes, size_t count) { return BYTES(bytes.begin(), bytes.begin() + ptrdiff_t(count)); }

// A member with its padding left on, as it lies in its sectors: 200 bytes padded to 256 gain 56 of
// 0x1A. The size must be at least that of the bytes, or the subtraction wraps to a huge count.
BYTES padded(const BYTES& bytes, size_t size) { return JOINED(bytes, REPEATED(0x1A, size - bytes.size())); }

void expect_members(const library_seen& library, const std::vector<expected_member>& expected) {
    // Guards the indexing below. A failure here leaves this function only; the calling test goes
    // on.
    ASSERT_EQ(library.members.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const member_seen& seen = library.members[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(std::string(seen.entry.name, seen.entry.name_length), expected[i].name);
        EXPECT_EQ(seen.entry.problems, expected[i].problems) << sq_lbr_problem_text(seen.entry.problems);
        EXPECT_EQ(seen.crc, expected[i].crc);
        EXPECT_EQ(seen.with, expected[i].with);
        // The bytes of a member laid over the directory depend on the directory as built, so such
        // a case leaves them out and rests on the CRC verdict and the overlap.
        if (expected[i].bytes) {
            EXPECT_EQ(seen.bytes, *expected[i].bytes);
        }
    }
}

// Three members, of one, two and three sectors, laid from sector 1 on: A at
// 1, B at 2-3, C at 4-6; the file is 7 sectors.
TEST(LbrDamage, EachCaseReadAsItLies) {
    // The sizes fix the sectors: 200 bytes take two with 56 of padding, and 300 take three with
    // 84. The assertion after this holds A to one sector, since its squeezed size is not written
    // down here and every sector number in the cases rests on it.
    const BYTES a = SQUEEZE(REPEATED('a', 50), "A.TXT"), b = REPEATED('b', 200), c = RANDOM_BYTES(300, 3);
    ASSERT_LE(a.size(), 128u);
    // The expected bytes follow from where the sectors lie. Cut to 7 * 128 - 200 = 696 bytes, the
    // file holds 184 of C, which starts at 512. A length of 60,000 sectors for B reads from sector
    // 2 to the end, 640 bytes: B and C, each with its padding. With C moved to sector 3, B keeps
    // its first 128 bytes and reads 72 of C's for the rest of its 200. Twelve entries less the
    // directory and three members leave 8 unused.
    const damage_case cases[] = {
        {"a good library", [](LBR_LAYOUT&) {}, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_OK, none, b}, {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"the last member cut short", [](LBR_LAYOUT& l) { l.cut_to = 7 * 128 - 200; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a},
          {"B.TXT", 0, SQ_CRC_OK, none, b},
          {"C.BIN", SQ_LBR_PAST_END, SQ_CRC_MISMATCH, none, first_bytes(c, 184)}}, 0, 0},
        {"a member beyond the end", [](LBR_LAYOUT& l) { l.members[2].index = 40, l.cut_to = 7 * 128; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a},
          {"B.TXT", 0, SQ_CRC_OK, none, b},
          {"C.BIN", SQ_LBR_PAST_END, SQ_CRC_MISMATCH, none, BYTES{}}}, 0, 0},
        {"a length past the end", [](LBR_LAYOUT& l) { l.members[1].length = 60000; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a},
          {"B.TXT", SQ_LBR_PAST_END, SQ_CRC_MISMATCH, 3, JOINED(padded(b, 256), padded(c, 384))},
          {"C.BIN", 0, SQ_CRC_OK, 2, c}}, 0, 0},
        {"overlapping members, the later laid over the earlier", [](LBR_LAYOUT& l) { l.members[2].index = 3; },
         SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a},
          {"B.TXT", 0, SQ_CRC_MISMATCH, 3, JOINED(REPEATED('b', 128), first_bytes(c, 200 - 128))},
          {"C.BIN", 0, SQ_CRC_OK, 2, c}}, 0, 0},
        {"two entries of the same sectors", [](LBR_LAYOUT& l) { l.members[2] = l.members[1], l.members[2].index = 2; },
         SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_OK, 3, b}, {"B.TXT", 0, SQ_CRC_OK, 2, b}}, 0, 0},
        {"a member laid over the directory", [](LBR_LAYOUT& l) { l.members[0].index = 0; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_MISMATCH, 0, std::nullopt}, {"B.TXT", 0, SQ_CRC_OK, none, b},
          {"C.BIN", 0, SQ_CRC_OK, none, c}},
         0, 0},
        {"a pad count above 127", [](LBR_LAYOUT& l) { l.members[1].pad = 128; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a},
          {"B.TXT", SQ_LBR_BAD_PAD, SQ_CRC_OK, none, padded(b, 256)},
          {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"a pad count for a member of no sector", [](LBR_LAYOUT& l) { l.members[1].data = {}, l.members[1].pad = 1; },
         SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", SQ_LBR_BAD_PAD, SQ_CRC_NOT_RECORDED, none, BYTES{}},
          {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"an empty member", [](LBR_LAYOUT& l) { l.members[1].data = {}; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_NOT_RECORDED, none, BYTES{}},
          {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"a wrong CRC", [](LBR_LAYOUT& l) { l.members[1].crc = 0x1234; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_MISMATCH, none, b}, {"C.BIN", 0, SQ_CRC_OK, none, c}},
         0, 0},
        {"no CRC recorded", [](LBR_LAYOUT& l) { l.record_crcs = false; }, SQ_CRC_NOT_RECORDED,
         {{"A.TQT", 0, SQ_CRC_NOT_RECORDED, none, a},
          {"B.TXT", 0, SQ_CRC_NOT_RECORDED, none, b},
          {"C.BIN", 0, SQ_CRC_NOT_RECORDED, none, c}}, 0, 0},
        {"a wrong directory CRC", [](LBR_LAYOUT& l) { l.directory_crc = 0x4321; }, SQ_CRC_MISMATCH,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_OK, none, b}, {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"deleted and unused entries",
         [](LBR_LAYOUT& l) { l.members[0].status = 0xFE, l.members[1].status = 0x55, l.entries = 12; }, SQ_CRC_OK,
         {{"C.BIN", 0, SQ_CRC_OK, none, c}}, 2, 8},
        {"gaps between members", [](LBR_LAYOUT& l) { l.members[1].gap_before = 3, l.members[2].gap_before = 1; },
         SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_OK, none, b}, {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
        {"members in another order than the directory's", [](LBR_LAYOUT& l) { l.order = {2, 0, 1}; }, SQ_CRC_OK,
         {{"A.TQT", 0, SQ_CRC_OK, none, a}, {"B.TXT", 0, SQ_CRC_OK, none, b}, {"C.BIN", 0, SQ_CRC_OK, none, c}}, 0, 0},
    };
    for (const damage_case& c_ : cases) {
        SCOPED_TRACE(c_.label);
        // Built anew for each case, so that no damage carries over into the next.
        LBR_LAYOUT layout{{{"A.TQT", a}, {"B.TXT", b}, {"C.BIN", c}}};
        c_.damage(layout);
        library_seen library = walk_library(BUILD_LBR(layout));
        ASSERT_EQ(library.recognised, SQ_LBR_LIBRARY);
        EXPECT_EQ(library.directory_crc, c_.directory_crc);
        EXPECT_EQ(library.deleted, c_.deleted);
        EXPECT_EQ(library.unused, c_.unused);
        expect_members(library, c_.members);
        // The directory counts as one of the overlapping entries. Its part is taken from what the
        // walk saw, the members' from the expected table: B laid over C makes 2, and a member over
        // the directory makes 2 when the walk reports the directory as well.
        size_t overlapping = library.directory_with != none;
        for (const expected_member& member : c_.members) overlapping += member.with != none;
        EXPECT_EQ(library.overlapping, overlapping);
    }
}

// The order puts C at sector 1, A at 2 and B at 3 and 4, while the walk still gives the members in
// the order of the directory: A, B, C.
TEST(LbrDamage, MembersInAnotherOrderLieWhereTheirEntriesSay) {
    LBR_LAYOUT layout{{{"A", REPEATED('a', 10)}, {"B", REPEATED('b', 130)}, {"C", REPEATED('c', 1)}}};
    layout.order = {2, 0, 1};
    library_seen library = walk_library(BUILD_LBR(layout));
    ASSERT_EQ(library.members.size(), 3u);
    EXPECT_EQ(library.members[0].entry.index, 2u);
    EXPECT_EQ(library.members[1].entry.index, 3u);
    EXPECT_EQ(library.members[2].entry.index, 1u);
}

// A member of one sector for each entry: the first `kept` of them within
// the file, the rest past its end.
TEST(LbrDamage, ThousandsOfEntries) {
    // Zero `entries` leaves the size of the directory to the number of members. When `kept` is
    // below `members` the file is cut after the last member kept.
    struct {
        const char* label;
        size_t members, entries, kept;
    } cases[] = {
        {"3000 members", 3000, 0, 3000},
        {"the largest directory, 262140 entries, and a member in its one sector after", 1, 65535 * 4, 1},
        {"2000 members, the last 1000 past the end", 2000, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LBR_LAYOUT layout;
        layout.entries = c.entries;
        // Each member's bytes are seeded with its number, so that a member read from another's
        // sector would not compare equal.
        for (size_t i = 0; i < c.members; ++i)
            layout.members.push_back({std::to_string(i) + ".DAT", RANDOM_BYTES(128, uint32_t(i))});
        // The directory needs an entry for itself besides the members, at four entries to a
        // sector, rounded up: 3,000 members need 3,001 entries, which is 751 sectors, and 262,140
        // entries are exactly 65,535.
        size_t directory_sectors = (std::max(c.entries, c.members + 1) + 3) / 4;
        // The directory stays whole, so its own CRC still holds. For 2,000 members it has 501
        // sectors, and the cut falls at 1,501 * 128 = 192,128 bytes.
        if (c.kept < c.members) layout.cut_to = (directory_sectors + c.kept) * 128;
        library_seen library = walk_library(BUILD_LBR(layout));
        ASSERT_EQ(library.recognised, SQ_LBR_LIBRARY);
        EXPECT_EQ(library.directory.sectors, directory_sectors);
        EXPECT_EQ(library.directory_crc, SQ_CRC_OK);
        // What is left of the last sector, or of the entries asked for: 3,004 - 3,000 - 1 = 3 in
        // the first case and 262,138 in the second.
        EXPECT_EQ(library.unused, 4 * directory_sectors - c.members - 1);
        EXPECT_EQ(library.overlapping, 0u);
        ASSERT_EQ(library.members.size(), c.members);
        for (size_t i = 0; i < c.members; ++i) {
            const member_seen& member = library.members[i];
            // The cut falls between two members, so each is either whole or gives no bytes at all;
            // a part of a member is a matter for the test of the damage cases.
            bool kept = i < c.kept;
            // Assertions that end the test at the first wrong member, so that one shifted entry
            // does not report thousands of failures.
            ASSERT_EQ(std::string(member.entry.name, member.entry.name_length), std::to_string(i) + ".DAT");
            ASSERT_EQ(member.entry.problems, kept ? 0 : SQ_LBR_PAST_END) << i;
            ASSERT_EQ(member.crc, kept ? SQ_CRC_OK : SQ_CRC_MISMATCH) << i;
            ASSERT_EQ(member.bytes, kept ? layout.members[i].data : BYTES()) << i;
        }
    }
}

} // namespace
