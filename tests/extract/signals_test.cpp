// A hang-up, an interrupt or a termination while a file is being restored.
// The program is held on a pipe as its standard input, with default signal
// actions, as a shell starts it; half of a squeezed file is written to the
// pipe, and once the program holds its temporary file in the directory the
// signal comes. The run ends by the signal in its default way, nothing is
// left of the temporary file, and the directory holds what it held before and
// what the run had finished. The built program makes its temporary file
// without a name where the file system allows; a run of the same code in a
// child of this process makes the named one that other file systems get.
// On Windows, whose temporary file is always named and marked for removal
// until it is kept, SIGINT is what Wine turns into the console's Ctrl-C
// event, which ends the run with the status with which Windows ends a
// process on Ctrl-C (STATUS_CONTROL_C_EXIT, of which Wine gives the low
// byte); a hang-up or a termination ends Wine itself, as a process is ended
// from outside, and the system removes the temporary file then too. Wine's
// server closes the handles of a process only after the process has ended,
// so there the removal may come a moment after the wait for it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "extract/run.h"
#include "tests/extract/extract_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

constexpr int CONTROL_C_EXIT_STATUS = 0xC000013A & 0xFF;

struct HELD_RUN {
    pid_t child;
    int input; // the pipe to its standard input
};

// Standard output and error go to ERRORS in `logs`, outside the directory.
HELD_RUN START_HELD(const SCRATCH_DIRECTORY& directory, const SCRATCH_DIRECTORY& logs,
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

std::vector<std::string> NAMES_IN(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The names once they are the expected ones, or as they stand after five
// seconds. A POSIX host has removed its temporary file when the process ends.
std::vector<std::string> NAMES_SETTLED_IN(const std::string& path, const std::vector<std::string>& expected) {
    std::vector<std::string> names = NAMES_IN(path);
    for (int wait = 0; TESTED_ON_WINDOWS && names != expected && wait < 250; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        names = NAMES_IN(path);
    }
    return names;
}

// Until the process holds a file open in the directory, named or not.
bool WAIT_FOR_A_FILE_IN(pid_t process, const std::string& directory) {
    std::string fds = "/proc/" + std::to_string(process) + "/fd";
    for (int wait = 0; wait < 1000; ++wait) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fds, ignored))
            if (fs::read_symlink(entry.path(), ignored).string().starts_with(directory + "/")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Signals, ARunEndedByASignalLeavesNoTemporaryFile) {
    const BYTES old = AS_BYTES("was there before"), first = AS_BYTES("restored before the signal");
    const BYTES held = SQUEEZE(RANDOM_BYTES(400000, 41, 60), "HELD.TXT");
    for (int signal_number : {SIGHUP, SIGINT, SIGTERM})
        for (bool named : {false, true}) {
            if (named && !RUNS_HERE(FOR_HOSTS::POSIX, "a named temporary file made by this machine's code",
                                    "the code of this build, run inside a child of the test"))
                continue;
            bool keep = signal_number == SIGTERM;
            SCOPED_TRACE(std::string(strsignal(signal_number)) + (named ? ", a named temporary file" : "") +
                         (keep ? ", --keep-broken" : ""));
            SCRATCH_DIRECTORY directory, logs;
            directory.PUT("A.SQ", SQUEEZE(first, "FIRST.TXT"));
            fs::create_directory(directory.FULL_NAME("out"));
            directory.PUT("out/OLD", old);
            std::vector<std::string> arguments = {"-d", "out", "A.SQ", "-"};
            if (keep) arguments.push_back("--keep-broken");
            HELD_RUN run = START_HELD(directory, logs, arguments, named);
            size_t half = held.size() / 2;
            ASSERT_EQ(write(run.input, held.data(), half), ssize_t(half));
            bool temporary_seen = WAIT_FOR_A_FILE_IN(run.child, fs::canonical(directory.FULL_NAME("out")));
            kill(run.child, signal_number);
            int status = 0;
            waitpid(run.child, &status, 0);
            close(run.input);
            ASSERT_TRUE(temporary_seen);
            if (TESTED_ON_WINDOWS && signal_number == SIGINT)
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == CONTROL_C_EXIT_STATUS) << "status " << status;
            else
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
            const std::vector<std::string> left = {"FIRST.TXT", "OLD"};
            EXPECT_EQ(NAMES_SETTLED_IN(directory.FULL_NAME("out"), left), left);
            EXPECT_EQ(directory.GET("out/OLD"), old);
            EXPECT_EQ(directory.GET("out/FIRST.TXT"), first);
            EXPECT_EQ(logs.GET("ERRORS"), BYTES{});
        }
}

} // namespace
