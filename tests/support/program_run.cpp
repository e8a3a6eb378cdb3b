// Black-box runs of the built program, with fork and exec.
#include "tests/support/program_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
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

BYTES SCRATCH_DIRECTORY::GET(const std::string& name) const {
    std::ifstream file(FULL_NAME(name), std::ios::binary);
    if (!file) throw std::runtime_error("no file " + name);
    return BYTES((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool SCRATCH_DIRECTORY::HAS(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(FULL_NAME(name)));
}

std::vector<std::string> SCRATCH_DIRECTORY::NAMES() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string READ_WHOLE(int descriptor) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    lseek(descriptor, 0, SEEK_SET);
    while ((n = read(descriptor, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
    return text;
}

int CAPTURE_FILE() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sqrestore-out-XXXXXX").string();
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) throw std::runtime_error("cannot make a capture file");
    unlink(pattern.c_str());
    return descriptor;
}

[[noreturn]] void START_CHILD(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                              const RUN_OPTIONS& options, int input, int out, int err) {
    dup2(input, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (chdir(directory.path.c_str()) != 0) _exit(127);
    if (options.file_size_limit >= 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {rlim_t(options.file_size_limit), rlim_t(options.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    std::string program = SQRESTORE_PROGRAM;
    argv.push_back(program.data());
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace

RUN_RESULT RUN_PROGRAM(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments,
                       const RUN_OPTIONS& options) {
    int out = CAPTURE_FILE(), err = CAPTURE_FILE();
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
    pid_t child = fork();
    if (child == 0) {
        close(pipe_ends[1]);
        START_CHILD(directory, arguments, options, pipe_ends[0], out, err);
    }
    close(pipe_ends[0]);
    std::signal(SIGPIPE, SIG_IGN);
    for (size_t put = 0; put < options.standard_input.size();) {
        ssize_t n = write(pipe_ends[1], options.standard_input.data() + put, options.standard_input.size() - put);
        if (n <= 0) break;
        put += size_t(n);
    }
    close(pipe_ends[1]);
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    RUN_RESULT result;
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.out = READ_WHOLE(out);
    result.err = READ_WHOLE(err);
    close(out);
    close(err);
    return result;
}
