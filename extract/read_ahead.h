// Read-ahead for one large file: a thread of its own reads pieces of a file
// at their places, in the order asked, while the pieces read before are
// decoded, so the reads take no time of the threads that decode. Each piece
// is told, in the reader's thread, how many of its bytes were read: fewer
// than asked when the file ended, or when a read failed.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "extract/host_files.h"

class read_ahead {
public:
    // Told the bytes read, in the reader's thread.
    using read_done = std::function<void(size_t count)>;

    read_ahead();
    // Ends the thread once the pieces asked for are read.
    ~read_ahead();
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // Reads `count` bytes of `from` at the place `at` into `into`. From any
    // thread; `done` is told without any lock of the reader held.
    void read(const host_file& from, uint64_t at, uint8_t* into, size_t count, read_done done);
    // Waits until every piece asked for is read and told.
    void wait();

private:
    struct piece {
        host_file from; // a record of the reader's own
        uint64_t at;
        uint8_t* into;
        size_t count;
        read_done done;
    };
    void read_all();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<piece> asked_;
    bool reading_ = false, ending_ = false;
    std::thread thread_; // last: it starts once the rest is made
};
