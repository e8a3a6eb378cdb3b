// Restores through the library's face, in pieces cut as a test chooses, and
// what the reference decoder says the library must give for a file.
#pragma once
#include <sqdecode.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using BYTES = std::vector<uint8_t>;

// What a restore gave: the bytes, the status it ended with, the bytes of
// input taken, and the checksum of the bytes given as the decoder summed it.
struct decoded {
    BYTES bytes;
    int status = SQ_NEED_INPUT;
    size_t taken = 0;
    unsigned checksum = 0;
    bool operator==(const decoded&) const = default;
};
void PrintTo(const decoded& result, std::ostream* out);

// The size of the next piece of input or room; called before every call.
using piece_sizes = std::function<size_t()>;

// The default settings; the table decoder from the first byte with `walks`
// walks on pieces of a byte; the plain walk alone.
sq_settings program_settings();
sq_settings table_at_once(unsigned walks);
sq_settings plain_walk_only();
// Every one of those.
std::vector<sq_settings> every_setting();
std::string described(const sq_settings& settings);

// One call of sq_decode as it went: the input and the room it was offered,
// the bytes it took and gave, its status and the run byte after it; or the
// call of sq_finish that ended the restore.
struct decode_call {
    bool finish = false;
    size_t offered = 0, room = 0, used = 0;
    BYTES given;
    int status = SQ_NEED_INPUT;
    unsigned run_byte = 0;
    bool operator==(const decode_call&) const = default;
};
void PrintTo(const decode_call& call, std::ostream* out);

// The whole file and room enough in one call, then sq_finish when needed.
decoded decode_whole(const BYTES& file, const sq_settings& settings);
// The file in pieces of `input` bytes, into rooms of `room` bytes; the
// decoder is the caller's when one is given.
decoded decode_in_pieces(const BYTES& file, const sq_settings& settings, const piece_sizes& input,
                         const piece_sizes& room, sq_decoder* decoder = nullptr);
// The calls of the same restore, one by one.
std::vector<decode_call> calls_in_pieces(const BYTES& file, const sq_settings& settings, const piece_sizes& input,
                                         const piece_sizes& room);

// The bytes and the status that the reference decoder calls for; the bytes
// taken are not known to it and are left 0.
decoded expected_of(const BYTES& file);
