// The page's native peer: restores a squeezed file through libsqdecode's face
// as the page's worker does (the file read in pieces of 1 MiB, restored into
// a room of 1 MiB, the bytes gathered in memory), and says how long it took.
//   native_restore FILE [OUT]
// prints "STATUS BYTES MILLISECONDS" and writes the restored bytes (also
// those before damage) to OUT when given.
#include <sqdecode.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t piece_bytes = 1 << 20;

struct restored {
    int status = SQ_NEED_INPUT;
    std::vector<unsigned char> bytes;
};

restored restore(sq_decoder* decoder, FILE* from) {
    std::vector<unsigned char> in(piece_bytes), room(piece_bytes + 1);
    restored result;
    size_t length = 0, at = 0;
    bool ended = false;
    while (result.status == SQ_NEED_INPUT || result.status == SQ_NEED_ROOM) {
        if (at == length && !ended) {
            length = fread(in.data(), 1, in.size(), from), at = 0;
            ended = length == 0;
        }
        if (ended && result.status == SQ_NEED_INPUT) {
            result.status = sq_finish(decoder);
            continue;
        }
        size_t used = 0, given = 0;
        result.status = sq_decode(decoder, in.data() + at, length - at, &used, room.data(), room.size(), &given);
        at += used;
        result.bytes.insert(result.bytes.end(), room.data(), room.data() + given);
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: native_restore FILE [OUT]\n");
        return 2;
    }
    FILE* from = std::fopen(argv[1], "rb");
    sq_decoder* decoder = sq_decoder_new();
    if (!from || !decoder) {
        std::fprintf(stderr, "native_restore: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const restored result = restore(decoder, from);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    std::fclose(from);
    sq_decoder_free(decoder);
    if (argc == 3) {
        FILE* to = std::fopen(argv[2], "wb");
        if (!to || std::fwrite(result.bytes.data(), 1, result.bytes.size(), to) != result.bytes.size() ||
            std::fclose(to) != 0) {
            std::fprintf(stderr, "native_restore: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    std::printf("%d %zu %.3f\n", result.status, result.bytes.size(), took.count());
    return 0;
}
