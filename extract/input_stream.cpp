// The input buffer. The end of the input is known once a read has given
// nothing; after that nothing more is read.
#include "extract/input_stream.h"

#include <cstring>

#include "extract/file_problem.h"

input_stream::input_stream(size_t read_size)
    : buffer_(std::make_unique_for_overwrite<uint8_t[]>(capacity)), read_size_(read_size) {}

void input_stream::open(const std::string& path) {
    next_ = end_ = 0;
    ended_ = false;
    if (!host_open_input(path, file_)) throw file_problem{"cannot open: " + host_problem(file_.failure)};
}

void input_stream::close() { host_close_input(file_); }

bool input_stream::read_more() {
    if (ended_) return false;
    std::memmove(buffer_.get(), at(), left());
    end_ -= next_;
    next_ = 0;
    size_t room = capacity - end_ < read_size_ ? capacity - end_ : read_size_;
    if (room == 0) return true;
    long got = host_read(file_, buffer_.get() + end_, room);
    if (got < 0) throw file_problem{"cannot read: " + host_problem(file_.failure)};
    end_ += size_t(got);
    ended_ = got == 0;
    return !ended_;
}

size_t input_stream::ahead(size_t count) {
    while (left() < count && read_more()) {
    }
    return left() < count ? left() : count;
}
