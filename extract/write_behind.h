// Write-behind for one large file: a thread of its own writes the output's
// full buffers to the file in order while the next ones fill, so the file's
// writes take no time of the thread that restores it. A write that fails
// stops the writing: what is handed over after it is not written, as an
// output that writes its buffers itself writes nothing after a failure.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "extract/host_files.h"

class write_behind {
public:
    static constexpr size_t buffers = 4;

    // Buffers of `capacity` bytes each.
    explicit write_behind(size_t capacity);
    // Ends the thread once what was handed over is written.
    ~write_behind();
    write_behind(const write_behind&) = delete;
    write_behind& operator=(const write_behind&) = delete;

    // The output goes to `to` from now on, its bytes counted anew.
    void start(host_file& to);
    // At least `count` buffers from now on (more are never let go).
    void keep_at_least(size_t count);
    // A buffer to fill, that none is writing: waits for one.
    uint8_t* take_buffer();
    // A buffer taken and not handed over, given back unused.
    void give_back(uint8_t* buffer);
    // The bytes [from, to) of a buffer taken are the output's next; the
    // buffer is the writer's until they are written.
    void hand_over(uint8_t* buffer, size_t from, size_t to);

    struct written {
        uint64_t bytes = 0; // written, up to the failure
        bool failed = false;
    };
    // Waits until every byte handed over is written or passed by. A failure
    // is in `to`'s record.
    written wait();
    // Whether a write has failed yet.
    bool failed();

private:
    struct piece {
        uint8_t* buffer;
        size_t from, to;
    };
    void write_all();

    const size_t capacity_;
    std::vector<std::unique_ptr<uint8_t[]>> owned_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint8_t*> free_;
    std::deque<piece> handed_;
    bool writing_ = false, ending_ = false;
    host_file* to_ = nullptr;
    written written_;
    std::thread thread_; // last: it starts once the rest is made
};
