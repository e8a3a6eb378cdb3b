// The input buffer. The end of the input is known once a read has given
// nothing, or once a member's bytes are all read; after that nothing more
// is read, except what is left of a member's pad for its CRC. A member's
// reads take its pad with its last bytes, in the buffer behind the bytes
// given, so that a member of one read costs one read.
#include "extract/input_stream.h"

#include <sqdecode.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "extract/file_problem.h"

input_stream::input_stream(size_t read_size)
    : buffer_(std::make_unique_for_overwrite<uint8_t[]>(capacity)), read_size_(read_size) {}

void input_stream::start(host_file& file, const uint8_t* first, size_t count) {
    next_ = 0;
    end_ = count;
    if (count > 0) std::memcpy(buffer_.get(), first, count);
    ended_ = member_ = at_places_ = false;
    file_ = &file;
    read_ = count;
}

void input_stream::resume_at(uint64_t at) {
    next_ = end_ = 0;
    ended_ = false;
    at_places_ = true;
    offset_ = 0;
    read_ = at;
}

void input_stream::start_member(host_file& file, uint64_t offset, uint64_t present, uint64_t member) {
    start(file);
    member_ = at_places_ = true;
    offset_ = offset;
    present_ = present;
    limit_ = std::min(member, present);
    crc_ = 0;
}

// Reads at most `room` bytes behind end_, a member's up to the end of its
// sectors; gives how many of them are the input's (a member's bytes, not
// its pad).
size_t input_stream::read_into(size_t room) {
    room = std::min(room, read_size_);
    if (member_) room = size_t(std::min<uint64_t>(room, present_ - read_));
    if (room == 0) return 0;
    uint8_t* into = buffer_.get() + end_;
    long got = at_places_ ? host_read_at(*file_, offset_ + read_, into, room) : host_read(*file_, into, room);
    if (got < 0) throw file_problem{"cannot read: " + host_problem(file_->failure)};
    uint64_t before = read_;
    read_ += uint64_t(got);
    if (!member_) return size_t(got);
    crc_ = sq_crc16(crc_, into, size_t(got));
    return before >= limit_ ? 0 : size_t(std::min<uint64_t>(read_, limit_) - before);
}

bool input_stream::read_more() {
    if (ended_) return false;
    std::memmove(buffer_.get(), at(), left());
    end_ -= next_;
    next_ = 0;
    if (end_ == capacity) return true;
    size_t got = read_into(capacity - end_);
    end_ += got;
    ended_ = got == 0 || (member_ && read_ >= limit_);
    return got > 0;
}

size_t input_stream::ahead(size_t count) {
    while (left() < count && read_more()) {
    }
    return std::min(left(), count);
}

uint64_t input_stream::read_to_end() {
    next_ = end_ = 0;
    for (;;) {
        uint64_t before = read_;
        read_into(capacity);
        if (read_ == before) break;
    }
    ended_ = true;
    return read_;
}

uint64_t input_stream::copy_to(host_file& to, const char* what) {
    uint64_t copied = 0;
    do {
        if (host_write(to, at(), left()) != left())
            throw file_problem{"cannot write " + std::string(what) + ": " + host_problem(to.failure)};
        copied += left();
        take(left());
    } while (read_more());
    return copied;
}
