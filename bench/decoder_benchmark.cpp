// sqbench_decoder: the decoder and the run expander alone, in bytes of
// restored output per second, over the whole coded data of a file in memory:
// the plain walk (NEXT_OUTPUT_BYTE byte by byte), the table decoder as it was
// before the walks over large spans (bench/previous_table_decoder.cpp), and the
// table decoder with 1 to MOST_WALKS walks a round. Each table decoder gets
// the rest of the coded data as one span and the rest of the output as its
// room, and the plain walk takes each byte that it leaves. The table decoder
// with the program's walks runs once more in the program's pieces: spans and
// rooms that end where the host's 64 KiB chunks end. The runs of all of them
// alternate in random order; at the end a table gives each median and its
// ratio to the previous table decoder's on the same file.
//   sqbench_decoder [benchmark options] [FILE...]
// Each FILE is squeezed with the project's squeezer first; without one, the
// shipped example text, repeated to 8 MiB, is used.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/previous_table_decoder.h"
#include "restore/decode_tree.h"
#include "restore/decoder.h"
#include "restore/format.h"
#include "restore/table_decoder.h"
#include "tools/squeezer.h"

namespace {

BYTES READ_ALL(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return BYTES((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct CORPUS {
    BYTES squeezed;
    BYTES restored; // the data and the byte 26
};

// The squeezed bytes that READ_INPUT_BYTE takes.
const BYTES* READING = nullptr;
size_t READ_AT = 0;

uint8_t READ_FROM_MEMORY() {
    if (READ_AT >= READING->size()) std::abort(); // a good file is never read past its end
    return (*READING)[READ_AT++];
}

// Reads the header and the tree, and presets the decoder as a run does.
void START_ON(const CORPUS& corpus) {
    READING = &corpus.squeezed;
    READ_AT = 0;
    READ_INPUT_BYTE = READ_FROM_MEMORY;
    RESET_DECODER();
    READ_WORD();
    READ_WORD();
    while (READ_INPUT_BYTE() != 0) {
    }
    LOAD_DECODE_TREE(int16_t(READ_WORD()));
    START_DECODER();
}

size_t RESTORE_PLAINLY(uint8_t* out, size_t) {
    uint8_t* at = out;
    while (!END_SEEN) *at++ = NEXT_OUTPUT_BYTE();
    return size_t(at - out);
}

// A table decoder over the rest of the coded data, and the plain walk for
// each byte that it leaves.
template <typename BUILD, typename RESTORE_SPAN>
size_t RESTORE_IN_SPANS(uint8_t* out, size_t room, BUILD build, RESTORE_SPAN restore) {
    build();
    uint8_t *at = out, *end = out + room;
    while (!END_SEEN) {
        auto progress = restore(READING->data() + READ_AT, READING->size() - READ_AT, at, size_t(end - at));
        READ_AT += progress.taken;
        at += progress.given;
        if (!END_SEEN) *at++ = NEXT_OUTPUT_BYTE();
    }
    return size_t(at - out);
}

size_t RESTORE_BY_PREVIOUS_TABLE(uint8_t* out, size_t room) {
    return RESTORE_IN_SPANS(out, room, PREVIOUS::BUILD_DECODE_TABLE, PREVIOUS::RESTORE_BY_TABLE);
}

size_t RESTORE_WITH_TABLE(uint8_t* out, size_t room) {
    return RESTORE_IN_SPANS(out, room, BUILD_DECODE_TABLE, RESTORE_BY_TABLE);
}

// As the program gives them: the input up to the last byte of its 64 KiB
// chunk, the room up to the end of the output's 64 KiB chunk.
constexpr size_t CHUNK = 65536;

size_t RESTORE_IN_CHUNKS(uint8_t* out, size_t room) {
    return RESTORE_IN_SPANS(out, room, BUILD_DECODE_TABLE, [out](const uint8_t* input, size_t length, uint8_t* at,
                                                                 size_t) {
        size_t from = size_t(input - READING->data()), made = size_t(at - out);
        return RESTORE_BY_TABLE(input, std::min(length, CHUNK - 1 - from % CHUNK), at, CHUNK - made % CHUNK);
    });
}

void RESTORE(benchmark::State& state, const CORPUS* corpus, size_t (*restore)(uint8_t*, size_t), int walks) {
    const size_t size = corpus->restored.size();
    std::vector<uint8_t> out(size + 64, 1);
    for (auto _ : state) {
        state.PauseTiming();
        START_ON(*corpus);
        TABLE_WALKS = walks;
        state.ResumeTiming();
        size_t restored = restore(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        if (restored != size || std::memcmp(out.data(), corpus->restored.data(), size) != 0)
            state.SkipWithError("restored other bytes than the file's");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Of bytes per second: the fastest run, the least disturbed by the others on the machine.
double MOST(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

BYTES EXAMPLE_TEXT() {
    BYTES text = READ_ALL(std::string(SQRESTORE_SOURCE_DIR) + "/examples/GUIDE.TXT"), data;
    while (!text.empty() && data.size() < (8u << 20)) data.insert(data.end(), text.begin(), text.end());
    return data;
}

// The console report, and after it the median and the fastest run of each,
// with their ratios to the previous table decoder's on the same file.
class RATIO_REPORTER : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && (run.aggregate_name == "median" || run.aggregate_name == "most"))
                rates[run.run_name.function_name][run.aggregate_name == "most"] = run.counters.at("bytes_per_second");
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-36s %12s %8s %12s %8s\n", "MB/s", "median", "ratio", "fastest", "ratio");
        for (const auto& [name, rate] : rates) {
            auto peer = rates.find("previous_table/" + name.substr(name.find('/') + 1));
            if (peer == rates.end()) continue;
            std::printf("%-36s %12.1f %8.2f %12.1f %8.2f\n", name.c_str(), rate[0] / 1e6, rate[0] / peer->second[0],
                        rate[1] / 1e6, rate[1] / peer->second[1]);
        }
    }

private:
    std::map<std::string, std::array<double, 2>> rates; // the median, the fastest
};

} // namespace

int main(int argc, char** argv) {
    const int PROGRAM_WALKS = TABLE_WALKS;
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, BYTES>> inputs;
    for (int i = 1; i < argc; ++i) inputs.emplace_back(std::filesystem::path(argv[i]).filename(), READ_ALL(argv[i]));
    if (inputs.empty()) inputs.emplace_back("example-text", EXAMPLE_TEXT());
    std::vector<CORPUS> corpora;
    corpora.reserve(inputs.size());
    for (const auto& [file_name, data] : inputs) {
        const std::string name = file_name; // clang 14 captures no structured binding
        BYTES restored = data;
        restored.push_back(END_BYTE);
        corpora.push_back({SQUEEZE(data, "CORPUS"), restored});
        const CORPUS* corpus = &corpora.back();
        auto add = [&](const std::string& label, size_t (*restore)(uint8_t*, size_t), int walks) {
            benchmark::RegisterBenchmark((label + "/" + name).c_str(), RESTORE, corpus, restore, walks)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("most", MOST);
        };
        add("plain_walk", RESTORE_PLAINLY, 1);
        add("previous_table", RESTORE_BY_PREVIOUS_TABLE, 1);
        for (int walks = 1; walks <= MOST_WALKS; ++walks)
            add("table_" + std::to_string(walks) + "_walks", RESTORE_WITH_TABLE, walks);
        add("table_in_64_KiB_chunks", RESTORE_IN_CHUNKS, PROGRAM_WALKS);
    }
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
