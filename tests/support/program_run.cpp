// Black-box runs of the built program, with fork and exec.
#include "tests/support/program_run.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

BYTES AS_BYTES(const std::string& text) { return BYTES(text.begin(), text.end()); }

std::string AS_TEXT(const BYTES& bytes) { return std::string(bytes.begin(), bytes.end()); }

SCRATCH_DIRECTORY::SCRATCH_DIRECTORY() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sqrestore-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
    path = pattern;
}

SCRATCH_DIRECTORY::~SCRATCH_DIRECTORY() {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path, ignored);
}

std::string SCRATCH_DIRECTORY::FULL_NAME(const std::string& name) const { return path + "/" + name; }

void SCRATCH_DIRECTORY::PUT(const std::string& name, const BYTES& bytes) const {
    std::ofstream file(FULL_NAME(name), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

BYTES READ_FILE(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("no file " + path);
    return BYTES((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

BYTES SCRATCH_DIRECTORY::GET(const std::string& name) const { return READ_FILE(FULL_NAME(name)); }

bool SCRATCH_DIRECTORY::HAS(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(FULL_NAME(name)));
}

std::vector<std::string> SCRATCH_DIRECTORY::NAMES() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

SMALL_DISK::SMALL_DISK(const std::string& on, size_t bytes) : path(on) {
    std::string options = "size=" + std::to_string((bytes + DISK_PAGE - 1) / DISK_PAGE * DISK_PAGE) + ",mode=0777";
    mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SMALL_DISK::~SMALL_DISK() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
}

namespace {

void SET_LIMIT(int resource, long long limit) {
    if (limit < 0) return;
    struct rlimit both = {rlim_t(limit), rlim_t(limit)};
    if (setrlimit(resource, &both) != 0) _exit(127);
}

// A new pseudo-terminal as standard input. Its other side is left open in
// the program, without which the terminal would answer no question about
// itself.
void TERMINAL_AS_INPUT() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(127);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0 || dup2(terminal, STDIN_FILENO) < 0) _exit(127);
    close(terminal);
}

[[noreturn]] void START_CHILD(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                              const RUN_OPTIONS& options, const int (&input)[2], const int (&out)[2],
                              const int (&err)[2]) {
    dup2(input[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int descriptor : {input[0], input[1], out[0], out[1], err[0], err[1]}) close(descriptor);
    // Opened before the privileges go, so that no folder on the way to the
    // build need be open to the unprivileged user.
    std::vector<std::string> command =
        PROGRAM_COMMAND(options.program.empty() ? SQRESTORE_PROGRAM : options.program, arguments);
    int program_file = open(command[0].c_str(), O_RDONLY | O_CLOEXEC);
    // The default action of every signal, none blocked, as a shell starts a
    // program, whatever this process does; a shell's `trap '' PIPE` ignores
    // SIGPIPE for the programs it starts.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) std::signal(signal_number, SIG_DFL);
    if (options.sigpipe_ignored) std::signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.without_console) {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
    }
    if (options.terminal_input) TERMINAL_AS_INPUT();
    if (chdir(directory.path.c_str()) != 0) _exit(127);
    if (!options.standard_output.empty()) {
        int file = open(options.standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (file < 0 || dup2(file, STDOUT_FILENO) < 0) _exit(127);
        close(file);
    }
    SET_LIMIT(RLIMIT_FSIZE, options.file_size_limit);
    SET_LIMIT(RLIMIT_AS, options.address_space_limit);
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 || setuid(UNPRIVILEGED_ID) != 0))
        _exit(127);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    SET_PROGRAM_ENVIRONMENT();
    if (TESTED_ON_WINDOWS) execv(command[0].c_str(), argv.data()); // wine is a script, which fexecve cannot run
    else fexecve(program_file, argv.data(), environ);
    _exit(127);
}

void CLOSE_END(int& descriptor) {
    close(descriptor);
    descriptor = -1;
}

// Feeds standard input and collects standard output and error until both end.
void EXCHANGE(int input, int out, int err, const std::string& feed, RUN_RESULT& result) {
    size_t fed = 0;
    if (feed.empty()) CLOSE_END(input);
    char chunk[65536];
    while (out >= 0 || err >= 0) {
        struct pollfd ends[3] = {{input, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
        if (poll(ends, 3, -1) < 0) continue;
        if (input >= 0 && ends[0].revents) {
            ssize_t n = write(input, feed.data() + fed, feed.size() - fed);
            if (n > 0) fed += size_t(n);
            if (n <= 0 || fed == feed.size()) CLOSE_END(input);
        }
        int* sources[2] = {&out, &err};
        std::string* sinks[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (*sources[i] < 0 || !ends[i + 1].revents) continue;
            ssize_t n = read(*sources[i], chunk, sizeof chunk);
            if (n > 0) sinks[i]->append(chunk, size_t(n));
            else CLOSE_END(*sources[i]);
        }
    }
    if (input >= 0) CLOSE_END(input);
}

} // namespace

bool RUNS_HERE(FOR_HOSTS hosts, const std::string& label, const char* reason) {
    bool here = hosts == FOR_HOSTS::BOTH || (hosts == FOR_HOSTS::WINDOWS) == TESTED_ON_WINDOWS;
    if (!here)
        std::printf("[ SKIPPED  ] %s: a rule of the %s host%s%s\n", label.c_str(),
                    hosts == FOR_HOSTS::POSIX ? "POSIX" : "Windows", *reason ? ": " : "", reason);
    return here;
}

std::vector<std::string> PROGRAM_COMMAND(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    if (TESTED_ON_WINDOWS) command.push_back(SQRESTORE_EMULATOR);
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

std::string PROGRAM_SHELL_COMMAND(const std::string& program) {
    if (!TESTED_ON_WINDOWS) return program;
    return "WINEPREFIX='" + std::string(SQRESTORE_WINE_PREFIX) + "' WINEDEBUG=-all LC_ALL=C.UTF-8 '" +
           SQRESTORE_EMULATOR + "' '" + program + "'";
}

void SET_PROGRAM_ENVIRONMENT() {
    if (!TESTED_ON_WINDOWS) return;
    setenv("WINEPREFIX", SQRESTORE_WINE_PREFIX, 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
}

namespace {

RUN_RESULT RUN_ONCE(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                    const RUN_OPTIONS& options) {
    int input[2], out[2], err[2];
    if (pipe(input) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("cannot make pipes");
    if (options.output_unread) CLOSE_END(out[0]);
    pid_t child = fork();
    if (child == 0) START_CHILD(directory, arguments, options, input, out, err);
    close(input[0]);
    close(out[1]);
    close(err[1]);
    std::signal(SIGPIPE, SIG_IGN);
    RUN_RESULT result;
    EXCHANGE(input[1], out[0], err[0], options.standard_input, result);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return result;
}

// Wine, on a loaded machine, now and then ends a start with status 1 before
// the program has run: nothing on either stream, no file made. Neither
// program ever ends with status 1 saying nothing where its streams are
// watched, so such a run is Wine's and is made again, twice at most; a
// program that did end so would end so each time, and the test sees it.
bool WINE_DID_NOT_START(const RUN_RESULT& result, const RUN_OPTIONS& options) {
    return TESTED_ON_WINDOWS && result.status == 1 && result.out.empty() && result.err.empty() &&
           options.standard_output.empty() && !options.without_console && !options.output_unread;
}

} // namespace

RUN_RESULT RUN_PROGRAM(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                       const RUN_OPTIONS& options) {
    RUN_RESULT result = RUN_ONCE(directory, arguments, options);
    for (int again = 0; again < 2 && WINE_DID_NOT_START(result, options); ++again)
        result = RUN_ONCE(directory, arguments, options);
    return result;
}
