// sq_decode: the header, then the coded data, in whatever pieces they come.
// The plain walk restores a file's first bytes; once the file looks long
// enough to repay the tables (enough coded bytes at hand when the data begin,
// or enough bytes restored), they are built and the table decoder takes over,
// with the plain walk for each symbol that it leaves: a code that straddles
// the end of the input at hand, or one longer than its reach. The choice
// never changes a byte, only how fast they come.
#include <cstdlib>
#include <new>

#include "sqdecode/checksum.h"
#include "sqdecode/decoder_record.h"

using namespace sq;

namespace {

// Fewer coded bytes than this at hand, and the plain walk takes them: a round
// of the table decoder would cost more than it saves.
constexpr size_t table_span_least = 32;

// The tree must be fully loaded first, since the tables are filled from it. The flag goes up only
// after they stand, and sq_decoder_reset takes it down, so each file builds its own once.
void build(sq_decoder& decoder) {
    build_tables(decoder.code);
    decoder.table_ready = true;
}

// Each turn of the loop gives the table decoder a round if it can take one, then lets the plain
// walk past the symbol that stopped it. Both work on the same walk state and move in and out
// forward, so either can go on where the other left off.
sq_status restore_data(sq_decoder& decoder, const uint8_t*& in, const uint8_t* in_end, uint8_t*& out,
                       uint8_t* out_end) {
    const sq_settings& settings = decoder.settings;
    // The coded bytes at hand are weighed once per file, on the first call to get here; later
    // calls can reach the tables only through the count in walked.
    if (!decoder.data_started) {
        decoder.data_started = true;
        if (size_t(in_end - in) >= settings.table_at_once_bytes) build(decoder);
    }
    for (;;) {
        // The table decoder starts only at the beginning of a code, so a symbol that the plain
        // walk has left half done must be finished by it first.
        if (decoder.table_ready && between_symbols(decoder.walk) && size_t(in_end - in) >= table_span_least &&
            out < out_end) {
            table_decoder& table = decoder.table;
            table.code = &decoder.code;
            // Copied anew for each round, so settings changed between two calls hold from the next
            // round on.
            table.walk_count = int(settings.walks);
            table.smallest_piece_bytes = settings.smallest_piece_bytes;
            table_progress progress = restore_by_table(table, decoder.walk.state, in, size_t(in_end - in), out,
                                                       size_t(out_end - out));
            in += progress.taken;
            out += progress.given;
            // Sums add modulo 65536, whichever path gave the bytes: 0xFFF0 and a round's 0x0020
            // make 0x0010.
            decoder.sum = uint16_t(decoder.sum + progress.sum);
            if (progress.end == data_end::end_code) return SQ_END;
            if (progress.end == data_end::end_in_run) return SQ_END_IN_RUN;
        }
        // With the tables built, the walk stops after one byte so that they get the next turn.
        // Before that it may go just up to the threshold: with table_after_bytes 1000 and 300
        // bytes walked, 700 more.
        uint64_t most = decoder.table_ready ? 1
                        : decoder.walked < settings.table_after_bytes ? settings.table_after_bytes - decoder.walked
                                                                      : 0;
        uint8_t* const from = out;
        walk_stop stop = walk_bytes(decoder.walk, decoder.code.tree, in, in_end, out, out_end, most);
        decoder.sum = add_to_checksum(decoder.sum, from, size_t(out - from));
        // Kept in the record from call to call, so a file fed in small pieces still reaches the
        // threshold.
        if (!decoder.table_ready) decoder.walked += uint64_t(out - from);
        switch (stop) {
        case walk_stop::need_input: return SQ_NEED_INPUT;
        case walk_stop::need_room: return SQ_NEED_ROOM;
        case walk_stop::end_code: return SQ_END;
        case walk_stop::end_in_run: return SQ_END_IN_RUN;
        case walk_stop::gave_most:
            if (!decoder.table_ready) build(decoder);
            break;
        }
    }
}

} // namespace

// The values go by position, so they depend on the order of the fields in sq_settings.
void sq_default_settings(sq_settings* settings) { *settings = {512, 1024, 4, 2048}; }

void sq_get_settings(const sq_decoder* decoder, sq_settings* settings) { *settings = decoder->settings; }

// Only walks and smallest_piece_bytes are brought into range. The two table thresholds may be 0:
// with table_at_once_bytes 0, the tables are built as soon as the data begin.
void sq_set_settings(sq_decoder* decoder, const sq_settings* settings) {
    sq_settings& kept = decoder->settings;
    kept = *settings;
    if (kept.walks < 1) kept.walks = 1;
    if (kept.walks > unsigned(most_walks)) kept.walks = most_walks;
    if (kept.smallest_piece_bytes < 1) kept.smallest_piece_bytes = 1;
}

size_t sq_decoder_size(void) { return sizeof(sq_decoder); }

