// sqbench_decoder: the decoder and the run expander alone, in bytes of
// restored output per second: the plain walk (NEXT_OUTPUT_BYTE byte by byte)
// and the table decoder (RESTORE_BY_TABLE, with the plain walk for the bytes
// it leaves). Both read the coded data through IN_FILE from a squeezed file
// in a scratch directory and restore into memory.
//   sqbench_decoder [benchmark options] [FILE...]
// Each FILE is squeezed with the project's squeezer first; without one, the
// shipped example text, repeated to 8 MiB, is used.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "restore/decoder.h"
#include "restore/header.h"
#include "restore/table_decoder.h"
#include "services/byte_files.h"
#include "tests/support/in_process.h"
#include "tools/squeezer.h"

namespace {

BYTES READ_ALL(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return BYTES((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A scratch directory that holds IN.SQ, the squeezed corpus.
struct CORPUS {
    std::string directory;
    size_t restored_size; // the data and the byte 26

    CORPUS(const BYTES& data) : restored_size(data.size() + 1) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sqbench-XXXXXX").string();
        directory = mkdtemp(pattern.data());
        BYTES squeezed = SQUEEZE(data, "CORPUS");
        std::ofstream(directory + "/IN.SQ", std::ios::binary)
            .write(reinterpret_cast<const char*>(squeezed.data()), std::streamsize(squeezed.size()));
    }
    ~CORPUS() { std::filesystem::remove_all(directory); }
};

size_t RESTORE_PLAINLY(uint8_t* out, size_t) {
    uint8_t* at = out;
    while (!END_SEEN) *at++ = NEXT_OUTPUT_BYTE();
    return size_t(at - out);
}

size_t RESTORE_WITH_TABLE(uint8_t* out, size_t room) {
    BUILD_DECODE_TABLE();
    uint8_t *at = out, *end = out + room;
    while (!END_SEEN) {
        BLOCK_BYTES input = INPUT_IN_BLOCK(IN_FILE);
        TABLE_PROGRESS progress = RESTORE_BY_TABLE(input.bytes, input.length, at, size_t(end - at));
        TAKE_FROM_BLOCK(IN_FILE, uint16_t(progress.taken));
        at += progress.given;
        if (!END_SEEN) *at++ = NEXT_OUTPUT_BYTE();
    }
    return size_t(at - out);
}

void RESTORE(benchmark::State& state, const CORPUS* corpus, size_t (*restore)(uint8_t*, size_t)) {
    std::vector<uint8_t> out(corpus->restored_size + 64);
    for (auto _ : state) {
        state.PauseTiming();
        START_RUN_ON(corpus->directory);
        state.ResumeTiming();
        size_t restored = restore(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        CLOSE_ALL_FILES();
        if (restored != corpus->restored_size) state.SkipWithError("restored the wrong number of bytes");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus->restored_size));
}

BYTES EXAMPLE_TEXT() {
    BYTES text = READ_ALL(std::string(SQRESTORE_SOURCE_DIR) + "/examples/GUIDE.TXT"), data;
    while (!text.empty() && data.size() < (8u << 20)) data.insert(data.end(), text.begin(), text.end());
    return data;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, BYTES>> inputs;
    for (int i = 1; i < argc; ++i) inputs.emplace_back(std::filesystem::path(argv[i]).filename(), READ_ALL(argv[i]));
    if (inputs.empty()) inputs.emplace_back("example-text", EXAMPLE_TEXT());
    std::vector<std::unique_ptr<CORPUS>> corpora;
    for (const auto& [name, data] : inputs) {
        corpora.push_back(std::make_unique<CORPUS>(data));
        benchmark::RegisterBenchmark(("plain_walk/" + name).c_str(), RESTORE, corpora.back().get(), RESTORE_PLAINLY)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("table_decoder/" + name).c_str(), RESTORE, corpora.back().get(),
                                     RESTORE_WITH_TABLE)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
