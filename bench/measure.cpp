// sqbench_measure: times two commands in alternating runs.
//   sqbench_measure ROUNDS STDOUT_A COMMAND_A... :: STDOUT_B COMMAND_B...
// Each command runs ROUNDS times, after one run that is not counted, A and B
// by turns, with standard input from /dev/null and standard output into its
// STDOUT file, which the run's child opens with O_TRUNC, as a shell's
// redirection does. Nothing is removed between runs: a command that writes a
// file finds the one that its last run left, and its emptying (by the
// redirection, or by the program itself) is part of the time. Prints one
// line: the median wall-clock time of A and of B in milliseconds.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct COMMAND {
    const char* standard_output;
    std::vector<char*> arguments; // ends with a null pointer
    std::vector<double> milliseconds;
};

double NOW_MS() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One run and its wall-clock time.
double RUN(COMMAND& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, command.standard_output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    double start = NOW_MS();
    pid_t child;
    if (posix_spawnp(&child, command.arguments[0], &actions, nullptr, command.arguments.data(), environ) != 0) {
        std::fprintf(stderr, "sqbench_measure: cannot run %s\n", command.arguments[0]);
        std::exit(1);
    }
    int status;
    waitpid(child, &status, 0);
    double elapsed = NOW_MS() - start;
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

double MEDIAN(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int at = 2;
    COMMAND commands[2];
    for (COMMAND& command : commands) {
        if (argc < 3 || at + 1 >= argc) {
            std::fprintf(stderr, "usage: sqbench_measure ROUNDS STDOUT_A COMMAND_A... :: STDOUT_B COMMAND_B...\n");
            return 2;
        }
        command.standard_output = argv[at++];
        while (at < argc && std::strcmp(argv[at], "::") != 0) command.arguments.push_back(argv[at++]);
        command.arguments.push_back(nullptr);
        ++at;
    }
    int rounds = std::atoi(argv[1]);
    for (COMMAND& command : commands) RUN(command);
    for (int round = 0; round < rounds; ++round)
        for (COMMAND& command : commands) command.milliseconds.push_back(RUN(command));
    std::printf("%.2f %.2f\n", MEDIAN(commands[0].milliseconds), MEDIAN(commands[1].milliseconds));
}
