// sqbench_decoder: the decoder and the run expander alone, in bytes of
// restored output per second, over the whole coded data of a file in memory:
// the library through its face with the plain walk alone and with the table
// decoder from the first byte with 1 to 6 walks a round, each given the whole
// file and room for all its bytes; the table decoder as it was before the
// walks over large spans (bench/previous_table_decoder.cpp), given the rest
// of the coded data as one span and the rest of the output as its room, with
// its plain walk for each byte that it leaves; and the library in its own
// settings once more in the program's pieces: spans and rooms that end where
// the host's 64 KiB chunks end, and the chunk's last byte alone, as sqrestore
// gives them. The runs of all of them alternate in random
// order; at the end a table gives each median and its ratio to the previous
// table decoder's on the same file.
//   sqbench_decoder [benchmark options] [FILE...]
// Each FILE is squeezed with the project's squeezer first; without one, the
// shipped example text, repeated to 8 MiB, is used.
#include <benchmark/benchmark.h>
#include <sqdecode.h>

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

#include "bench/previous_decoder.h"
#include "bench/previous_table_decoder.h"
#include "tools/squeezer.h"

namespace {

BYTES READ_ALL(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return BYTES((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct CORPUS {
    BYTES squeezed;
    BYTES restored; // the data
};

// What each run restores with: the library's decoder, in memory of its own
// as sqrestore keeps it, and the settings of the run.
alignas(SQ_DECODER_ALIGN) unsigned char DECODER_MEMORY[SQ_DECODER_SIZE];
sq_decoder* const DECODER = sq_decoder_init(DECODER_MEMORY, sizeof DECODER_MEMORY);

struct SETTING {
    sq_settings settings;
    bool previous; // the previous table decoder instead of the library
};

// The squeezed bytes that the previous decoder's READ_INPUT_BYTE takes.
const BYTES* READING = nullptr;
size_t READ_AT = 0;

uint8_t READ_FROM_MEMORY() {
    if (READ_AT >= READING->size()) std::abort(); // a good file is never read past its end
    return (*READING)[READ_AT++];
}

// Reads the header and the tree, and presets the previous decoder as a run
// did.
void START_PREVIOUS_ON(const CORPUS& corpus) {
    using namespace PREVIOUS;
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

// The previous table decoder over the rest of the coded data, and its plain
// walk for each byte that it leaves; gives the bytes restored before the one
// that came with the end code.
size_t RESTORE_BY_PREVIOUS_TABLE(const CORPUS&, uint8_t* out, size_t room) {
    using namespace PREVIOUS;
    BUILD_DECODE_TABLE();
    uint8_t *at = out, *end = out + room;
    while (!END_SEEN) {
        TABLE_PROGRESS progress = RESTORE_BY_TABLE(READING->data() + READ_AT, READING->size() - READ_AT, at,
                                                   size_t(end - at));
        READ_AT += progress.taken;
        at += progress.given;
        if (!END_SEEN) *at++ = NEXT_OUTPUT_BYTE();
    }
    return size_t(at - out) - 1;
}

// The whole file and room for all of it in one call.
size_t RESTORE_WHOLE(const CORPUS& corpus, uint8_t* out, size_t room) {
    size_t given = 0;
    sq_decode(DECODER, corpus.squeezed.data(), corpus.squeezed.size(), nullptr, out, room, &given);
    return given;
}

// As sqrestore gives them: the input up to the byte before the end of its
// 64 KiB chunk and the room up to the end of the output's 64 KiB chunk; where
// either is used up, one byte, from the input at hand and then from the
// chunk's last byte alone.
constexpr size_t CHUNK = 65536;

struct IN_CHUNKS {
    const BYTES& squeezed;
    size_t from = 0;
    sq_status status = SQ_NEED_INPUT;

    size_t DECODE(const uint8_t* in, size_t length, uint8_t* out, size_t room) {
        size_t used = 0, given = 0;
        status = sq_decode(DECODER, in, length, &used, out, room, &given);
        from += used;
        return given;
    }
    size_t FROM_HAND(uint8_t* out, size_t room) {
        size_t at_hand = std::min(squeezed.size() - from, CHUNK - 1 - from % CHUNK);
        return DECODE(squeezed.data() + from, at_hand, out, room);
    }
    size_t ONE_BYTE(uint8_t* out) {
        size_t given = FROM_HAND(out, 1);
        while (given == 0 && status == SQ_NEED_INPUT) given = DECODE(squeezed.data() + from, 1, out, 1);
        return given;
    }
};

size_t RESTORE_IN_CHUNKS(const CORPUS& corpus, uint8_t* out, size_t) {
    IN_CHUNKS restore{corpus.squeezed};
    size_t made = 0;
    for (;;) {
        made += restore.FROM_HAND(out + made, CHUNK - made % CHUNK);
        if (restore.status == SQ_END) return made;
        made += restore.ONE_BYTE(out + made);
        if (restore.status == SQ_END) return made;
    }
}

void RESTORE(benchmark::State& state, const CORPUS* corpus, size_t (*restore)(const CORPUS&, uint8_t*, size_t),
             SETTING setting) {
    const size_t size = corpus->restored.size();
    std::vector<uint8_t> out(size + 64, 1);
    for (auto _ : state) {
        state.PauseTiming();
        if (setting.previous) START_PREVIOUS_ON(*corpus);
        sq_decoder_reset(DECODER);
        sq_set_settings(DECODER, &setting.settings);
        state.ResumeTiming();
        size_t restored = restore(*corpus, out.data(), out.size());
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
    benchmark::Initialize(&argc, argv);
    std::vector<std::pair<std::string, BYTES>> inputs;
    for (int i = 1; i < argc; ++i) inputs.emplace_back(std::filesystem::path(argv[i]).filename(), READ_ALL(argv[i]));
    if (inputs.empty()) inputs.emplace_back("example-text", EXAMPLE_TEXT());
    sq_settings library;
    sq_default_settings(&library);
    sq_settings plain = library;
    plain.table_at_once_bytes = SIZE_MAX;
    plain.table_after_bytes = UINT64_MAX;
    std::vector<CORPUS> corpora;
    corpora.reserve(inputs.size());
    for (const auto& [file_name, data] : inputs) {
        const std::string name = file_name; // clang 14 captures no structured binding
        corpora.push_back({SQUEEZE(data, "CORPUS"), data});
        const CORPUS* corpus = &corpora.back();
        auto add = [&](const std::string& label, size_t (*restore)(const CORPUS&, uint8_t*, size_t),
                       SETTING setting) {
            benchmark::RegisterBenchmark((label + "/" + name).c_str(), RESTORE, corpus, restore, setting)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->ComputeStatistics("most", MOST);
        };
        add("plain_walk", RESTORE_WHOLE, {plain, false});
        add("previous_table", RESTORE_BY_PREVIOUS_TABLE, {library, true});
        for (unsigned walks = 1; walks <= 6; ++walks) {
            sq_settings table = library;
            table.table_at_once_bytes = table.table_after_bytes = 0;
            table.walks = walks;
            add("table_" + std::to_string(walks) + "_walks", RESTORE_WHOLE, {table, false});
        }
        add("table_in_64_KiB_chunks", RESTORE_IN_CHUNKS, {library, false});
    }
    RATIO_REPORTER reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
