// Decoders share nothing: several taking turns byte by byte in one thread,
// and many in threads at once, each give what one decoder alone gives.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "tests/decoder/decode_runs.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

// Files with trees of their own, long enough for the table decoder.
std::vector<BYTES> different_files() {
    std::vector<BYTES> files;
    for (uint32_t i = 0; i < 6; ++i) {
        BYTES data = JOINED(RANDOM_BYTES(3000 + 4000 * i, i, 3 + 40 * i), REPEATED(uint8_t(i), 100 * i));
        files.push_back(SQUEEZE(data, "FILE" + std::to_string(i)));
    }
    files.push_back(BYTES(files[3].begin(), files[3].end() - 100)); // one cut short
    return files;
}

TEST(SeveralDecoders, TakingTurnsByteByByteInOneThread) {
    const std::vector<BYTES> files = different_files();
    for (const sq_settings& settings : {program_settings(), table_at_once(4)}) {
        struct turn {
            std::unique_ptr<sq_decoder, void (*)(sq_decoder*)> decoder{sq_decoder_new(), sq_decoder_free};
            decoded result;
            bool done = false;
        };
        std::vector<turn> turns(files.size());
        for (turn& t : turns) sq_set_settings(t.decoder.get(), &settings);
        for (size_t done = 0; done < files.size();) {
            for (size_t i = 0; i < files.size(); ++i) {
                turn& t = turns[i];
                if (t.done) continue;
                const BYTES& file = files[i];
                uint8_t byte;
                size_t used, given;
                size_t piece = t.result.taken < file.size() ? 1 : 0;
                int status = sq_decode(t.decoder.get(), file.data() + t.result.taken, piece, &used, &byte, 1, &given);
                t.result.taken += used;
                if (given) t.result.bytes.push_back(byte);
                if (status == SQ_NEED_INPUT && t.result.taken == file.size()) status = sq_finish(t.decoder.get());
                if (status != SQ_NEED_INPUT && status != SQ_NEED_ROOM) {
                    t.result.status = status;
                    t.result.checksum = sq_restored_checksum(t.decoder.get());
                    t.done = true;
                    ++done;
                }
            }
        }
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(turns[i].result, decode_whole(files[i], settings)) << i;
    }
}

TEST(SeveralDecoders, ManyInThreadsAtOnce) {
    const std::vector<BYTES> files = different_files();
    std::vector<decoded> expected;
    for (const BYTES& file : files) expected.push_back(decode_whole(file, program_settings()));
    constexpr int threads = 8, rounds = 4;
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            std::unique_ptr<sq_decoder, void (*)(sq_decoder*)> decoder(sq_decoder_new(), sq_decoder_free);
            for (int round = 0; round < rounds; ++round) {
                for (size_t i = 0; i < files.size(); ++i) {
                    sq_decoder_reset(decoder.get());
                    size_t piece = size_t(1 + 97 * (t + 1) * (round + 1));
                    decoded got = decode_in_pieces(files[i], t % 2 ? program_settings() : table_at_once(3),
                                                   [piece] { return piece; }, [piece] { return piece + 13; },
                                                   decoder.get());
                    if (got != expected[i]) ++mismatches[size_t(t)];
                }
            }
        });
    }
    for (std::thread& thread : running) thread.join();
    for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
}

} // namespace
