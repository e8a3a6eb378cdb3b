// Reads a library a sector at a time through the face.
#include "tests/decoder/library_walk.h"

#include <algorithm>

namespace {

// Gathers a library_seen from a file held whole in memory. walk_library recognises the directory
// first, because its size and entry count steer the later steps, and returns the defaults when
// that fails. The entries are then sorted by state, with a member_seen built for each active one,
// and the overlaps come last because they need the full list. Each CRC is carried from one sector
// to the next.
unsigned crc_in_sectors(const BYTES& file, uint64_t offset, uint64_t length) {
    unsigned crc = 0;
    for (uint64_t at = 0; at < length; at += SQ_LBR_SECTOR_SIZE) {
        size_t piece = size_t(std::min<uint64_t>(SQ_LBR_SECTOR_SIZE, length - at));
        crc = sq_crc16(crc, file.data() + offset + at, piece);
    }
    return crc;
}

// Each round reads a full sector, so `bytes` has to be a whole number of sectors.
unsigned directory_crc(const BYTES& file, size_t bytes) {
    unsigned crc = 0;
    for (size_t at = 0; at < bytes; at += SQ_LBR_SECTOR_SIZE)
        crc = sq_lbr_directory_crc(crc, file.data() + at, SQ_LBR_SECTOR_SIZE, at);
    return crc;
}

member_seen member_of(const BYTES& file, const sq_lbr_entry& entry) {
    member_seen member{entry, SQ_CRC_NOT_RECORDED, SQ_LBR_NO_OVERLAP, SQ_MEMBER_STORED, {}};
    member.crc = sq_crc_check(entry.crc, crc_in_sectors(file, entry.offset, entry.present));
    auto from = file.begin() + ptrdiff_t(entry.offset);
    // The CRC above covers all the bytes present, but these stop at `size`: 300 with 384 present
    // keeps 300, and with 256 present keeps 256.
    member.bytes.assign(from, from + ptrdiff_t(std::min(entry.size, entry.present)));
    member.kind = sq_member_kind_of(member.bytes.data(), member.bytes.size());
    return member;
}

void find_overlaps(library_seen& library) {
    // The directory goes in front as entry 0, so member i sits at extents[i + 1], and the count
    // can include the directory itself.
    std::vector<sq_lbr_extent> extents = {{0, 0, library.directory.sectors, 0}};
    for (const member_seen& member : library.members)
        extents.push_back({member.entry.number, member.entry.index, member.entry.length, 0});
    library.overlapping = sq_lbr_find_overlaps(extents.data(), extents.size());
    library.directory_with = extents[0].with;
    for (size_t i = 0; i < library.members.size(); ++i) library.members[i].with = extents[i + 1].with;
}

} // namespace

library_seen walk_library(const BYTES& file) {
    library_seen library;
    library.recognised = sq_lbr_recognise(file.data(), file.size(), file.size(), &library.directory);
    if (library.recognised != SQ_LBR_LIBRARY) return library;
    library.directory_crc = sq_crc_check(library.directory.crc, directory_crc(file, library.directory.bytes));
    for (unsigned number = 1; number < library.directory.entries; ++number) {
        sq_lbr_entry entry;
        sq_lbr_read_entry(file.data() + size_t(number) * SQ_LBR_ENTRY_SIZE, number, file.size(), &entry);
        if (entry.state == SQ_LBR_DELETED) ++library.deleted;
        if (entry.state == SQ_LBR_UNUSED) ++library.unused;
        if (entry.state == SQ_LBR_ACTIVE) library.members.push_back(member_of(file, entry));
    }
    find_overlaps(library);
    return library;
}
