// The writer's thread and its buffers, under one lock and one condition: the
// writer waits for a piece handed over, the restoring thread for a free
// buffer or for the writer to be done. A piece is written without the lock.
#include "extract/write_behind.h"

write_behind::write_behind(size_t capacity) : capacity_(capacity) {
    keep_at_least(buffers);
    // Started last, when the lock, the condition and the first buffers are there for it.
    thread_ = std::thread([this] { write_all(); });
}

void write_behind::keep_at_least(size_t count) {
    {
        std::lock_guard<std::mutex> held(mutex_);
        while (owned_.size() < count) {
            owned_.push_back(std::make_unique_for_overwrite<uint8_t[]>(capacity_));
            // `owned_` keeps the memory until the end; only the bare pointer goes round between
            // `free_`, the restoring thread and `handed_`.
            free_.push_back(owned_.back().get());
        }
    }
    changed_.notify_all();
}

write_behind::~write_behind() {
    {
        std::lock_guard<std::mutex> held(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void write_behind::start(host_file& to) {
    // The writer uses `to_` without the lock, so it may change only when no piece is waiting or
    // being written.
    wait();
    std::lock_guard<std::mutex> held(mutex_);
    to_ = &to;
    written_ = {};
}

uint8_t* write_behind::take_buffer() {
    std::unique_lock<std::mutex> held(mutex_);
    // Buffers come back through the writer or `give_back`; a caller that keeps them all and hands
    // none over waits here for good.
    changed_.wait(held, [this] { return !free_.empty(); });
    uint8_t* buffer = free_.back();
    free_.pop_back();
    return buffer;
}

void write_behind::give_back(uint8_t* buffer) {
    {
        std::lock_guard<std::mutex> held(mutex_);
        free_.push_back(buffer);
    }
    changed_.notify_all();
}

void write_behind::hand_over(uint8_t* buffer, size_t from, size_t to) {
    {
        std::lock_guard<std::mutex> held(mutex_);
        handed_.push_back({buffer, from, to});
    }
    changed_.notify_all();
}

write_behind::written write_behind::wait() {
    std::unique_lock<std::mutex> held(mutex_);
    // An empty queue is not enough: the writer takes a piece out before it writes it, and
    // `writing_` covers that time.
    changed_.wait(held, [this] { return handed_.empty() && !writing_; });
    return written_;
}

bool write_behind::failed() {
    std::lock_guard<std::mutex> held(mutex_);
    return written_.failed;
}

void write_behind::write_all() {
    std::unique_lock<std::mutex> held(mutex_);
    for (;;) {
        changed_.wait(held, [this] { return ending_ || !handed_.empty(); });
        if (handed_.empty()) return;
        piece next = handed_.front();
        handed_.pop_front();
        writing_ = true;
        const bool passed_by = written_.failed;
        held.unlock();
        // A short write counts as a failure: if 1000 of 4080 bytes go out, `bytes` grows by 1000,
        // and later pieces add 0 until `start` clears the record.
        size_t count = next.to - next.from, put = passed_by ? 0 : host_write(*to_, next.buffer + next.from, count);
        held.lock();
        written_.bytes += put;
        written_.failed = passed_by || put != count;
        writing_ = false;
        // Also for a piece passed by, or `take_buffer` would run out of buffers after a failure.
        free_.push_back(next.buffer);
        changed_.notify_all();
    }
}
