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

#include <sqdecode.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char temporary_prefix[] = ".sqextract-";
constexpr size_t prefix_length = sizeof temporary_prefix - 1;
constexpr size_t letters = 6;

// What the signal handler removes: the named temporary files that exist, each
// by its directory and its name in a slot of its own. A handler is given no
// record of the run, so the slots are the one state of the host outside its
// callers' records, one array for the process. A slot is busy while its file
// is made, named or removed, which its thread does with the guarded signals
// waiting, so that the handler, which runs in another thread then, waits for
// it and finds the file named or gone. Once a handler has begun (`ending`), a
// thread that would make, name or remove a file waits for the end instead.
enum slot_state : int { slot_free, slot_busy, slot_named };
struct removed_by_signal {
    std::atomic<int> state;
    int directory;
    char name[prefix_length + letters + 1];
};
removed_by_signal at_signal[host_most_temporaries];
std::atomic<int> ending;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

constexpr int guarded_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];

bool failed(host_failure& failure) {
    failure.code = uint32_t(errno);
    return false;
}

int descriptor_of(intptr_t handle) { return int(handle); }

int above_standard_descriptors(int descriptor) {
    if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    close(descriptor);
    errno = saved;
    return moved;
}

void remove_temporaries_and_end(int signal_number) {
    ending.store(1);
    for (removed_by_signal& slot : at_signal) {
        int state;
        while ((state = slot.state.load()) == slot_busy) {
        }
        if (state == slot_named) unlinkat(slot.directory, slot.name, 0);
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// The guarded signals wait in this thread while it makes, names or removes a
// temporary file, so that the handler always knows whether the file exists.
struct signals_held {
    sigset_t before;
    signals_held() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal_number : guarded_signals) sigaddset(&held, signal_number);
        pthread_sigmask(SIG_BLOCK, &held, &before);
    }
    ~signals_held() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

// The temporary file's slot, busy from here until set_named: a free one
// taken when it has none. No slot is free only when more temporary files
// exist than the host's most, which no run makes.
bool hold_slot(host_temporary& temporary) {
    for (int at = 0; temporary.slot < 0 && at < int(host_most_temporaries); ++at) {
        int free = slot_free;
        if (at_signal[at].state.compare_exchange_strong(free, slot_busy)) temporary.slot = at;
    }
    if (temporary.slot < 0) {
        errno = ENFILE;
        return false;
    }
    at_signal[temporary.slot].state.store(slot_busy);
    if (!ending.load()) return true;
    at_signal[temporary.slot].state.store(slot_free);
    for (;;) pause(); // a signal is ending the run: its handler raises it again
}

// The temporary file has a name of its own, which the handler is to remove,
// or no longer has one; its slot is no longer busy.
void set_named(const host_directory& directory, host_temporary& temporary, bool named) {
    temporary.named = named;
    if (temporary.slot < 0) return;
    removed_by_signal& slot = at_signal[temporary.slot];
    if (!named) {
        slot.state.store(slot_free);
        temporary.slot = -1;
        return;
    }
    slot.directory = descriptor_of(directory.handle);
    std::memcpy(slot.name, temporary.name.c_str(), temporary.name.size() + 1);
    slot.state.store(slot_named);
}

// Six letters that differ from run to run and from file to file.
void new_temporary_name(host_temporary& temporary) {
    temporary.name_state = temporary.name_state * 6364136223846793005u + 1442695040888963407u;
    temporary.name = temporary_prefix;
    uint64_t letters_left = temporary.name_state >> 16;
    for (size_t i = 0; i < letters; ++i, letters_left /= 26) temporary.name += char('a' + letters_left % 26);
}

bool identify(int result, const struct stat& facts, host_file_id& id) {
    if (result != 0) return false;
    id = {uint64_t(facts.st_dev), uint64_t(facts.st_ino)};
    return true;
}

// Where the file system has no rename that refuses to replace: a hard link,
// which refuses as well, then the temporary name goes.
int link_in_place(int directory, const char* from, const char* name) {
    if (linkat(directory, from, directory, name, 0) != 0) return -1;
    unlinkat(directory, from, 0);
    return 0;
}

int rename_onto(int directory, const char* from, const char* name, bool replace) {
    if (replace) return renameat(directory, from, directory, name);
    int result = renameat2(directory, from, directory, name, RENAME_NOREPLACE);
    return result != 0 && (errno == EINVAL || errno == ENOSYS) ? link_in_place(directory, from, name) : result;
}

bool close_file(host_file& file) {
    int result = close(descriptor_of(file.handle));
    file.handle = -1;
    return result == 0 || failed(file.failure);
}

// An unnamed file in the directory, taken only when /proc/self/fd can give it
// a name later.
bool create_unnamed(int directory, host_temporary& temporary) {
    int descriptor = above_standard_descriptors(openat(directory, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666));
    if (descriptor < 0) return false;
    temporary.descriptor_path = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat facts;
    if (stat(temporary.descriptor_path.c_str(), &facts) != 0) {
        close(descriptor);
        return false;
    }
    temporary.file.handle = descriptor;
    temporary.unnamed = true;
    return true;
}

bool create_named(const host_directory& directory, host_temporary& temporary) {
    temporary.unnamed = false;
    host_failure& failure = temporary.file.failure;
    if (!hold_slot(temporary)) return failed(failure);
    for (int attempt = 0; attempt < 100; ++attempt) {
        new_temporary_name(temporary);
        int descriptor = openat(descriptor_of(directory.handle), temporary.name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor < 0 && errno == EEXIST) continue;
        temporary.file.handle = above_standard_descriptors(descriptor);
        if (temporary.file.handle >= 0) {
            set_named(directory, temporary, true);
            return true;
        }
        int saved = errno;
        if (descriptor >= 0) unlinkat(descriptor_of(directory.handle), temporary.name.c_str(), 0);
        set_named(directory, temporary, false);
        errno = saved;
        return failed(failure);
    }
    set_named(directory, temporary, false);
    return failed(failure);
}

// An unnamed file that is to replace a name gets a temporary name first, so
// that a rename can replace the name at once.
bool name_unnamed(const host_directory& directory, host_temporary& temporary) {
    if (!hold_slot(temporary)) return failed(temporary.file.failure);
    for (int attempt = 0; attempt < 100; ++attempt) {
        new_temporary_name(temporary);
        if (linkat(AT_FDCWD, temporary.descriptor_path.c_str(), descriptor_of(directory.handle),
                   temporary.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            set_named(directory, temporary, true);
            return true;
        }
        if (errno != EEXIST) break;
    }
    set_named(directory, temporary, false);
    return failed(temporary.file.failure);
}

host_entry_kind entry_kind(int folder, const struct dirent* found) {
    unsigned char type = found->d_type;
    if (type == DT_UNKNOWN) {
        struct stat facts;
        if (fstatat(folder, found->d_name, &facts, AT_SYMLINK_NOFOLLOW) != 0) return host_entry_kind::other;
        type = S_ISDIR(facts.st_mode) ? DT_DIR : S_ISREG(facts.st_mode) ? DT_REG : S_ISLNK(facts.st_mode) ? DT_LNK : 0;
    }
    if (type == DT_DIR) return host_entry_kind::folder;
    if (type == DT_REG) return host_entry_kind::file;
    return type == DT_LNK ? host_entry_kind::link : host_entry_kind::other;
}

} // namespace

host_arguments host_read_arguments(int argc, char** argv) { return {{}, {argv + 1, argv + argc}}; }

std::string host_joined_path(const std::string& directory, const std::string& name) {
    return directory + (!directory.empty() && directory.back() == '/' ? "" : "/") + name;
}

int host_name_rules() { return SQ_NAMES_POSIX; }

namespace {

// strerror_r as the C library gives it: the GNU one gives the text, the
// POSIX one puts it into the buffer.
[[maybe_unused]] const char* error_text(const char* text, const char*) { return text; }
[[maybe_unused]] const char* error_text(int result, const char* buffer) {
    return result == 0 ? buffer : "Unknown error";
}

} // namespace

// strerror_r, not strerror, whose text may be shared between threads.
std::string host_problem(host_failure failure) {
    char buffer[256];
    return error_text(strerror_r(int(failure.code), buffer, sizeof buffer), buffer);
}

unsigned host_processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1;
}

