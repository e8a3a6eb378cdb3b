// sqbench_measure: times two commands in alternating runs.
//   sqbench_measure ROUNDS OUTPUT_A COMMAND_A... :: OUTPUT_B COMMAND_B...
// Each command runs ROUNDS times, after one run that is not counted, A and B
// by turns, with standard input from /dev/null and standard output into its
// OUTPUT file (created anew for every run). Prints one line: the median
// wall-clock time of A and of B in milliseconds, and the peak resident memory
// of A and of B in KiB over all runs.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

struct COMMAND {
    const char* output;
    std::vector<char*> arguments; // ends with a null pointer
    std::vector<double> milliseconds;
    long peak_kib = 0;
};

double NOW_MS() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One run: its wall-clock time, and its peak memory into the command's record.
double RUN(COMMAND& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, command.output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    double start = NOW_MS();
    pid_t child;
    if (posix_spawnp(&child, command.arguments[0], &actions, nullptr, command.arguments.data(), environ) != 0) {
        std::fprintf(stderr, "sqbench_measure: cannot run %s\n", command.arguments[0]);
        std::exit(1);
    }
    int status;
    rusage usage;
    wait4(child, &status, 0, &usage);
    double elapsed = NOW_MS() - start;
    posix_spawn_file_actions_destroy(&actions);
    command.peak_kib = std::max(command.peak_kib, long(usage.ru_maxrss));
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
            std::fprintf(stderr, "usage: sqbench_measure ROUNDS OUTPUT_A COMMAND_A... :: OUTPUT_B COMMAND_B...\n");
            return 2;
        }
        command.output = argv[at++];
        while (at < argc && std::strcmp(argv[at], "::") != 0) command.arguments.push_back(argv[at++]);
        command.arguments.push_back(nullptr);
        ++at;
    }
    int rounds = std::atoi(argv[1]);
    for (COMMAND& command : commands) RUN(command);
    for (int round = 0; round < rounds; ++round)
        for (COMMAND& command : commands) command.milliseconds.push_back(RUN(command));
    std::printf("%.2f %.2f %ld %ld\n", MEDIAN(commands[0].milliseconds), MEDIAN(commands[1].milliseconds),
                commands[0].peak_kib, commands[1].peak_kib);
}
