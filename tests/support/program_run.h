// Runs the built program as a black box: in a fresh scratch directory, with
// standard input from a pipe, and standard output and error collected.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using BYTES = std::vector<uint8_t>;

BYTES AS_BYTES(const std::string& text);
std::string AS_TEXT(const BYTES& bytes);
BYTES READ_FILE(const std::string& path);

// A fresh directory under the system's temporary directory, removed with its files.
struct SCRATCH_DIRECTORY {
    std::string path;
    SCRATCH_DIRECTORY();
    ~SCRATCH_DIRECTORY();
    SCRATCH_DIRECTORY(const SCRATCH_DIRECTORY&) = delete;
    SCRATCH_DIRECTORY& operator=(const SCRATCH_DIRECTORY&) = delete;

    std::string FULL_NAME(const std::string& name) const;
    void PUT(const std::string& name, const BYTES& bytes) const;
    BYTES GET(const std::string& name) const;
    bool HAS(const std::string& name) const;
    std::vector<std::string> NAMES() const; // sorted
};

struct RUN_OPTIONS {
    std::string standard_input;    // written to the pipe, which is then closed
    long long file_size_limit = -1;     // RLIMIT_FSIZE for the run
    long long address_space_limit = -1; // RLIMIT_AS for the run
    // Standard output goes to this file (opened in the scratch directory when
    // the name is relative), not to the pipe: RUN_RESULT::out stays empty.
    std::string standard_output;
    // SIGPIPE is ignored, as under a shell's `trap '' PIPE`; every other signal
    // has its default action.
    bool sigpipe_ignored = false;
    // The run as a user whom permission bits stop: as itself when it is not
    // root, otherwise as the user nobody.
    bool unprivileged = false;
    // The run starts with standard input and output closed, so the files it
    // opens are the first to find those descriptors free.
    bool without_console = false;
    // Standard output is a pipe whose reader has gone away before the run.
    bool output_unread = false;
    std::string program = ""; // the program to run, when not sqrestore
};

struct RUN_RESULT {
    std::string out;
    std::string err;
    int status = -1; // the exit status, or -1 when a signal ended the run
};

// The user and group of unprivileged runs started by root.
constexpr unsigned UNPRIVILEGED_ID = 65534;

RUN_RESULT RUN_PROGRAM(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                       const RUN_OPTIONS& options = {});