host_file host_standard_input() { return host_file{STDIN_FILENO, {}}; }

host_file host_standard_output() { return host_file{STDOUT_FILENO, {}}; }

host_file host_standard_error() { return host_file{STDERR_FILENO, {}}; }

bool host_open_input(const std::string& path, host_file& input) {
    if (path == "-") {
        input.handle = STDIN_FILENO;
        return true;
    }
    input.handle = above_standard_descriptors(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    return input.handle >= 0 || failed(input.failure);
}

long host_read(host_file& input, uint8_t* into, size_t room) {
    ssize_t n;
    while ((n = read(descriptor_of(input.handle), into, room)) < 0 && errno == EINTR) {
    }
    if (n < 0) failed(input.failure);
    return long(n);
}

bool host_write_text(host_file& output, const std::string& text) {
    return host_write(output, text.data(), text.size()) == text.size();
}

host_input_kind host_kind_of(host_file& input, uint64_t& size) {
    struct stat facts;
    if (fstat(descriptor_of(input.handle), &facts) != 0) return host_input_kind::stream;
    size = uint64_t(facts.st_size);
    if (S_ISDIR(facts.st_mode)) return host_input_kind::directory;
    return S_ISREG(facts.st_mode) ? host_input_kind::file : host_input_kind::stream;
}

bool host_is_terminal(const host_file& file) { return isatty(descriptor_of(file.handle)) == 1; }

long host_read_at(host_file& input, uint64_t offset, uint8_t* into, size_t room) {
    ssize_t n;
    while ((n = pread(descriptor_of(input.handle), into, room, off_t(offset))) < 0 && errno == EINTR) {
    }
    if (n < 0) failed(input.failure);
    return long(n);
}

// Without a name where the file system allows; else a name of its own,
// removed at once.
bool host_create_spool(host_file& spool) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    int descriptor = open(path.c_str(), O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        std::string pattern = host_joined_path(path, ".sqextract-XXXXXX");
        descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor >= 0) unlink(pattern.c_str());
    }
    spool.handle = above_standard_descriptors(descriptor);
    return spool.handle >= 0 || failed(spool.failure);
}

