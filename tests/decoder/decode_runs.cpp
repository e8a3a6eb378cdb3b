// Restores in pieces through the face, and their expected outcome.
#include "tests/decoder/decode_runs.h"

#include <algorithm>
#include <memory>
#include <ostream>

#include "tests/support/reference_decoder.h"

// GoogleTest finds this by the argument's type. It prints counts and the checksum, not the bytes,
// though the comparison covers the bytes too: two results can differ and print alike.
void PrintTo(const decoded& result, std::ostream* out) {
    *out << sq_status_text(result.status) << " (" << result.status << "), " << result.bytes.size()
         << " bytes given, " << result.taken << " taken, checksum " << result.checksum;
}

void PrintTo(const decode_call& call, std::ostream* out) {
    // A finish call has no input and no room of its own, so its status is all there is to print
    // beyond the name.
    if (call.finish) {
        *out << "sq_finish: " << sq_status_text(call.status);
        return;
    }
    *out << call.used << " of " << call.offered << " bytes taken, " << call.given.size() << " of " << call.room
         << " given, " << sq_status_text(call.status) << ", run byte " << call.run_byte;
}

namespace {

// decode_in_pieces, each call kept in `calls` when it is given. Each piece
// and each room is an allocation of its own, so that the sanitizers see a
// read or a write past it.
decoded restore_in_pieces(const BYTES& file, const sq_settings& settings, const piece_sizes& input,
                          const piece_sizes& room, sq_decoder* decoder, std::vector<decode_call>* calls) {
    // Owns a new decoder only when the caller gave none. With the caller's decoder the pointer is
    // null, its deleter does not run, and the decoder outlives this restore.
    std::unique_ptr<sq_decoder, void (*)(sq_decoder*)> own(decoder ? nullptr : sq_decoder_new(), sq_decoder_free);
    if (!decoder) decoder = own.get();
    // Set before the first sq_decode, so that the whole restore runs under them.
    sq_set_settings(decoder, &settings);
    decoded result;
    for (;;) {
        // The chooser may ask for more than is left; the piece is cut to the rest of the file.
        // Once all input is taken the piece is 0 bytes, and the loop can still offer fresh rooms
        // for bytes that the decoder has yet to give.
        size_t piece = std::min(input(), file.size() - result.taken), out_room = room();
        std::unique_ptr<uint8_t[]> in(new uint8_t[piece]), out(new uint8_t[out_room]);
        std::copy_n(file.begin() + ptrdiff_t(result.taken), piece, in.get());
        size_t used = 0, given = 0;
        int status = sq_decode(decoder, in.get(), piece, &used, out.get(), out_room, &given);
        // The next piece starts after the bytes taken, not after those offered, so input that the
        // decoder left is offered again.
        result.taken += used;
        result.bytes.insert(result.bytes.end(), out.get(), out.get() + given);
        if (calls)
            calls->push_back({false, piece, out_room, used, BYTES(out.get(), out.get() + given), status,
                              sq_run_byte(decoder)});
        // Needing input is the end of the file only when nothing is left to offer. A decoder that
        // asks for room at that point must first get it, so sq_finish is not called for
        // SQ_NEED_ROOM.
        if (status == SQ_NEED_INPUT && result.taken == file.size()) {
            status = sq_finish(decoder);
            if (calls) calls->push_back({true, 0, 0, 0, {}, status, sq_run_byte(decoder)});
        }
        // This also looks at a status that sq_finish has just given; any other status, good or
        // bad, ends the restore.
        if (status == SQ_NEED_INPUT || status == SQ_NEED_ROOM) continue;
        result.status = status;
        // Read before the return, which frees a decoder made here.
        result.checksum = sq_restored_checksum(decoder);
        return result;
    }
}

} // namespace

sq_settings program_settings() {
    sq_settings settings;
    sq_default_settings(&settings);
    return settings;
}

// Starts from the defaults, so a field not set here keeps its default value.
sq_settings table_at_once(unsigned walks) {
    sq_settings settings = program_settings();
    settings.table_at_once_bytes = 0;
    settings.table_after_bytes = 0;
    settings.walks = walks;
    settings.smallest_piece_bytes = 1;
    return settings;
}

