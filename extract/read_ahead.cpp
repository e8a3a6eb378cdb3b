// The reader's thread: the pieces in a queue, each read whole unless the
// file ends or a read fails, without the lock.
#include "extract/read_ahead.h"

// Callers queue pieces under the mutex, and one thread takes them in order, reads each without the
// lock and then calls its done. Both sides share one condition variable: the thread sleeps on it
// until there is work or an end, and wait() until nothing is queued or being read.
read_ahead::read_ahead() { thread_ = std::thread([this] { read_all(); }); }

read_ahead::~read_ahead() {
    {
        std::lock_guard<std::mutex> held(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void read_ahead::read(const host_file& from, uint64_t at, uint8_t* into, size_t count, read_done done) {
    {
        std::lock_guard<std::mutex> held(mutex_);
        asked_.push_back({from, at, into, count, std::move(done)});
    }
    changed_.notify_all();
}

void read_ahead::wait() {
    std::unique_lock<std::mutex> held(mutex_);
    changed_.wait(held, [this] { return asked_.empty() && !reading_; });
}

void read_ahead::read_all() {
    std::unique_lock<std::mutex> held(mutex_);
    for (;;) {
        changed_.wait(held, [this] { return ending_ || !asked_.empty(); });
        // An end with pieces still queued does not return here, so the destructor's join waits for
        // their reads.
        if (asked_.empty()) return;
        piece next = std::move(asked_.front());
        asked_.pop_front();
        // Set before unlocking, since the piece has left the queue and wait() would otherwise
        // return mid-read.
        reading_ = true;
        held.unlock();
        size_t read = 0;
        while (read < next.count) {
            long got = host_read_at(next.from, next.at + read, next.into + read, next.count - read);
            if (got <= 0) break;
            read += size_t(got);
        }
        next.done(read);
        held.lock();
        reading_ = false;
        changed_.notify_all();
    }
}
