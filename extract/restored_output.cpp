// The output buffer. Its first byte is kept free for a carriage return that
// text clean-up held back at the end of the last flush, because an LF may
// follow it; the restored bytes are put from the second byte on. Clean-up
// works in place: every byte is copied down, and an LF that follows a CR
// takes the CR's place.
#include "extract/restored_output.h"

#include <cstring>

#include "extract/file_problem.h"

namespace {

constexpr uint8_t text_end = 0x1A;

} // namespace

restored_output::restored_output() : buffer_(std::make_unique_for_overwrite<uint8_t[]>(first + capacity)) {}

void restored_output::start(host_file* to, const std::string& shown, bool text) {
    used_ = first;
    to_ = to;
    shown_ = shown;
    text_ = text;
    text_ended_ = return_held_ = write_failed_ = false;
    length_ = 0;
}

// Cleans the bytes from `from` to used_ as text; gives where the clean bytes
// end. A last CR is held back for the next flush.
size_t restored_output::clean_text(size_t from) {
    if (text_ended_) return from;
    uint8_t* bytes = buffer_.get();
    size_t end = used_, kept = from;
    if (const void* mark = std::memchr(bytes + from, text_end, end - from)) {
        end = size_t(static_cast<const uint8_t*>(mark) - bytes);
        text_ended_ = true;
    }
    for (size_t at = from; at < end; ++at) {
        uint8_t byte = bytes[at];
        if (byte == '\n' && kept > from && bytes[kept - 1] == '\r') bytes[kept - 1] = '\n';
        else bytes[kept++] = byte;
    }
    return_held_ = !text_ended_ && kept > from && bytes[kept - 1] == '\r';
    return return_held_ ? kept - 1 : kept;
}

// Counts what reached the output, or all when there is none.
void restored_output::write(size_t from, size_t to) {
    if (!to_) length_ += to - from;
    if (!to_ || write_failed_ || to == from) return;
    size_t written = host_write(*to_, buffer_.get() + from, to - from);
    length_ += written;
    if (written == to - from) return;
    write_failed_ = true;
    throw file_problem{"cannot write " + shown_ + ": " + host_problem(to_->failure)};
}

void restored_output::flush() {
    size_t from = first, to = used_;
    if (text_) {
        if (return_held_) buffer_[--from] = '\r';
        to = clean_text(from);
    }
    used_ = first;
    write(from, to);
}

void restored_output::finish() {
    flush();
    if (!return_held_) return;
    return_held_ = false;
    buffer_[0] = '\r';
    write(0, 1);
}
