// The host of sqextract over POSIX. The output directory is held open, and
// every name in it is reached through that descriptor, never through a link.
// The temporary file has no name where the file system allows (O_TMPFILE),
// so nothing of it can be left behind, even when the process is killed; it
// gets its name by a hard link, which refuses a name that exists. Elsewhere
// it is a new file of a name of its own (O_EXCL, O_NOFOLLOW), removed when a
// signal ends the run, and renamed onto its name (RENAME_NOREPLACE, or a hard
// link where the file system has no such rename). Descriptors of files stay
// above the standard ones, so that a run started without standard output or
// error never writes its messages into a file.
#include "extract/host_files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const HOST_HANDLE HOST_STANDARD_OUTPUT{STDOUT_FILENO};
const HOST_HANDLE HOST_STANDARD_ERROR{STDERR_FILENO};
bool HOST_UNNAMED_TEMPORARIES = true;

namespace {

int LAST_ERROR = 0;
int DIRECTORY = -1;

// Read by the signal handler: the temporary file's name in DIRECTORY, and
// whether it exists.
constexpr char TEMPORARY_PREFIX[] = ".sqextract-";
constexpr size_t PREFIX_LENGTH = sizeof TEMPORARY_PREFIX - 1;
constexpr size_t LETTERS = 6;
char TEMPORARY_NAME[PREFIX_LENGTH + LETTERS + 1];
volatile sig_atomic_t TEMPORARY_EXISTS = 0;
// The temporary file has no name (O_TMPFILE); it is reached through this path.
bool UNNAMED = false;
char DESCRIPTOR_PATH[32];

constexpr int GUARDED_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
constexpr int GUARDED_COUNT = sizeof GUARDED_SIGNALS / sizeof GUARDED_SIGNALS[0];
struct sigaction SAVED_ACTIONS[GUARDED_COUNT];
struct sigaction SAVED_FILE_SIZE_ACTION;
bool GUARDED = false;

bool FAILED() {
    LAST_ERROR = errno;
    return false;
}

int ABOVE_STANDARD_DESCRIPTORS(int descriptor) {
    if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    close(descriptor);
    errno = saved;
    return moved;
}

void REMOVE_TEMPORARY_AND_END(int signal_number) {
    if (TEMPORARY_EXISTS) unlinkat(DIRECTORY, TEMPORARY_NAME, 0);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// The guarded signals wait while the temporary file is made or named, so that
// the handler always knows whether it exists.
struct SIGNALS_HELD {
    sigset_t before;
    SIGNALS_HELD() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal_number : GUARDED_SIGNALS) sigaddset(&held, signal_number);
        sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SIGNALS_HELD() { sigprocmask(SIG_SETMASK, &before, nullptr); }
};

// Six letters that differ from run to run and from file to file.
void NEW_TEMPORARY_NAME() {
    static uint64_t state = uint64_t(getpid()) << 32 ^ uint64_t(time(nullptr));
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::memcpy(TEMPORARY_NAME, TEMPORARY_PREFIX, PREFIX_LENGTH);
    uint64_t letters = state >> 16;
    for (size_t i = 0; i < LETTERS; ++i, letters /= 26) TEMPORARY_NAME[PREFIX_LENGTH + i] = char('a' + letters % 26);
    TEMPORARY_NAME[PREFIX_LENGTH + LETTERS] = 0;
}

bool IDENTIFY(int result, const struct stat& facts, HOST_FILE_ID& id) {
    if (result != 0) return FAILED();
    id = {uint64_t(facts.st_dev), uint64_t(facts.st_ino)};
    return true;
}

// Where the file system has no rename that refuses to replace: a hard link,
// which refuses as well, then the temporary name goes.
int LINK_IN_PLACE(const char* name) {
    if (linkat(DIRECTORY, TEMPORARY_NAME, DIRECTORY, name, 0) != 0) return -1;
    unlinkat(DIRECTORY, TEMPORARY_NAME, 0);
    return 0;
}

int RENAME_ONTO(const char* name, bool replace) {
    if (replace) return renameat(DIRECTORY, TEMPORARY_NAME, DIRECTORY, name);
    int result = renameat2(DIRECTORY, TEMPORARY_NAME, DIRECTORY, name, RENAME_NOREPLACE);
    return result != 0 && (errno == EINVAL || errno == ENOSYS) ? LINK_IN_PLACE(name) : result;
}

bool CLOSE(HOST_HANDLE& file) {
    int result = close(int(file.handle));
    file.handle = -1;
    return result == 0 || FAILED();
}

// An unnamed file in the directory, taken only when /proc/self/fd can give it
// a name later.
bool CREATE_UNNAMED(HOST_HANDLE& file) {
    int descriptor = ABOVE_STANDARD_DESCRIPTORS(openat(DIRECTORY, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
    if (descriptor < 0) return false;
    std::snprintf(DESCRIPTOR_PATH, sizeof DESCRIPTOR_PATH, "/proc/self/fd/%d", descriptor);
    struct stat facts;
    if (stat(DESCRIPTOR_PATH, &facts) != 0) {
        close(descriptor);
        return false;
    }
    file.handle = descriptor;
    UNNAMED = true;
    return true;
}

bool CREATE_NAMED(HOST_HANDLE& file) {
    UNNAMED = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        NEW_TEMPORARY_NAME();
        int descriptor = openat(DIRECTORY, TEMPORARY_NAME,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        file.handle = ABOVE_STANDARD_DESCRIPTORS(descriptor);
        if (file.handle >= 0) {
            TEMPORARY_EXISTS = 1;
            return true;
        }
        int saved = errno;
        if (descriptor >= 0) unlinkat(DIRECTORY, TEMPORARY_NAME, 0);
        errno = saved;
        return FAILED();
    }
    return FAILED();
}

// An unnamed file that is to replace a name gets a temporary name first, so
// that a rename can replace the name at once.
bool NAME_UNNAMED() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        NEW_TEMPORARY_NAME();
        if (linkat(AT_FDCWD, DESCRIPTOR_PATH, DIRECTORY, TEMPORARY_NAME, AT_SYMLINK_FOLLOW) == 0) {
            TEMPORARY_EXISTS = 1;
            return true;
        }
        if (errno != EEXIST) return FAILED();
    }
    return FAILED();
}

} // namespace

