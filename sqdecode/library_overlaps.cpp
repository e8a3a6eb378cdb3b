// Overlapping members, found in the caller's array sorted by first sector.
// In that order an extent shares a sector with one before it exactly when it
// begins before the furthest end of those before it; it and the extent of
// that end are marked with each other. An extent that shares sectors only
// with later ones is marked too: it reaches furthest when the next extent of
// any sector comes, and that one begins before its end.
#include <algorithm>

#include "sqdecode/sqdecode.h"

namespace {

constexpr size_t none = size_t(-1);

uint64_t end_of(const sq_lbr_extent& extent) { return uint64_t(extent.index) + extent.length; }

bool by_place(const sq_lbr_extent& a, const sq_lbr_extent& b) {
    if (a.index != b.index) return a.index < b.index;
    if (a.entry != b.entry) return a.entry < b.entry;
    return a.length < b.length;
}

bool by_entry(const sq_lbr_extent& a, const sq_lbr_extent& b) {
    if (a.entry != b.entry) return a.entry < b.entry;
    return by_place(a, b);
}

void mark(sq_lbr_extent& a, sq_lbr_extent& b) {
    if (a.with == SQ_LBR_NO_OVERLAP) a.with = b.entry;
    if (b.with == SQ_LBR_NO_OVERLAP) b.with = a.entry;
}

void mark_overlaps(sq_lbr_extent* extents, size_t count) {
    size_t furthest = none;
    for (size_t i = 0; i < count; ++i) {
        if (extents[i].length == 0) continue;
        if (furthest != none && extents[i].index < end_of(extents[furthest])) mark(extents[i], extents[furthest]);
        if (furthest == none || end_of(extents[i]) > end_of(extents[furthest])) furthest = i;
    }
}

} // namespace

size_t sq_lbr_find_overlaps(sq_lbr_extent* extents, size_t count) {
    if (count == 0) return 0;
    for (size_t i = 0; i < count; ++i) extents[i].with = SQ_LBR_NO_OVERLAP;
    std::sort(extents, extents + count, by_place);
    mark_overlaps(extents, count);
    std::sort(extents, extents + count, by_entry);
    return size_t(std::count_if(extents, extents + count,
                                [](const sq_lbr_extent& extent) { return extent.with != SQ_LBR_NO_OVERLAP; }));
}
