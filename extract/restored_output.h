// The restored bytes of the file being restored, gathered in one buffer into
// which the decoder puts them. As they leave it they are cleaned up as text
// when asked and when they look like text (libsqdecode's rule, judged on the
// first bytes: the data end at the first byte 0x1A, and CR LF becomes LF),
// and written to the output, or only counted when there is none (testing
// and listing). The output of a large file may be written behind: each full
// buffer is handed to a writer thread and the next one fills meanwhile; the
// bytes written, and a write that fails, are the same. Such an output, or
// none, also takes pieces restored elsewhere in buffers of their own, handed
// to the writer as they are. Their checksum is the decoder's.
#pragma once
#include <sqdecode.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extract/host_files.h"
#include "extract/write_behind.h"

class restored_output {
public:
    static constexpr size_t capacity = 128 * 1024;
    static_assert(capacity >= SQ_TEXT_SAMPLE, "the first flush holds the bytes that the text rule judges");

    restored_output();
    ~restored_output();

    // Starts the output of a file: `to` null for none; `shown` names it in
    // messages; `behind`: written behind.
    void start(host_file* to, const std::string& shown, bool text, bool behind = false);

    uint8_t* at() { return buffer_ + used_; } // where the next restored byte goes
    size_t room() const { return first + capacity - used_; }
    void placed(size_t count) { used_ += count; }

    // Cleans and writes what the buffer holds; a write that fails is thrown
    // as a file_problem, and after it nothing more is written. Written
    // behind, the failure is thrown at a later flush, once it is known.
    void flush();
    // The last flush of the file, with the carriage return that text
    // clean-up may still hold back; written behind, it waits for the writer.
    void finish();

    // Pieces of the restored bytes expanded elsewhere, each in a buffer of
    // its own, handed over in order: for an output written behind or not at
    // all, with no text rule to apply to the bytes in order.
    bool takes_pieces() const { return !text_ && (!to_ || writing_behind_); }
    // Buffers enough for `count` pieces held at once.
    void room_for_pieces(size_t count);
    // Room for `capacity` bytes of a piece; written behind, it waits for a
    // buffer that the writer is done with.
    uint8_t* piece_room();
    // The `count` bytes of a piece put at piece_room() are the output's next,
    // after those that the buffer holds. A write that fails is thrown as
    // flush throws it.
    void put_piece(uint8_t* room, size_t count);
    // A piece's room given back unused.
    void give_back_piece(uint8_t* room);

    uint64_t length() const { return length_; } // of the bytes that went out, after text clean-up
    // --text was asked for and the bytes did not look like text: they went
    // out as they were restored.
    bool passed_as_binary() const { return text_ && judged_ && !cleaning_; }

private:
    // The buffer's first byte is kept free for a carriage return held back.
    static constexpr size_t first = 1;

    void write(size_t from, size_t to);
    [[noreturn]] void write_failed();

    std::unique_ptr<uint8_t[]> own_;
    uint8_t* buffer_;                      // own_, or one of the writer's
    std::unique_ptr<write_behind> behind_; // made for the first output written behind
    std::vector<std::unique_ptr<uint8_t[]>> piece_buffers_; // for pieces when nothing is written
    std::vector<uint8_t*> free_pieces_;
    bool writing_behind_ = false;
    size_t used_ = first;
    host_file* to_ = nullptr;
    std::string shown_;
    bool text_ = false;     // --text
    bool judged_ = false;   // the first bytes have been judged
    bool cleaning_ = false; // and they look like text
    sq_text_cleaner cleaner_;
    bool write_failed_ = false;
    uint64_t length_ = 0;
};