std::string HOST_PROBLEM() { return std::strerror(LAST_ERROR); }

bool HOST_OPEN_INPUT(const std::string& path, HOST_HANDLE& input) {
    if (path == "-") {
        input.handle = STDIN_FILENO;
        return true;
    }
    input.handle = ABOVE_STANDARD_DESCRIPTORS(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    return input.handle >= 0 || FAILED();
}

long HOST_READ(HOST_HANDLE& input, uint8_t* into, size_t room) {
    ssize_t n;
    while ((n = read(int(input.handle), into, room)) < 0 && errno == EINTR) {
    }
    if (n < 0) FAILED();
    return long(n);
}

void HOST_CLOSE_INPUT(HOST_HANDLE& input) {
    if (input.handle > STDERR_FILENO) close(int(input.handle));
    input.handle = -1;
}

size_t HOST_WRITE(const HOST_HANDLE& output, const void* bytes, size_t count) {
    const char* from = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < count) {
        ssize_t n = write(int(output.handle), from + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FAILED();
            break;
        }
        written += size_t(n);
    }
    return written;
}

bool HOST_IDENTIFY_INPUT(const std::string& path, HOST_FILE_ID& id) {
    struct stat facts;
    return IDENTIFY(path == "-" ? fstat(STDIN_FILENO, &facts) : stat(path.c_str(), &facts), facts, id);
}