// Gives null, with the memory untouched, when it is missing, too small or misaligned. The tables
// are not cleared here; table_ready keeps them from being read before they are built.
sq_decoder* sq_decoder_init(void* memory, size_t size) {
    static_assert(sizeof(sq_decoder) <= SQ_DECODER_SIZE, "SQ_DECODER_SIZE is too small for the record");
    static_assert(alignof(sq_decoder) <= SQ_DECODER_ALIGN, "SQ_DECODER_ALIGN is too small for the record");
    if (!memory || size < sizeof(sq_decoder) || reinterpret_cast<uintptr_t>(memory) % alignof(sq_decoder) != 0)
        return nullptr;
    sq_decoder* decoder = new (memory) sq_decoder;
    sq_default_settings(&decoder->settings);
    sq_decoder_reset(decoder);
    return decoder;
}

sq_decoder* sq_decoder_new(void) {
    void* memory = std::malloc(sizeof(sq_decoder));
    return memory ? sq_decoder_init(memory, sizeof(sq_decoder)) : nullptr;
}

// Pairs with the malloc in sq_decoder_new; a record placed in memory of another kind is its
// owner's to release.
void sq_decoder_free(sq_decoder* decoder) { std::free(decoder); }

// Settings outlast a reset, so one record can serve file after file.
void sq_decoder_reset(sq_decoder* decoder) {
    decoder->status = SQ_NEED_INPUT;
    decoder->data_started = false;
    decoder->table_ready = false;
    decoder->walked = 0;
    decoder->sum = 0;
    start_header(decoder->header, decoder->code.tree);
    start_walk(decoder->walk);
}

sq_status sq_decode(sq_decoder* decoder, const unsigned char* in, size_t in_length, size_t* in_used,
                    unsigned char* out, size_t out_room, size_t* out_given) {
    const uint8_t* next = in;
    const uint8_t* const in_end = in_length > 0 ? in + in_length : in;
    uint8_t* put = out;
    uint8_t* const out_end = out_room > 0 ? out + out_room : out;
    sq_status status = decoder->status;
    if (status == SQ_NEED_INPUT) {
        if (decoder->header.part != SQ_PART_DATA) status = read_header(decoder->header, decoder->code.tree, next, in_end);
        // Without room the data are not begun, so a caller can pass no room to read the header
        // alone, and the choice of path waits for a call that can give bytes.
        if (decoder->header.part == SQ_PART_DATA && status == SQ_NEED_INPUT)
            status = out_room == 0 ? SQ_NEED_ROOM : restore_data(*decoder, next, in_end, put, out_end);
        // Only a final status is kept. SQ_NEED_INPUT and SQ_NEED_ROOM are just returned, so the
        // next call goes on; after a final one, calls return it again and take and give nothing.
        if (status == SQ_END || status < 0) decoder->status = status;
        if (status == SQ_END) decoder->header.part = SQ_PART_AFTER_END;
    }
    size_t given = size_t(put - out);
    if (in_used) *in_used = size_t(next - in);
    if (out_given) *out_given = given;
    return status;
}

// For when no input is left. Bytes still owed by a run give SQ_NEED_ROOM, which is not kept: call
// sq_decode with more room, then this again. Otherwise the part reached picks the error, and that
// stands.
sq_status sq_finish(sq_decoder* decoder) {
    if (decoder->status != SQ_NEED_INPUT) return decoder->status;
    if (bytes_owed(decoder->walk)) return SQ_NEED_ROOM;
    uint8_t part = decoder->header.part;
    decoder->status = part == SQ_PART_MAGIC ? SQ_NOT_SQUEEZED : part != SQ_PART_DATA ? SQ_SHORT_HEADER : SQ_SHORT_DATA;
    return decoder->status;
}

// Takes the whole file at once, so running out of input is final here. After SQ_NEED_ROOM,
// sq_decode can go on from the input not yet used.
sq_status sq_restore(sq_decoder* decoder, const unsigned char* in, size_t in_length, size_t* in_used,
                     unsigned char* out, size_t out_room, size_t* out_given) {
    sq_decoder_reset(decoder);
    sq_status status = sq_decode(decoder, in, in_length, in_used, out, out_room, out_given);
    return status == SQ_NEED_INPUT ? sq_finish(decoder) : status;
}

sq_part sq_decoder_part(const sq_decoder* decoder) { return sq_part(decoder->header.part); }

unsigned sq_stored_checksum(const sq_decoder* decoder) { return decoder->header.checksum; }

const unsigned char* sq_stored_name(const sq_decoder* decoder, size_t* kept, uint64_t* length) {
    if (kept) *kept = decoder->header.name_kept;
    if (length) *length = decoder->header.name_length;
    return decoder->header.name;
}

int sq_node_count(const sq_decoder* decoder) { return decoder->header.node_count; }

unsigned sq_restored_checksum(const sq_decoder* decoder) { return decoder->sum; }

// Gives 0 until the end code is reached, even if the sums happen to agree earlier.
int sq_checksum_ok(const sq_decoder* decoder) {
    return decoder->status == SQ_END && decoder->sum == decoder->header.checksum;
}

unsigned sq_run_byte(const sq_decoder* decoder) { return decoder->walk.state.last; }
