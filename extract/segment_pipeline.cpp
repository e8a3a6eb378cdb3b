// The segments of one file. Segment k holds the coded bytes from k x B on,
// B of them and the tail after them that a walk past its end reads; it lies
// in slot k mod S, read there once segment k - S is joined and its symbols
// expanded. The reader gives each segment read to the crew; the joiner waits
// for segments k and k + 1 and joins them. Then, where the output takes
// pieces, it scans k's true symbols from the run state after those before,
// cuts them into pieces of at most a buffer of restored bytes each, and
// gives each piece to the crew with the state at its start and a buffer of
// the output's; whenever it waits, it hands the pieces done over to the
// output in order, or expands a piece that the crew has not taken yet, and
// a slot goes once its pieces are done. Elsewhere (text to
// clean up, an output written in this thread) it expands them itself with
// the file's decoder. One lock guards the slots' marks, the free decoders
// and the pieces' marks; the bytes and symbols of a slot are its reader's,
// then its decoder's, then the joiner's and its pieces', each handing them
// on under the lock.
#include "extract/segment_pipeline.h"

#include <algorithm>
#include <new>

namespace {

constexpr size_t tail_bytes = 1024; // what a walk past a segment's end may read

} // namespace

struct segment_pipeline::slot {
    std::unique_ptr<uint8_t[]> bytes, symbols;
    size_t symbol_capacity = 0;
    uint64_t number = 0; // of the segment held
    uint64_t first = 0;  // the coded byte of bytes[0]
    size_t length = 0;   // of the bytes read
    bool whole = false;  // every byte asked for was read
    bool done = false;   // read, and decoded when whole
    sq_segment walk{};
};

// A piece of a segment's true symbols and the buffer its bytes go to.
struct segment_pipeline::piece {
    const uint8_t* symbols;
    size_t count;
    sq_run_state start; // the run state before its first symbol
    uint64_t bytes;     // that it restores
    uint64_t segment;   // whose slot holds its symbols
    uint8_t* room;      // the output's, for its bytes
    uint64_t number;    // of the pieces of the file
    unsigned checksum = 0;
    bool taken = false; // by a thread that expands it
    bool done = false;
};

segment_pipeline::segment_pipeline(work_crew& crew, const run_tuning& tuning)
    : crew_(crew), tuning_(tuning), slots_(crew.most() * 3 / 2 + 3), pieces_most_(crew.most() + 2) {
    auto made = [&] {
        sq_decoder* decoder = sq_decoder_new();
        if (!decoder) throw std::bad_alloc();
        sq_set_settings(decoder, &tuning.decoder);
        return decoder_ptr(decoder);
    };
    for (unsigned thread = 0; thread < crew.most(); ++thread) decoders_.push_back(made());
    again_ = made();
}

segment_pipeline::~segment_pipeline() = default;

// The decoders take the file's code in tasks of their own, at once.
void segment_pipeline::build_decoders() {
    std::unique_lock<std::mutex> held(mutex_);
    building_ = decoders_.size();
    for (decoder_ptr& decoder : decoders_)
        crew_.give([this, built = decoder.get()](unsigned) {
            sq_segment_decoder(built, file_);
            std::lock_guard<std::mutex> done(mutex_);
            if (--building_ == 0) changed_.notify_all();
        });
    changed_.wait(held, [this] { return building_ == 0; });
    free_decoders_.clear();
    for (decoder_ptr& decoder : decoders_) free_decoders_.push_back(decoder.get());
}

// Segments of tuning.segment_bytes, or fewer where the shortest code is so
// short that their symbols would take more than twice their bytes.
size_t segment_pipeline::segment_bytes() const {
    const sq_decoder* built = decoders_.front().get();
    const size_t most = std::max<size_t>(1, tuning_.segment_bytes), extra = sq_segment_room(built, 0, 0);
    const size_t room = sq_segment_room(built, 0, 8 * uint64_t(most)), budget = 2 * most + extra;
    return room <= budget ? most : std::max<size_t>(1, most * (budget - extra) / (room - extra));
}

void segment_pipeline::prepare(sq_decoder* file, const host_file& input, uint64_t at, uint64_t length) {
    file_ = file;
    input_ = input;
    at_ = at;
    length_ = length;
    again_ready_ = false;
    build_decoders();
    bytes_ = segment_bytes();
    symbol_room_ = sq_segment_room(decoders_.front().get(), 0, 8 * uint64_t(bytes_));
    segments_ = (length + bytes_ - 1) / bytes_;
    next_read_ = joined_ = released_ = pieces_given_ = 0;
    in_pieces_ = output_->takes_pieces();
    if (in_pieces_) {
        output_->room_for_pieces(pieces_most_);
        sq_get_run_state(file, &scanned_);
        checksum_ = sq_restored_checksum(file);
    }
    for (slot& each : slots_) {
        if (!each.bytes) each.bytes = std::make_unique_for_overwrite<uint8_t[]>(tuning_.segment_bytes + tail_bytes);
        if (each.symbol_capacity >= symbol_room_) continue;
        each.symbols = std::make_unique_for_overwrite<uint8_t[]>(symbol_room_);
        each.symbol_capacity = symbol_room_;
    }
}

