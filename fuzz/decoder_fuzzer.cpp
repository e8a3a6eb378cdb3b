// The fuzz target of the library: any input, restored through the face in
// one call and again in pieces of input and room cut at random, under the
// program's settings, the table decoder from the first byte and the plain
// walk alone. Every way must give the same bytes, the same status and the
// same stopping point, and those must be what the reference decoder calls
// for; any difference aborts the run, and libFuzzer keeps the input. The
// last byte of the input seeds the cuts.
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/decoder/decode_runs.h"

namespace {

void differs(const char* way, const decoded& got, const decoded& expected) {
    std::fprintf(stderr, "%s: status %d, %zu bytes, %zu taken; expected status %d, %zu bytes, %zu taken\n", way,
                 got.status, got.bytes.size(), got.taken, expected.status, expected.bytes.size(), expected.taken);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const BYTES file(data, data + size);
    decoded expected = expected_of(file);
    const decoded whole = decode_whole(file, program_settings());
    expected.taken = whole.taken;
    if (whole != expected) differs("the whole file at once", whole, expected);
    std::minstd_rand random(size > 0 ? data[size - 1] : 1);
    const size_t most_input = 1 + random() % 64, most_room = 1 + random() % 300;
    auto input = [&] { return size_t(random() % (most_input + 1)); };
    auto room = [&] { return size_t(random() % (most_room + 1)); };
    for (const sq_settings& settings : {program_settings(), table_at_once(1 + unsigned(random() % 6)), plain_walk_only()}) {
        decoded cut = decode_in_pieces(file, settings, input, room);
        if (cut != whole) differs(described(settings).c_str(), cut, whole);
    }
    return 0;
}
