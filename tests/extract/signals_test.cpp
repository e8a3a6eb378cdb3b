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

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/extract/extract_run.h"
#include "tests/extract/held_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

constexpr int CONTROL_C_EXIT_STATUS = 0xC000013A & 0xFF;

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
            bool temporary_seen = WAIT_FOR_FILES_IN(run.child, fs::canonical(directory.FULL_NAME("out")), 1, "FIRST.TXT");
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