void segment_pipeline::read_segment(uint64_t number) {
    slot& read = slots_[number % slots_.size()];
    read.number = number;
    read.first = number * bytes_;
    read.done = false;
    read.walk = {};
    read.walk.start = 8 * read.first;
    read.walk.until = 8 * std::min(length_, read.first + bytes_);
    read.walk.symbols = read.symbols.get();
    read.walk.room = symbol_room_;
    const size_t asked = size_t(std::min(length_, read.first + bytes_ + tail_bytes) - read.first);
    ++busy_;
    reader_.read(input_, at_ + read.first, read.bytes.get(), asked,
                 [this, &read, asked](size_t count) { segment_read(read, count, asked); });
}

void segment_pipeline::segment_read(slot& read, size_t count, size_t asked) {
    std::lock_guard<std::mutex> held(mutex_);
    read.length = count;
    read.whole = count == asked;
    if (read.whole && !stopping_) return crew_.give([this, &read](unsigned) { decode(read); });
    read.done = true;
    --busy_;
    changed_.notify_all();
}

void segment_pipeline::decode(slot& read) {
    sq_decoder* decoder = nullptr;
    {
        std::lock_guard<std::mutex> held(mutex_);
        if (!stopping_) {
            decoder = free_decoders_.back();
            free_decoders_.pop_back();
        }
    }
    if (decoder) sq_decode_segment(decoder, read.bytes.get(), read.length, read.first, &read.walk);
    std::lock_guard<std::mutex> held(mutex_);
    if (decoder) free_decoders_.push_back(decoder);
    read.done = true;
    --busy_;
    changed_.notify_all();
}

segment_pipeline::slot& segment_pipeline::decoded(uint64_t number) {
    slot& wanted = slots_[number % slots_.size()];
    std::unique_lock<std::mutex> held(mutex_);
    wait_for(held, [&] { return wanted.number == number && wanted.done; });
    return wanted;
}

// Waits, the lock held, until `is_ready`; meanwhile hands the pieces done
// over to the output in order, each piece's checksum added, without the
// lock, and expands a piece that no thread of the crew has taken yet.
template <class ready> void segment_pipeline::wait_for(std::unique_lock<std::mutex>& held, ready is_ready) {
    while (!is_ready()) {
        if (pieces_.empty() || !pieces_.front().done) {
            auto idle = std::find_if(pieces_.begin(), pieces_.end(), [](const piece& each) { return !each.taken; });
            if (idle != pieces_.end()) expand_piece(*idle, held);
            else changed_.wait(held);
            continue;
        }
        const piece done = pieces_.front();
        pieces_.pop_front();
        checksum_ = (checksum_ + done.checksum) & 0xFFFF;
        release_joined();
        held.unlock();
        output_->put_piece(done.room, size_t(done.bytes));
        held.lock();
    }
}

// The slots of the segments joined, whose pieces are all done, take the next
// segments to read, in order.
void segment_pipeline::release_joined() {
    const uint64_t held_from = pieces_.empty() ? joined_ : std::min(joined_, pieces_.front().segment);
    for (; released_ < held_from; ++released_) {
        slots_[released_ % slots_.size()].done = false;
        if (next_read_ < segments_) read_segment(next_read_++);
    }
}

// A segment whose walk did not meet the true one, decoded again from the
// true place within it, in its own slot, which only the joiner holds.
void segment_pipeline::decode_again(slot& again, uint64_t place) {
    if (!again_ready_) again_ready_ = sq_segment_decoder(again_.get(), file_) == 1;
    again.walk.start = place;
    sq_decode_segment(again_.get(), again.bytes.get(), again.length, again.first, &again.walk);
}

// Waits for every read and task of the file.
void segment_pipeline::stop() {
    std::unique_lock<std::mutex> held(mutex_);
    stopping_ = true;
    changed_.wait(held, [this] { return busy_ == 0; });
    stopping_ = false;
    for (const piece& left : pieces_) output_->give_back_piece(left.room);
    pieces_.clear();
}

namespace {

// The file decoder's run escape over true symbols, into the output.
void expand(sq_decoder* file, const uint8_t* symbols, size_t count, restored_output& output) {
    for (;;) {
        size_t used = 0, given = 0;
        sq_status status = sq_expand(file, symbols, count, &used, output.at(), output.room(), &given);
        output.placed(given);
        symbols += used;
        count -= used;
        if (status != SQ_NEED_ROOM) return;
        output.flush();
    }
}

} // namespace

// Segment k's true symbols, in pieces or by the file's decoder.
void segment_pipeline::expand_true(const uint8_t* symbols, size_t count, uint64_t segment) {
    if (!in_pieces_) return expand(file_, symbols, count, *output_);
    while (count > 0) {
        const size_t taken = give_piece(symbols, count, segment);
        symbols += taken;
        count -= taken;
    }
}

