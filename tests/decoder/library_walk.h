// A library read through the face alone, as a front end reads it: the
// first entry recognised, every entry read, the directory's CRC and each
// active member's taken a sector at a time, the overlaps of the active
// members and the directory found, each member's kind and bytes.
#pragma once
#include <sqdecode.h>

#include <cstddef>
#include <cstdint>
#include <vector>

using BYTES = std::vector<uint8_t>;

struct member_seen {
    sq_lbr_entry entry;
    sq_crc_verdict crc;  // over the bytes of its sectors that are present
    unsigned with;       // an entry it overlaps, or SQ_LBR_NO_OVERLAP
    sq_member_kind kind;
    BYTES bytes;         // what lies in the file of its `size` bytes
};

struct library_seen {
    int recognised = SQ_LBR_NOT_LIBRARY;
    sq_lbr_directory directory{};
    sq_crc_verdict directory_crc = SQ_CRC_NOT_RECORDED;
    unsigned directory_with = SQ_LBR_NO_OVERLAP; // a member laid over the directory
    size_t deleted = 0, unused = 0;
    size_t overlapping = 0;                      // as sq_lbr_find_overlaps counts them
    std::vector<member_seen> members;            // the active entries after entry 0, in directory order
};

library_seen walk_library(const BYTES& file);
