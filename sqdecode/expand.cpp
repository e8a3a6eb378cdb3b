// The run escape over true symbols, for the segments of one file: in the
// file's decoder, in order; or in pieces from a run state of the caller's,
// each piece scanned first (its bytes and the state after it) so that the
// pieces can be expanded at once, on any threads, and the file's decoder
// then given the state and the checksum that expanding them all leaves.
#include <algorithm>

#include "sqdecode/checksum.h"
#include "sqdecode/decoder_record.h"
#include "sqdecode/run_escape.h"

using namespace sq;

namespace {

// What sq_expand and sq_expand_symbols share: the state's fields, wherever
// they are kept, and the sum of the bytes given.
struct escape_state {
    uint8_t& last;
    int32_t& repeat;
    bool& pending;
    uint16_t& sum;
};

sq_status expand_from(escape_state state, const unsigned char* symbols, size_t count, size_t* used,
                      unsigned char* out, size_t room, size_t* given) {
    run_escape run{out, out + room, state.last, state.repeat, state.pending, data_end::none, 0};
    put_owed(run);
    const unsigned char* stop = symbols;
    if (count > 0 && run.out < run.end) stop = expand(symbols, symbols + count, run);
    // A marker that is the last symbol restores nothing yet: taken, though
    // the room is full, so that room for the bytes of the symbols is enough.
    if (count - size_t(stop - symbols) == 1 && *stop == run_marker && !run.pending && run.repeat < 1) {
        run.pending = true;
        ++stop;
    }
    state.last = run.last;
    state.repeat = run.repeat;
    state.pending = run.pending;
    size_t put = size_t(run.out - out);
    state.sum = add_to_checksum(state.sum, out, put);
    if (used) *used = size_t(stop - symbols);
    if (given) *given = put;
    return size_t(stop - symbols) == count && state.repeat < 1 ? SQ_NEED_INPUT : SQ_NEED_ROOM;
}

// The face's run state, as the decoder keeps its fields, and back.
struct kept_state {
    uint8_t last;
    int32_t repeat;
    bool pending;
};

kept_state kept_of(const sq_run_state& state) {
    return {uint8_t(state.last), int32_t(std::min(state.owed, 255u)), state.pending != 0};
}

void give_state(sq_run_state& state, uint8_t last, int32_t repeat, bool pending) {
    state.last = last;
    state.owed = unsigned(std::max<int32_t>(repeat, 0));
    state.pending = pending ? 1 : 0;
}

} // namespace

sq_status sq_expand(sq_decoder* file, const unsigned char* symbols, size_t count, size_t* used, unsigned char* out,
                    size_t room, size_t* given) {
    if (used) *used = 0;
    if (given) *given = 0;
    if (file->status != SQ_NEED_INPUT) return file->status;
    walk_state& state = file->walk.state;
    return expand_from({state.last, state.repeat, file->walk.marker_pending, file->sum}, symbols, count, used, out,
                       room, given);
}

sq_status sq_expand_end(sq_decoder* file) {
    if (file->status != SQ_NEED_INPUT) return file->status;
    if (file->walk.state.repeat >= 1) return SQ_NEED_ROOM;
    file->status = file->walk.marker_pending ? SQ_END_IN_RUN : SQ_END;
    file->walk.marker_pending = false;
    if (file->status == SQ_END) file->header.part = SQ_PART_AFTER_END;
    return file->status;
}

void sq_get_run_state(const sq_decoder* file, sq_run_state* state) {
    give_state(*state, file->walk.state.last, file->walk.state.repeat, file->walk.marker_pending);
}

void sq_set_run_state(sq_decoder* file, const sq_run_state* state, unsigned checksum) {
    if (file->status != SQ_NEED_INPUT) return;
    const kept_state kept = kept_of(*state);
    file->walk.state.last = kept.last;
    file->walk.state.repeat = kept.repeat;
    file->walk.marker_pending = kept.pending;
    file->sum = uint16_t(checksum);
}

size_t sq_scan_symbols(sq_run_state* state, const unsigned char* symbols, size_t count, uint64_t most,
                       uint64_t* bytes) {
    const kept_state kept = kept_of(*state);
    run_scan run{kept.last, kept.repeat, kept.pending, 0};
    const unsigned char* stop = scan(symbols, symbols + count, most, run);
    give_state(*state, run.last, run.repeat, run.pending);
    if (bytes) *bytes = run.bytes;
    return size_t(stop - symbols);
}

sq_status sq_expand_symbols(sq_run_state* state, const unsigned char* symbols, size_t count, size_t* used,
                            unsigned char* out, size_t room, size_t* given, unsigned* checksum) {
    kept_state kept = kept_of(*state);
    uint16_t sum = uint16_t(*checksum);
    sq_status status = expand_from({kept.last, kept.repeat, kept.pending, sum}, symbols, count, used, out, room, given);
    give_state(*state, kept.last, kept.repeat, kept.pending);
    *checksum = sum;
    return status;
}
