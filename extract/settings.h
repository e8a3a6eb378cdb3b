// The settings of a run of sqextract: what its command line asks for, and
// how the run goes about its work. The second part changes no restored byte
// and no message; tests choose other values so that small files reach every
// path: the input in small pieces, the decoder's tables from the first byte
// or never, the named temporary file of file systems without unnamed ones,
// every file decoded in segments, and segments of a few bytes.
#pragma once
#include <sqdecode.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class run_mode { extract, test, list, concatenate };

inline sq_settings default_decoder_settings() {
    sq_settings settings;
    sq_default_settings(&settings);
    return settings;
}

// -T: at most so many threads; without -T, the processors available but
// one, at most default_most_threads.
constexpr unsigned most_threads = 64, default_most_threads = 8;

struct run_tuning {
    size_t read_size = SIZE_MAX;                      // the most bytes that one read asks the host for
    sq_settings decoder = default_decoder_settings(); // when the decoder's table decoder takes over
    bool unnamed_temporaries = true;                  // where the file system has them
    // With more than one thread: a file named by its path and of at least
    // this many bytes is decoded in segments of at most segment_bytes of its
    // coded data, on every thread.
    uint64_t segments_from = 2 << 20;
    size_t segment_bytes = 64 << 10;
};

struct run_settings {
    run_mode mode = run_mode::extract;
    std::string directory = "."; // -d
    bool directory_given = false;
    bool replace = false;      // -f
    bool no_clobber = false;   // -n
    bool lower_case = false;   // -L
    bool verbose = false;      // -v
    bool quiet = false;        // -q
    bool recursive = false;    // -r
    bool into_folders = false; // --into-folders
    bool text = false;         // --text
    bool keep_broken = false;  // --keep-broken
    int threads = -1;          // -T; -1 when not given
    bool help = false;
    bool version = false;
    std::vector<std::string> member_patterns; // -m
    std::vector<std::string> files;
    run_tuning tuning;
};
