// The input of the file being restored, read into one buffer in large
// pieces; the decoder takes the bytes read as they come, and the date stamp
// after the end code is read ahead.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "extract/host_files.h"

class input_stream {
public:
    static constexpr size_t capacity = 128 * 1024;

    // `read_size`: the most bytes that one read asks the host for; reads
    // also ask for no more than the buffer's free room.
    explicit input_stream(size_t read_size);

    // Opens the input ("-": standard input) with an empty buffer; a failure
    // is thrown as a file_problem, as is a failure to read later.
    void open(const std::string& path);
    void close();

    const uint8_t* at() const { return buffer_.get() + next_; } // the first byte read and not taken
    size_t left() const { return end_ - next_; }                // the bytes read and not taken
    void take(size_t count) { next_ += count; }
    // Moves the bytes not taken to the front of the buffer and reads more
    // behind them; false when the input has ended and nothing more can come.
    bool read_more();
    // Reads until `count` bytes not taken are at hand, or the input ends:
    // gives how many are at hand, at most `count`.
    size_t ahead(size_t count);

private:
    std::unique_ptr<uint8_t[]> buffer_;
    size_t read_size_;
    size_t next_ = 0; // the next byte to take
    size_t end_ = 0;  // behind the last byte read
    bool ended_ = false;
    host_file file_;
};
