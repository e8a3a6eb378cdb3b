// The output buffer. The restored bytes are put from its second byte on;
// its first byte is kept free so that text clean-up can work in place, its
// output one byte before its input, with room for a carriage return that
// it held back at the end of the last flush, because an LF may follow it.
// The first flush holds the first SQ_TEXT_SAMPLE bytes (or all there are),
// so the text rule judges them there.
#include "extract/restored_output.h"

#include "extract/file_problem.h"

restored_output::restored_output() : buffer_(std::make_unique_for_overwrite<uint8_t[]>(first + capacity)) {}

void restored_output::start(host_file* to, const std::string& shown, bool text) {
    used_ = first;
    to_ = to;
    shown_ = shown;
    text_ = text;
    judged_ = cleaning_ = write_failed_ = false;
    sq_text_start(&cleaner_);
    length_ = 0;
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
    size_t count = used_ - first;
    used_ = first;
    if (text_ && !judged_) {
        judged_ = true;
        cleaning_ = sq_looks_like_text(buffer_.get() + first, count);
    }
    if (cleaning_) write(0, sq_clean_text(&cleaner_, buffer_.get() + first, count, buffer_.get()));
    else write(first, first + count);
}

void restored_output::finish() {
    flush();
    if (cleaning_) write(0, sq_text_finish(&cleaner_, buffer_.get()));
}