void host_close_input(host_file& input) {
    if (input.handle > STDERR_FILENO) close(descriptor_of(input.handle));
    input.handle = -1;
}

size_t host_write(host_file& output, const void* bytes, size_t count) {
    const char* from = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < count) {
        ssize_t n = write(descriptor_of(output.handle), from + written, count - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed(output.failure);
            break;
        }
        written += size_t(n);
    }
    return written;
}

bool host_identify_input(const std::string& path, host_file_id& id) {
    struct stat facts;
    return identify(path == "-" ? fstat(STDIN_FILENO, &facts) : stat(path.c_str(), &facts), facts, id);
}

bool host_identify_link(const std::string& path, host_file_id& id) {
    struct stat facts;
    return path != "-" && identify(lstat(path.c_str(), &facts), facts, id);
}

bool host_identify_file(const host_file& file, host_file_id& id) {
    struct stat facts;
    return identify(fstat(descriptor_of(file.handle), &facts), facts, id);
}

bool host_list_folder(const std::string& path, std::vector<host_entry>& entries, host_failure& failure) {
    DIR* folder = opendir(path.c_str());
    if (!folder) return failed(failure);
    errno = 0;
    while (const struct dirent* found = readdir(folder)) {
        std::string name = found->d_name;
        if (name != "." && name != "..") entries.push_back({name, entry_kind(dirfd(folder), found)});
    }
    bool listed = errno == 0 || failed(failure);
    closedir(folder);
    return listed;
}