// Both thresholds are the largest values of their types, so that no input reaches them.
// described() knows this setting by table_after_bytes alone.
sq_settings plain_walk_only() {
    sq_settings settings = program_settings();
    settings.table_at_once_bytes = SIZE_MAX;
    settings.table_after_bytes = UINT64_MAX;
    return settings;
}

// Eight settings in all: the defaults, the plain walk, and the table decoder with one to six
// walks.
std::vector<sq_settings> every_setting() {
    std::vector<sq_settings> settings = {program_settings(), plain_walk_only()};
    for (unsigned walks = 1; walks <= 6; ++walks) settings.push_back(table_at_once(walks));
    return settings;
}

std::string described(const sq_settings& settings) {
    if (settings.table_after_bytes == UINT64_MAX) return "the plain walk alone";
    return "tables after " + std::to_string(settings.table_after_bytes) + " bytes or at " +
           std::to_string(settings.table_at_once_bytes) + " at hand, " + std::to_string(settings.walks) +
           " walks on pieces of " + std::to_string(settings.smallest_piece_bytes);
}

// Room for all that a file can restore: a marker and its count, coded in two
// bits, give at most 254 bytes, so no coded byte gives more than 1,016.
decoded decode_whole(const BYTES& file, const sq_settings& settings) {
    // A file of 100 bytes gets 102,624 bytes of room. From 66,052 bytes on the 64 MiB cap holds; a
    // restore that needs more still ends, since the loop in restore_in_pieces offers another room
    // of the same size. The extra 1,024 leaves room even for an empty file.
    size_t all = file.size(), room = std::min(size_t(1016) * all + 1024, size_t(1) << 26);
    return decode_in_pieces(file, settings, [all] { return all; }, [room] { return room; });
}

decoded decode_in_pieces(const BYTES& file, const sq_settings& settings, const piece_sizes& input,
                         const piece_sizes& room, sq_decoder* decoder) {
    return restore_in_pieces(file, settings, input, room, decoder, nullptr);
}

std::vector<decode_call> calls_in_pieces(const BYTES& file, const sq_settings& settings, const piece_sizes& input,
                                         const piece_sizes& room) {
    // No decoder is passed on, so the calls recorded are those of a new one that carries nothing
    // over from an earlier restore.
    std::vector<decode_call> calls;
    restore_in_pieces(file, settings, input, room, nullptr, &calls);
    return calls;
}

decoded expected_of(const BYTES& file) {
    REFERENCE_RESULT reference = REFERENCE_RESTORE(file);
    decoded expected;
    expected.bytes = reference.output;
    // Turns the reference's stop into the library's status. A stop without a case of its own is
    // taken as input that ran out, and where it ran out decides the status.
    switch (reference.stop) {
    case REFERENCE_STOP::NORMAL:
        expected.bytes.pop_back(); // the 26 or the copy that came with the end code
        expected.status = reference.end_as_count ? SQ_END_IN_RUN : SQ_END;
        break;
    case REFERENCE_STOP::NOT_SQUEEZED: expected.status = SQ_NOT_SQUEEZED; break;
    case REFERENCE_STOP::BAD_TREE_SIZE: expected.status = SQ_BAD_TREE_SIZE; break;
    case REFERENCE_STOP::BAD_TREE: expected.status = SQ_BAD_TREE; break;
    default:
        // Tested in this order: a file of 0 or 1 byte cannot hold the two-byte mark, so it is not
        // squeezed at all; past that, a loaded tree means that the data fell short, and no tree
        // that the header did.
        expected.status = file.size() < 2 ? SQ_NOT_SQUEEZED : reference.tree_loaded ? SQ_SHORT_DATA : SQ_SHORT_HEADER;
        break;
    }
    // Summed after the last byte was dropped above, so that byte does not count. The sum wraps at
    // 65536: 300 bytes of 0xFF add up to 76,500 and give 10,964.
    uint16_t sum = 0;
    for (uint8_t byte : expected.bytes) sum = uint16_t(sum + byte);
    expected.checksum = sum;
    return expected;
}
