// The directory's bytes come in pieces of the buffer's size, each a whole
// number of entries; the CRC is taken over them piece by piece.
#include "extract/library_directory.h"

#include <algorithm>
#include <string>

#include "extract/file_problem.h"

// Serves entries, the CRC and overlaps of a library's directory from one window of 8192 bytes,
// which bytes_at moves as needed. The calls share that window, so a pointer into it holds only
// until the next call of bytes_at. find_overlaps has to run before overlapping, which only
// searches the extents it left. The file is held by reference and must outlive the object.
library_directory::library_directory(host_file& file, uint64_t file_size, const sq_lbr_directory& directory)
    : file_(file), file_size_(file_size), directory_(directory),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(buffer_size)) {}

// The `count` bytes from byte `at` of the directory, within one piece.
const unsigned char* library_directory::bytes_at(size_t at, size_t count) {
    if (at >= buffer_at_ && at + count <= buffer_at_ + buffer_length_) return buffer_.get() + (at - buffer_at_);
    // Byte 8200 loads the piece from 8192 on. Only that piece is read, so a request must not cross
    // its end.
    buffer_at_ = at - at % buffer_size;
    // The length grows only by bytes that came, so after a throw the window claims no more than it
    // holds.
    buffer_length_ = 0;
    size_t wanted = std::min(buffer_size, directory_.bytes - buffer_at_);
    while (buffer_length_ < wanted) {
        long got = host_read_at(file_, buffer_at_ + buffer_length_, buffer_.get() + buffer_length_,
                                wanted - buffer_length_);
        if (got < 0) throw file_problem{"cannot read: " + host_problem(file_.failure)};
        if (got == 0) throw file_problem{"the library ended while its directory was read"};
        buffer_length_ += size_t(got);
    }
    return buffer_.get() + (at - buffer_at_);
}

sq_lbr_entry library_directory::entry(unsigned number) {
    sq_lbr_entry read;
    sq_lbr_read_entry(bytes_at(size_t(number) * SQ_LBR_ENTRY_SIZE, SQ_LBR_ENTRY_SIZE), number, file_size_, &read);
    return read;
}

sq_crc_verdict library_directory::crc() {
    unsigned crc = 0;
    // A directory of 20000 bytes goes in pieces of 8192, 8192 and 3616.
    for (size_t at = 0; at < directory_.bytes; at += buffer_size) {
        size_t piece = std::min(buffer_size, directory_.bytes - at);
        crc = sq_lbr_directory_crc(crc, bytes_at(at, piece), piece, at);
    }
    return sq_crc_check(directory_.crc, crc);
}

size_t library_directory::find_overlaps() {
    // The directory itself stands as entry 0 from sector 0, so the loop starts at 1.
    extents_.assign(1, {0, 0, directory_.sectors, SQ_LBR_NO_OVERLAP});
    for (unsigned number = 1; number < directory_.entries; ++number) {
        sq_lbr_entry read = entry(number);
        if (read.state == SQ_LBR_ACTIVE) extents_.push_back({number, read.index, read.length, SQ_LBR_NO_OVERLAP});
    }
    return sq_lbr_find_overlaps(extents_.data(), extents_.size());
}

unsigned library_directory::overlapping(unsigned number) const {
    // Extents were added by rising number, which the search needs. With 0, 2 and 5 held, 3 lands
    // on 5, and the comparison below turns it away.
    auto found = std::lower_bound(extents_.begin(), extents_.end(), number,
                                  [](const sq_lbr_extent& extent, unsigned wanted) { return extent.entry < wanted; });
    return found != extents_.end() && found->entry == number ? found->with : SQ_LBR_NO_OVERLAP;
}