bool host_open_directory(const std::string& path, host_directory& directory) {
    directory.path = path;
    directory.handle = above_standard_descriptors(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory.handle >= 0 || failed(directory.failure);
}

void host_close_directory(host_directory& directory) {
    if (directory.handle >= 0) close(descriptor_of(directory.handle));
    directory.handle = -1;
}

bool host_make_directories(const std::string& path, host_failure& failure) {
    for (size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return failed(failure);
        if (end == std::string::npos) return true;
    }
}

bool host_open_folder(const host_directory& parent, const std::string& name, host_directory& folder) {
    int in = descriptor_of(parent.handle);
    folder.path = host_joined_path(parent.path, name);
    if (mkdirat(in, name.c_str(), 0777) != 0 && errno != EEXIST) return failed(folder.failure);
    int descriptor = openat(in, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    folder.handle = above_standard_descriptors(descriptor);
    return folder.handle >= 0 || failed(folder.failure);
}

bool host_name_taken(const host_directory& directory, const std::string& name) {
    struct stat facts;
    return fstatat(descriptor_of(directory.handle), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
}

bool host_identify_name(const host_directory& directory, const std::string& name, host_file_id& id) {
    struct stat facts;
    return identify(fstatat(descriptor_of(directory.handle), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW), facts, id);
}

struct host_signal_guard::saved_actions {
    struct sigaction guarded[guarded_count];
    struct sigaction file_size;
};

host_signal_guard::host_signal_guard() : saved(std::make_unique<saved_actions>()) {
    struct sigaction guard = {}, ignore = {};
    guard.sa_handler = remove_temporaries_and_end;
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < guarded_count; ++i) {
        sigaction(guarded_signals[i], nullptr, &saved->guarded[i]);
        if (saved->guarded[i].sa_handler != SIG_IGN) sigaction(guarded_signals[i], &guard, nullptr);
    }
    sigaction(SIGXFSZ, &ignore, &saved->file_size);
}

host_signal_guard::~host_signal_guard() {
    for (int i = 0; i < guarded_count; ++i) sigaction(guarded_signals[i], &saved->guarded[i], nullptr);
    sigaction(SIGXFSZ, &saved->file_size, nullptr);
}

// The letters differ between the records of one process too.
host_temporary::host_temporary()
    : name_state(uint64_t(getpid()) << 32 ^ uint64_t(time(nullptr)) ^
                 uint64_t(reinterpret_cast<uintptr_t>(this)) * 0x9E3779B97F4A7C15u) {}

bool host_create_temporary(const host_directory& directory, host_temporary& temporary, bool unnamed) {
    signals_held held;
    return (unnamed && create_unnamed(descriptor_of(directory.handle), temporary)) ||
           create_named(directory, temporary);
}

bool host_date_temporary(host_temporary& temporary, const host_date& date) {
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
    host_failure& failure = temporary.file.failure;
    if (when == time_t(-1)) return failed(failure);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    return futimens(descriptor_of(temporary.file.handle), times) == 0 || failed(failure);
}

// A named temporary file is closed before it is renamed, so that a write
// that fails only at the close keeps it from its name; an unnamed one is
// closed once it has its name, which it loses again when the close fails.
host_kept host_keep_temporary(const host_directory& directory, host_temporary& temporary, const std::string& name,
                              bool replace) {
    signals_held held;
    int in = descriptor_of(directory.handle);
    host_file& file = temporary.file;
    bool unnamed = temporary.unnamed;
    if (!unnamed && !close_file(file)) return host_kept::not_written;
    if (unnamed && replace && !name_unnamed(directory, temporary)) return host_kept::failed;
    const bool renamed = !unnamed || replace;
    if (renamed) hold_slot(temporary);
    int result = renamed ? rename_onto(in, temporary.name.c_str(), name.c_str(), replace)
                         : linkat(AT_FDCWD, temporary.descriptor_path.c_str(), in, name.c_str(), AT_SYMLINK_FOLLOW);
    if (result != 0) {
        failed(file.failure);
        if (renamed) set_named(directory, temporary, true);
        return file.failure.code == EEXIST ? host_kept::name_taken : host_kept::failed;
    }
    set_named(directory, temporary, false);
    if (unnamed && !close_file(file)) {
        unlinkat(in, name.c_str(), 0);
        return host_kept::not_written;
    }
    return host_kept::kept;
}

void host_discard_temporary(const host_directory& directory, host_temporary& temporary) {
    if (temporary.file.handle >= 0) close(descriptor_of(temporary.file.handle));
    temporary.file.handle = -1;
    if (!temporary.named) return;
    signals_held held;
    hold_slot(temporary);
    unlinkat(descriptor_of(directory.handle), temporary.name.c_str(), 0);
    set_named(directory, temporary, false);
}
