// The output buffer. The restored bytes are put from its second byte on;
// its first byte is kept free so that text clean-up can work in place, its
// output one byte before its input, with room for a carriage return that
// it held back at the end of the last flush, because an LF may follow it.
// The first flush holds the first SQ_TEXT_SAMPLE bytes (or all there are),
// so the text rule judges them there.
#include "extract/restored_output.h"

#include "extract/file_problem.h"

restored_output::restored_output()
    : own_(std::make_unique_for_overwrite<uint8_t[]>(first + capacity)), buffer_(own_.get()) {}

restored_output::~restored_output() = default;

// The buffer in use is the writer's while the output is written behind.
void restored_output::start(host_file* to, const std::string& shown, bool text, bool behind) {
    behind = behind && to;
    if (writing_behind_) behind_->wait();
    if (writing_behind_ && !behind) {
        behind_->give_back(buffer_);
        buffer_ = own_.get();
    } else if (behind && !writing_behind_) {
        if (!behind_) behind_ = std::make_unique<write_behind>(first + capacity);
        buffer_ = behind_->take_buffer();
    }
    writing_behind_ = behind;
    if (behind) behind_->start(*to);
    used_ = first;
    to_ = to;
    shown_ = shown;
    text_ = text;
    judged_ = cleaning_ = write_failed_ = false;
    sq_text_start(&cleaner_);
    length_ = 0;
}

// The bytes written before the failure are counted, and no more is written.
void restored_output::write_failed() {
    write_failed_ = true;
    if (writing_behind_) length_ = behind_->wait().bytes;
    throw file_problem{"cannot write " + shown_ + ": " + host_problem(to_->failure)};
}

// Counts what reached the output, or all when there is none.
void restored_output::write(size_t from, size_t to) {
    if (!to_) length_ += to - from;
    if (!to_ || write_failed_ || to == from) return;
    if (writing_behind_) {
        behind_->hand_over(buffer_, from, to);
        buffer_ = behind_->take_buffer();
        if (behind_->failed()) write_failed();
        return;
    }
    size_t written = host_write(*to_, buffer_ + from, to - from);
    length_ += written;
    if (written != to - from) write_failed();
}

void restored_output::flush() {
    size_t count = used_ - first;
    used_ = first;
    if (text_ && !judged_) {
        judged_ = true;
        cleaning_ = sq_looks_like_text(buffer_ + first, count);
    }
    if (cleaning_) write(0, sq_clean_text(&cleaner_, buffer_ + first, count, buffer_));
    else write(first, first + count);
}

void restored_output::finish() {
    flush();
    if (cleaning_) write(0, sq_text_finish(&cleaner_, buffer_));
    if (!writing_behind_ || write_failed_) return;
    write_behind::written written = behind_->wait();
    length_ = written.bytes;
    if (written.failed) write_failed();
}

// A piece's bytes lie in its buffer where a flush would have them; written
// behind, the buffer is the writer's, else the output's own pool.
void restored_output::room_for_pieces(size_t count) {
    if (writing_behind_) behind_->keep_at_least(count + 2); // and the one that fills, and one for the writer
}

uint8_t* restored_output::piece_room() {
    if (writing_behind_) return behind_->take_buffer() + first;
    if (free_pieces_.empty()) {
        piece_buffers_.push_back(std::make_unique_for_overwrite<uint8_t[]>(first + capacity));
        free_pieces_.push_back(piece_buffers_.back().get());
    }
    uint8_t* buffer = free_pieces_.back();
    free_pieces_.pop_back();
    return buffer + first;
}

void restored_output::give_back_piece(uint8_t* room) {
    if (writing_behind_) behind_->give_back(room - first);
    else free_pieces_.push_back(room - first);
}

void restored_output::put_piece(uint8_t* room, size_t count) {
    if (used_ > first) flush();
    if (!writing_behind_ || write_failed_ || count == 0) {
        if (!to_) length_ += count;
        return give_back_piece(room);
    }
    behind_->hand_over(room - first, first, first + count);
    if (behind_->failed()) write_failed();
}
