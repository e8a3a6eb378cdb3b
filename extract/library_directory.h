// The directory of a CP/M library, read from the library's file a few
// sectors at a time through libsqdecode's reader, so that a directory of
// any length takes the same memory: its entries, its own CRC, and which
// active members share sectors with another or with the directory.
#pragma once
#include <sqdecode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "extract/host_files.h"

class library_directory {
public:
    // A library that sq_lbr_recognise found in `file`, of `file_size` bytes.
    library_directory(host_file& file, uint64_t file_size, const sq_lbr_directory& directory);

    unsigned entries() const { return directory_.entries; }
    // Entry `number`, read and judged. A read that fails is thrown as a
    // file_problem.
    sq_lbr_entry entry(unsigned number);
    // The directory's CRC against the one that its own entry records.
    sq_crc_verdict crc();
    // Finds the overlaps of the active members and the directory, and gives
    // how many of them overlap; then overlapping() says with what.
    size_t find_overlaps();
    // An entry that shares a sector with the active member `number` (0: the
    // directory), or SQ_LBR_NO_OVERLAP.
    unsigned overlapping(unsigned number) const;

private:
    static constexpr size_t buffer_size = 8192;

    const unsigned char* bytes_at(size_t at, size_t count);

    host_file& file_;
    uint64_t file_size_;
    sq_lbr_directory directory_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t buffer_at_ = 0, buffer_length_ = 0; // the bytes of the directory that the buffer holds
    std::vector<sq_lbr_extent> extents_;       // the directory's and the active members', by entry number
};