// The next piece of them, scanned: what a buffer holds of them, once fewer
// than the most pieces are held; gives how many symbols it took.
size_t segment_pipeline::give_piece(const uint8_t* symbols, size_t count, uint64_t segment) {
    {
        std::unique_lock<std::mutex> held(mutex_);
        wait_for(held, [this] { return pieces_.size() < pieces_most_; });
    }
    uint8_t* room = output_->piece_room();
    const sq_run_state start = scanned_;
    uint64_t bytes = 0;
    const size_t taken = sq_scan_symbols(&scanned_, symbols, count, restored_output::capacity, &bytes);
    std::lock_guard<std::mutex> held(mutex_);
    pieces_.push_back(piece{symbols, taken, start, bytes, segment, room, pieces_given_});
    ++busy_;
    crew_.give([this, number = pieces_given_++](unsigned) { expand_given(number); }, true);
    return taken;
}

// A piece's task: the piece, unless the joiner has taken it meanwhile.
void segment_pipeline::expand_given(uint64_t number) {
    std::unique_lock<std::mutex> held(mutex_);
    const uint64_t front = pieces_.empty() ? pieces_given_ : pieces_.front().number;
    if (number >= front && !pieces_[size_t(number - front)].taken) expand_piece(pieces_[size_t(number - front)], held);
    --busy_;
    changed_.notify_all();
}

// A piece not taken yet, expanded without the lock; it stays in its place
// until it is done.
void segment_pipeline::expand_piece(piece& expanded, std::unique_lock<std::mutex>& held) {
    expanded.taken = true;
    held.unlock();
    sq_run_state state = expanded.start;
    unsigned checksum = 0;
    sq_expand_symbols(&state, expanded.symbols, expanded.count, nullptr, expanded.room, size_t(expanded.bytes),
                      nullptr, &checksum);
    held.lock();
    expanded.checksum = checksum;
    expanded.done = true;
    changed_.notify_all();
}

// Every piece handed over, and the file's decoder given the run state and
// the checksum after them, as though it had expanded them itself.
void segment_pipeline::settle() {
    if (!in_pieces_) return;
    std::unique_lock<std::mutex> held(mutex_);
    wait_for(held, [this] { return pieces_.empty(); });
    sq_set_run_state(file_, &scanned_, checksum_);
}

// Segment k is true from its symbol `from` on. A segment with none after it
// that it can meet (the last, or one before a short read) meets none: what
// follows its walk is no code of its.
segment_pipeline::outcome segment_pipeline::join_all(sq_decoder* file, restored_output& output) {
    slot* current = &decoded(0);
    if (!current->whole) return {false, SQ_NEED_INPUT, 0};
    size_t from = 0;
    for (uint64_t k = 0;; ++k) {
        slot* next = k + 1 < segments_ ? &decoded(k + 1) : nullptr;
        const bool meets = next && next->whole;
        const sq_segment& walk = current->walk;
        size_t kept, next_from;
        uint64_t place;
        int join = sq_join_segments(&walk, meets ? &next->walk : &walk, &kept, &next_from, &place);
        if (!meets && (join == SQ_JOIN_MET || join == SQ_JOIN_AGAIN) && walk.how != SQ_SEGMENT_FULL) {
            join = SQ_JOIN_PAST_DATA;
            kept = walk.count;
            place = walk.end;
        }
        if (kept < from) { // a join that cannot be: go on plainly
            settle();
            return {false, SQ_NEED_INPUT, walk.places[from]};
        }
        expand_true(walk.symbols + from, kept - from, k);
        if (join != SQ_JOIN_MET && join != SQ_JOIN_AGAIN) settle();
        if (join == SQ_JOIN_END_CODE) {
            sq_status status;
            while ((status = sq_expand_end(file)) == SQ_NEED_ROOM) expand(file, nullptr, 0, output);
            return {true, status, walk.after_end_code};
        }
        if (join == SQ_JOIN_PAST_DATA) return {false, SQ_NEED_INPUT, place};
        if (join == SQ_JOIN_AGAIN) {
            if (!meets || place < 8 * next->first) {
                settle();
                return {false, SQ_NEED_INPUT, place};
            }
            decode_again(*next, place);
            next_from = 0;
        }
        {
            std::lock_guard<std::mutex> held(mutex_);
            joined_ = k + 1;
            release_joined();
        }
        current = next;
        from = next_from;
    }
}

segment_pipeline::outcome segment_pipeline::restore(sq_decoder* file, const host_file& input, uint64_t at,
                                                    uint64_t length, restored_output& output) {
    struct stopper {
        segment_pipeline& pipeline;
        ~stopper() { pipeline.stop(); }
    } stopped_at_the_end{*this};
    output_ = &output;
    prepare(file, input, at, length);
    {
        std::lock_guard<std::mutex> held(mutex_);
        while (next_read_ < std::min<uint64_t>(segments_, slots_.size())) read_segment(next_read_++);
    }
    return join_all(file, output);
}
