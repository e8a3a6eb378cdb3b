// The input of the file being restored, read into one buffer in large
// pieces; the decoder takes the bytes read as they come, and the date stamp
// after the end code is read ahead. The input is a file read from where it
// stands to its end, its first bytes perhaps read before by the run to judge
// it; a file read at places from a place on; or a library member: its
// sectors read at their place, of which the member's bytes are given and the
// pad after them is read only for the CRC, which is taken over every byte of
// the sectors as it is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "extract/host_files.h"

class input_stream {
public:
    static constexpr size_t capacity = 128 * 1024;

    // `read_size`: the most bytes that one read asks the host for; reads
    // also ask for no more than the buffer's free room.
    explicit input_stream(size_t read_size);

    // Reads `file` from where it stands to its end, after the `count` bytes
    // at `first`, which were read from it before.
    void start(host_file& file, const uint8_t* first = nullptr, size_t count = 0);
    // Goes on reading the file that was started from its first byte at the
    // place `at` of it, with an empty buffer: a file of the file system.
    void resume_at(uint64_t at);
    // The place of the first byte not taken: the bytes read since the start
    // (the first bytes given to it too), less those at hand.
    uint64_t position() const { return read_ - left(); }
    // Reads the `present` bytes of `file` from `offset` on: the first
    // `member` of them are the input, the rest are read only for the CRC.
    void start_member(host_file& file, uint64_t offset, uint64_t present, uint64_t member);

    const uint8_t* at() const { return buffer_.get() + next_; } // the first byte read and not taken
    size_t left() const { return end_ - next_; }                // the bytes read and not taken
    void take(size_t count) { next_ += count; }
    // Moves the bytes not taken to the front of the buffer and reads more
    // behind them; false when the input has ended and nothing more can come.
    // A read that fails is thrown as a file_problem.
    bool read_more();
    // Reads until `count` bytes not taken are at hand, or the input ends:
    // gives how many are at hand, at most `count`.
    size_t ahead(size_t count);
    // Reads the input to its end, and for a member its pad too; gives every
    // byte read since the start.
    uint64_t read_to_end();
    // The CRC-16 of the member's bytes read so far.
    unsigned crc() const { return crc_; }
    // Writes the bytes not taken and the rest of the input to `to`; gives
    // how many. A write that fails is thrown as a file_problem that says
    // what `to` is for.
    uint64_t copy_to(host_file& to, const char* what);

private:
    size_t read_into(size_t room);

    std::unique_ptr<uint8_t[]> buffer_;
    size_t read_size_;
    size_t next_ = 0; // the next byte to take
    size_t end_ = 0;  // behind the last byte read
    bool ended_ = false;
    host_file* file_ = nullptr;
    bool at_places_ = false;  // read at places, from offset_ on
    bool member_ = false;     // a member's bytes, its pad after them
    uint64_t offset_ = 0;     // of the first byte: the member's, or the file's own
    uint64_t read_ = 0;       // the bytes read since the start
    uint64_t limit_ = 0;      // the member's bytes, after which the input ends
    uint64_t present_ = 0;    // its sectors' bytes in the file
    unsigned crc_ = 0;
};
