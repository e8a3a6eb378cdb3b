// A run of the built sqextract that the test holds while it sends it a
// signal: started with default signal actions, as a shell starts it, its
// standard input a pipe that the test writes, its standard output and error
// in a log outside the directory; and what the test waits for and looks at
// meanwhile. A run of "named temporaries" is the code of this build run in a
// child of the test with the named temporary file of file systems without
// unnamed ones, which the built program never makes here.
#pragma once
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "extract/run.h"
#include "tests/support/program_run.h"

struct HELD_RUN {
    pid_t child;
    int input; // the pipe to its standard input
};

// Standard output and error go to ERRORS in `logs`.
inline HELD_RUN START_HELD(const SCRATCH_DIRECTORY& directory, const SCRATCH_DIRECTORY& logs,
                           const std::vector<std::string>& arguments, bool named_temporary) {
    int input[2];
    if (pipe(input) != 0) throw std::runtime_error("cannot make a pipe");
    std::vector<std::string> command = PROGRAM_COMMAND(SQEXTRACT_PROGRAM, arguments);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string errors = logs.FULL_NAME("ERRORS");
    pid_t child = fork();
    if (child == 0) {
        int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input[0], STDIN_FILENO);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        for (int descriptor : {input[0], input[1], log}) close(descriptor);
        for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) std::signal(signal_number, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(directory.path.c_str()) != 0) _exit(127);
        SET_PROGRAM_ENVIRONMENT();
        if (!named_temporary) execv(command[0].c_str(), argv.data());
        run_tuning named;
        named.unnamed_temporaries = false;
        _exit(run_sqextract(int(argv.size()) - 2, argv.data() + 1, named));
    }
    close(input[0]);
    return {child, input[1]};
}

inline std::vector<std::string> NAMES_IN(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The names once they are the expected ones, or as they stand after five
// seconds. A POSIX host has removed its temporary files when the process
// ends; Wine's server closes the handles of a process only after the
// process has ended, so there the removal may come a moment after the wait
// for it returns.
inline std::vector<std::string> NAMES_SETTLED_IN(const std::string& path, const std::vector<std::string>& expected) {
    std::vector<std::string> names = NAMES_IN(path);
    for (int wait = 0; TESTED_ON_WINDOWS && names != expected && wait < 250; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        names = NAMES_IN(path);
    }
    return names;
}

// Until the process holds `count` files open in the directory, named or
// not, and the directory holds `made` (when not empty); false after ten
// seconds.
inline bool WAIT_FOR_FILES_IN(pid_t process, const std::string& directory, size_t count = 1,
                              const std::string& made = "") {
    std::string fds = "/proc/" + std::to_string(process) + "/fd";
    for (int wait = 0; wait < 1000; ++wait) {
        std::error_code ignored;
        size_t held = 0;
        for (const auto& entry : std::filesystem::directory_iterator(fds, ignored))
            held += std::filesystem::read_symlink(entry.path(), ignored).string().starts_with(directory + "/");
        if (held >= count && (made.empty() || std::filesystem::exists(directory + "/" + made))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
