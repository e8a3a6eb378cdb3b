// One large squeezed file decoded on every thread of the crew, exactly, by
// the segments of libsqdecode ("One file on several threads" in sqdecode.h):
// its coded data cut into segments, read ahead by a thread of their own into
// a ring of slots, each decoded into symbols by a task of the crew with a
// segment decoder of its own; and, in the thread that restores the file, in
// order, each joined to the one after it and its true symbols scanned from
// the run state after those before and cut into pieces, each expanded by a
// task of the crew into a buffer of its own and handed to the output in
// order, which writes them behind; the file's decoder is then left with the
// run state and the checksum after them. Text to clean up, and an output
// written in this thread, take the true symbols through the file's decoder
// in order instead. A segment
// whose walk does not meet the true one is decoded again there, from the
// true place. Where no segment can go on (a code that runs past the bytes
// given, a read that fails or comes short), the file's decoder is left at
// the true place, and the caller goes on from there as with any file: so no
// byte depends on a guess, and every problem is the one that the file
// restored without segments meets. The memory is that of the slots, the
// decoders, the pieces' buffers (a few more than the threads) and the
// output, whatever the size of the file.
#pragma once
#include <sqdecode.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "extract/host_files.h"
#include "extract/read_ahead.h"
#include "extract/restored_output.h"
#include "extract/settings.h"
#include "extract/work_crew.h"

class segment_pipeline {
public:
    // Decoders for every thread of `crew`, segments of at most
    // tuning.segment_bytes; the file's tasks go to the crew, which has
    // nothing else to do meanwhile.
    segment_pipeline(work_crew& crew, const run_tuning& tuning);
    ~segment_pipeline();
    segment_pipeline(const segment_pipeline&) = delete;
    segment_pipeline& operator=(const segment_pipeline&) = delete;

    struct outcome {
        bool ended;       // the data ended: `status` is SQ_END or SQ_END_IN_RUN, `place` the place after the end code
        sq_status status;
        uint64_t place;   // else the place where the true walk stands, which the file's decoder goes on from
    };
    // The `length` bytes of coded data of `input`, a file read at places
    // from its byte `at` on, through `file`, whose header is read, into
    // `output`. A write that fails is thrown as the output throws it, once
    // every thread of the file is done.
    outcome restore(sq_decoder* file, const host_file& input, uint64_t at, uint64_t length, restored_output& output);

private:
    struct slot;
    struct piece;
    struct decoder_free {
        void operator()(sq_decoder* decoder) const { sq_decoder_free(decoder); }
    };
    using decoder_ptr = std::unique_ptr<sq_decoder, decoder_free>;

    void prepare(sq_decoder* file, const host_file& input, uint64_t at, uint64_t length);
    void build_decoders();
    size_t segment_bytes() const;
    void read_segment(uint64_t number); // the lock held
    void segment_read(slot& read, size_t count, size_t asked);
    void decode(slot& read);
    slot& decoded(uint64_t number);
    template <class ready> void wait_for(std::unique_lock<std::mutex>& held, ready is_ready);
    void release_joined(); // the lock held
    void decode_again(slot& again, uint64_t place);
    void expand_true(const uint8_t* symbols, size_t count, uint64_t segment);
    size_t give_piece(const uint8_t* symbols, size_t count, uint64_t segment);
    void expand_given(uint64_t number);
    void expand_piece(piece& expanded, std::unique_lock<std::mutex>& held);
    void settle();
    outcome join_all(sq_decoder* file, restored_output& output);
    void stop();

    work_crew& crew_;
    const run_tuning& tuning_;
    std::vector<decoder_ptr> decoders_; // one for each thread of the crew
    decoder_ptr again_;                 // for the segments decoded again here
    std::vector<slot> slots_;
    read_ahead reader_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<sq_decoder*> free_decoders_;
    size_t busy_ = 0;      // reads asked for and tasks given, not yet done
    size_t building_ = 0;  // decoders being given the file's code
    bool stopping_ = false;

    // The file's.
    sq_decoder* file_ = nullptr;
    host_file input_;
    uint64_t at_ = 0, length_ = 0;
    size_t bytes_ = 0;       // of each segment
    size_t symbol_room_ = 0; // of each segment, which never fills
    uint64_t segments_ = 0, next_read_ = 0;
    uint64_t joined_ = 0, released_ = 0; // segments joined, and of those the slots let go
    bool again_ready_ = false;
    restored_output* output_ = nullptr;

    // The true symbols expanded in pieces by the crew, when the output takes
    // them: the run state after the pieces given, the checksum after those
    // handed to the output, and the pieces given and not yet handed over, in
    // order, at most pieces_most_ of them.
    bool in_pieces_ = false;
    sq_run_state scanned_{};
    unsigned checksum_ = 0;
    std::deque<piece> pieces_;
    uint64_t pieces_given_ = 0;
    size_t pieces_most_ = 0;
};