bool HOST_OPEN_DIRECTORY(const std::string& path) {
    DIRECTORY = ABOVE_STANDARD_DESCRIPTORS(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return DIRECTORY >= 0 || FAILED();
}

void HOST_CLOSE_DIRECTORY() {
    if (DIRECTORY >= 0) close(DIRECTORY);
    DIRECTORY = -1;
}

bool HOST_NAME_TAKEN(const std::string& name) {
    struct stat facts;
    return fstatat(DIRECTORY, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
}

bool HOST_IDENTIFY_NAME(const std::string& name, HOST_FILE_ID& id) {
    struct stat facts;
    return IDENTIFY(fstatat(DIRECTORY, name.c_str(), &facts, AT_SYMLINK_NOFOLLOW), facts, id);
}

void HOST_GUARD_SIGNALS() {
    struct sigaction guard = {}, ignore = {};
    guard.sa_handler = REMOVE_TEMPORARY_AND_END;
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < GUARDED_COUNT; ++i) {
        sigaction(GUARDED_SIGNALS[i], nullptr, &SAVED_ACTIONS[i]);
        if (SAVED_ACTIONS[i].sa_handler != SIG_IGN) sigaction(GUARDED_SIGNALS[i], &guard, nullptr);
    }
    sigaction(SIGXFSZ, &ignore, &SAVED_FILE_SIZE_ACTION);
    GUARDED = true;
}

void HOST_RELEASE_SIGNALS() {
    if (!GUARDED) return;
    for (int i = 0; i < GUARDED_COUNT; ++i) sigaction(GUARDED_SIGNALS[i], &SAVED_ACTIONS[i], nullptr);
    sigaction(SIGXFSZ, &SAVED_FILE_SIZE_ACTION, nullptr);
    GUARDED = false;
}

bool HOST_CREATE_TEMPORARY(HOST_HANDLE& file) {
    SIGNALS_HELD held;
    return (HOST_UNNAMED_TEMPORARIES && CREATE_UNNAMED(file)) || CREATE_NAMED(file);
}

bool HOST_DATE_TEMPORARY(const HOST_HANDLE& file, const HOST_DATE& date) {
    struct tm local = {};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    local.tm_isdst = -1;
    errno = EINVAL;
    time_t when = mktime(&local);
    if (when == time_t(-1)) return FAILED();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    return futimens(int(file.handle), times) == 0 || FAILED();
}

// A named temporary file is closed before it is renamed, so that a write
// that fails only at the close keeps it from its name; an unnamed one is
// closed once it has its name, which it loses again when the close fails.
HOST_KEPT HOST_KEEP_TEMPORARY(HOST_HANDLE& file, const std::string& name, bool replace) {
    SIGNALS_HELD held;
    if (!UNNAMED && !CLOSE(file)) return HOST_KEPT::NOT_WRITTEN;
    if (UNNAMED && replace && !NAME_UNNAMED()) return HOST_KEPT::FAILED;
    int result = UNNAMED && !replace ? linkat(AT_FDCWD, DESCRIPTOR_PATH, DIRECTORY, name.c_str(), AT_SYMLINK_FOLLOW)
                                     : RENAME_ONTO(name.c_str(), replace);
    if (result != 0) {
        FAILED();
        return LAST_ERROR == EEXIST ? HOST_KEPT::NAME_TAKEN : HOST_KEPT::FAILED;
    }
    TEMPORARY_EXISTS = 0;
    if (UNNAMED && !CLOSE(file)) {
        unlinkat(DIRECTORY, name.c_str(), 0);
        return HOST_KEPT::NOT_WRITTEN;
    }
    return HOST_KEPT::KEPT;
}

void HOST_DISCARD_TEMPORARY(HOST_HANDLE& file) {
    if (file.handle >= 0) close(int(file.handle));
    file.handle = -1;
    if (!TEMPORARY_EXISTS) return;
    SIGNALS_HELD held;
    unlinkat(DIRECTORY, TEMPORARY_NAME, 0);
    TEMPORARY_EXISTS = 0;
}
