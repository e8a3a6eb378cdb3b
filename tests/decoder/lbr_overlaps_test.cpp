// Overlapping members: sq_lbr_find_overlaps against every pair compared, on
// random directories; the array back in entry order; and directories of the
// largest size, disjoint and all on one sector.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Holds the marks and the count that sq_lbr_find_overlaps writes against a plainer rule.
// expect_marks compares all pairs with share_a_sector, where an extent is the half-open range from
// index to index + length. The marking is done in place, so the random test keeps an unmarked copy
// to compare order and fields with. The largest directories have too many pairs for that check, so
// their layout settles the answer in advance.
bool share_a_sector(const sq_lbr_extent& a, const sq_lbr_extent& b) {
    return std::max(a.index, b.index) < std::min(a.index + a.length, b.index + b.length);
}

void expect_marks(const std::vector<sq_lbr_extent>& marked, size_t count) {
    size_t overlapping = 0;
    for (const sq_lbr_extent& extent : marked) {
        bool any = false;
        for (const sq_lbr_extent& other : marked)
            any = any || (other.entry != extent.entry && share_a_sector(extent, other));
        // Which of several partners gets named is left open, so only the fact of an overlap is
        // compared here, and the partner is tested below.
        ASSERT_EQ(extent.with != SQ_LBR_NO_OVERLAP, any) << "entry " << extent.entry;
        if (!any) continue;
        ++overlapping;
        auto with = std::find_if(marked.begin(), marked.end(),
                                 [&](const sq_lbr_extent& other) { return other.entry == extent.with; });
        ASSERT_NE(with, marked.end());
        ASSERT_NE(with->entry, extent.entry);
        ASSERT_TRUE(share_a_sector(extent, *with)) << extent.entry << " and " << with->entry;
    }
    EXPECT_EQ(count, overlapping);
}

TEST(LbrOverlaps, AgainstEveryPairOnRandomDirectories) {
    std::mt19937 random(21);
    for (int round = 0; round < 2000; ++round) {
        size_t count = random() % 24;
        unsigned span = 1 + random() % 80, longest = 1 + random() % 12;
        std::vector<sq_lbr_extent> extents;
        // Each `with` starts at 7, so the marks have to come from the call. Lengths run from 0 to
        // longest - 1, so a `longest` of 1 gives empty extents alone.
        for (unsigned entry = 0; entry < count; ++entry)
            extents.push_back({entry, unsigned(random() % span), unsigned(random() % longest), 7});
        std::vector<sq_lbr_extent> marked = extents;
        size_t found = sq_lbr_find_overlaps(marked.data(), marked.size());
        for (size_t i = 0; i < count; ++i) {
            ASSERT_EQ(marked[i].entry, extents[i].entry);
            ASSERT_EQ(marked[i].index, extents[i].index);
            ASSERT_EQ(marked[i].length, extents[i].length);
        }
        // An ASSERT in a helper returns from that helper alone; the wrapper ends the test too.
        ASSERT_NO_FATAL_FAILURE(expect_marks(marked, found)) << "round " << round;
    }
}

TEST(LbrOverlaps, TheLargestDirectories) {
    const unsigned entries = 65535 * 4;
    std::vector<sq_lbr_extent> disjoint, stacked;
    for (unsigned entry = 0; entry < entries; ++entry) {
        // Starts fall from 524280 to 2 in steps of 2, so each extent ends where the one before it
        // in the array begins.
        disjoint.push_back({entry, (entries - entry) * 2, 2, 0});
        stacked.push_back({entry, 9, 1 + entry % 3, 0});
    }
    EXPECT_EQ(sq_lbr_find_overlaps(disjoint.data(), disjoint.size()), 0u);
    EXPECT_EQ(sq_lbr_find_overlaps(stacked.data(), stacked.size()), size_t(entries));
    for (unsigned entry = 0; entry < entries; ++entry) {
        ASSERT_EQ(disjoint[entry].with, SQ_LBR_NO_OVERLAP);
        ASSERT_EQ(stacked[entry].entry, entry);
        ASSERT_NE(stacked[entry].with, SQ_LBR_NO_OVERLAP);
        ASSERT_NE(stacked[entry].with, entry);
    }
}

// Sectors that merely touch do not overlap; a member of no sector overlaps
// nothing, even inside another.
TEST(LbrOverlaps, TouchingAndEmptyExtents) {
    // Entry 3 sits within entry 1's sectors 1 to 3; entry 4 starts where entry 2 ends.
    std::vector<sq_lbr_extent> extents = {{0, 0, 1, 0}, {1, 1, 3, 0}, {2, 4, 2, 0}, {3, 2, 0, 0}, {4, 6, 0, 0}};
    EXPECT_EQ(sq_lbr_find_overlaps(extents.data(), extents.size()), 0u);
    EXPECT_EQ(sq_lbr_find_overlaps(nullptr, 0), 0u);
}

} // namespace
