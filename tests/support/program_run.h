// Runs the built program as a black box: in a fresh scratch directory, with
// standard input from a pipe, and standard output and error collected. The
// programs are this build's, or those of a Windows build, which run under
// Wine (tests/CMakeLists.txt, SQRESTORE_TEST_WINDOWS_PROGRAMS).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The host of the programs under test is Windows: cases that state a rule of
// the POSIX host are skipped, and those of the Windows host run. A build that
// says nothing of it (the fuzz targets') runs this machine's programs.
#ifndef SQRESTORE_TESTED_ON_WINDOWS
#define SQRESTORE_TESTED_ON_WINDOWS 0
#define SQRESTORE_EMULATOR ""
#define SQRESTORE_WINE_PREFIX ""
#endif
constexpr bool TESTED_ON_WINDOWS = SQRESTORE_TESTED_ON_WINDOWS;

// Skips the rest of a test on the host that its rule is not of, with the reason.
#define SKIP_ON_WINDOWS(reason) \
    if (TESTED_ON_WINDOWS) GTEST_SKIP() << "a rule of the POSIX host: " << reason
#define SKIP_ON_POSIX(reason) \
    if (!TESTED_ON_WINDOWS) GTEST_SKIP() << "a rule of the Windows host: " << reason

// The hosts that a case of a table is meant for.
enum class FOR_HOSTS { BOTH, POSIX, WINDOWS };
// True when a case for those hosts runs here; a case that does not is named
// on standard output with its reason.
bool RUNS_HERE(FOR_HOSTS hosts, const std::string& label, const char* reason = "");

// The command that runs a built program with the arguments (under Wine for
// a Windows program), and the same as a line for a shell.
std::vector<std::string> PROGRAM_COMMAND(const std::string& program, const std::vector<std::string>& arguments);
std::string PROGRAM_SHELL_COMMAND(const std::string& program);
// What the environment of a run of a program needs: for Wine, its prefix,
// no debugging messages, and a UTF-8 locale, so that arguments reach the
// program as the test gives them.
void SET_PROGRAM_ENVIRONMENT();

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

// A file system of its own of the given size (a tmpfs, in whole pages of
// 4096 bytes), mounted on a directory for as long as this lives, so that a
// run meets a full disk there. Only root may mount one: elsewhere `mounted`
// is false and the directory is as it was.
struct SMALL_DISK {
    std::string path;
    bool mounted;
    SMALL_DISK(const std::string& on, size_t bytes);
    ~SMALL_DISK();
    SMALL_DISK(const SMALL_DISK&) = delete;
    SMALL_DISK& operator=(const SMALL_DISK&) = delete;
};
constexpr size_t DISK_PAGE = 4096;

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
    // Standard input is a terminal: a pseudo-terminal of the run's own, on
    // which nothing is typed.
    bool terminal_input = false;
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
