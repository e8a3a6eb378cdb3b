// The host of sqextract: every call that the program makes to the operating
// system is in one file behind these few operations, and each host gives
// that file anew (extract/posix/host_files.cpp,
// extract/windows/host_files.cpp). Inputs are paths or standard input, read
// from their start or, for a file of the file system, at any place; a
// stream may be held in a temporary file of the system's. Outputs are made
// in the output directory of the run and folders under it, as a temporary
// file that is kept under its name or discarded; the temporary file is
// removed when a signal (a console's control event) ends the run. Paths and
// names are text of the program: the bytes of the command line on POSIX,
// UTF-8 on Windows. Every record here is its caller's; an operation that
// fails says so in its result and keeps the system's reason in the record.
// Several threads may use the host at once, each with records of its own; an
// input may be read at places by several, each through a copy of its record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The arguments after the program's name, from those that main is given:
// as they are on POSIX; on Windows read anew from the command line in wide
// characters, as UTF-8, and an argument with a wildcard (* or ?) replaced
// by the names that it matches, as Windows programs expand them.
struct host_arguments {
    std::vector<std::string> texts; // where the values live, when the host made them anew
    std::vector<const char*> values;
};
host_arguments host_read_arguments(int argc, char** argv);

// The path of a name in a directory, as messages show it.
std::string host_joined_path(const std::string& directory, const std::string& name);
// The rules of the host's file names for safe names: SQ_NAMES_POSIX, or
// SQ_NAMES_WINDOWS (libsqdecode's sq_safe_name).
int host_name_rules();

// The processors that the process may run on (its affinity), at least 1.
unsigned host_processors();

// A failure of the host, as the system numbers it, and what it means as a
// user reads it ("No such file or directory").
struct host_failure {
    uint32_t code = 0;
};
std::string host_problem(host_failure failure);

// A file of the host that is open: an input, the temporary file, or a
// standard stream; and the failure of its last operation that failed.
struct host_file {
    intptr_t handle = -1;
    host_failure failure;
    bool directory = false; // an input that is a directory, which Windows opens but whose reads fail
};
host_file host_standard_input();
host_file host_standard_output();
host_file host_standard_error();

// Opens a path for reading; "-" is standard input.
bool host_open_input(const std::string& path, host_file& input);
// Reads at most `room` bytes: the number read, 0 at the end of the input, -1
// on a failure.
long host_read(host_file& input, uint8_t* into, size_t room);
void host_close_input(host_file& input);
// Writes the `count` bytes, however many calls that takes: gives how many
// were written, all of them unless a failure stopped the writing.
size_t host_write(host_file& output, const void* bytes, size_t count);
// Writes text of the program (messages, the table of -l, the help): as
// host_write, except that a console of Windows is given it as characters,
// so that the names in it show as they are. False when not all of it went.
bool host_write_text(host_file& output, const std::string& text);

// What an open input is: a file of the file system, whose size is known and
// whose bytes can be read at any place; a directory; or a stream (a pipe, a
// terminal, a device), read once from its start to its end.
enum class host_input_kind { file, directory, stream };
host_input_kind host_kind_of(host_file& input, uint64_t& size);
// Whether the file is a terminal (a console of Windows).
bool host_is_terminal(const host_file& file);
// Reads at most `room` bytes from the place `offset` of a file: as host_read.
long host_read_at(host_file& input, uint64_t offset, uint8_t* into, size_t room);
// A new file of the system's temporary folder (TMPDIR on POSIX), read and
// written, that nothing else can open and that goes when it is closed
// (host_close_input): where an input read once is held to be read at any
// place.
bool host_create_spool(host_file& spool);

// Which file a path names (for "-", standard input), following links.
struct host_file_id {
    uint64_t device = 0, number = 0;
    bool operator==(const host_file_id&) const = default;
};
bool host_identify_input(const std::string& path, host_file_id& id);
// The same without following a link: the link itself.
bool host_identify_link(const std::string& path, host_file_id& id);
// Which file an open file is.
bool host_identify_file(const host_file& file, host_file_id& id);

// The entries of a folder, to be walked: "." and ".." left out, in no order.
enum class host_entry_kind { file, folder, link, other };
struct host_entry {
    std::string name;
    host_entry_kind kind;
};
bool host_list_folder(const std::string& path, std::vector<host_entry>& entries, host_failure& failure);

// The output directory of the run, held open while the run writes into it:
// it must exist. Names below are names in it, without a "/"; a symbolic link
// of such a name is never followed.
struct host_directory {
    intptr_t handle = -1;
    std::string path;
    host_failure failure;
};
bool host_open_directory(const std::string& path, host_directory& directory);
void host_close_directory(host_directory& directory);
// Makes the directory of the path and its parents where they are missing.
bool host_make_directories(const std::string& path, host_failure& failure);
// Opens the folder `name` of an open directory as a directory of its own,
// making it first when it is missing; a link of that name is not followed,
// so no folder of the run leads outside the output directory.
bool host_open_folder(const host_directory& parent, const std::string& name, host_directory& folder);
// Anything of that name: a file, a directory, a link, even a broken one.
bool host_name_taken(const host_directory& directory, const std::string& name);
// The file of that name itself, when it is one.
bool host_identify_name(const host_directory& directory, const std::string& name, host_file_id& id);

// While the guard lives, a hang-up, interrupt, quit, broken pipe or
// termination signal (on Windows: a console's Ctrl-C, Ctrl-Break or close)
// first removes every named temporary file that exists, in whatever thread
// it is being made or kept, then ends the process in its default way; a
// signal that the run was started with ignored stays ignored. A write past
// the file-size limit fails instead of ending the process. One guard at a
// time: the signals' actions are the process's.
class host_signal_guard {
public:
    host_signal_guard();
    ~host_signal_guard();
    host_signal_guard(const host_signal_guard&) = delete;
    host_signal_guard& operator=(const host_signal_guard&) = delete;

private:
    struct saved_actions;
    std::unique_ptr<saved_actions> saved;
};

// The temporary file: one at a time for each record, a new file in the
// output directory, without a name where the file system allows (and
// `unnamed` allows it), so that no name of it is ever seen. Windows makes
// named ones only, each marked for removal by the system until it is kept.
// A record is made once and used for one file after another, whose
// temporary names differ, also from those of the process's other records;
// the file may pass to another record, a copy, once the first is made to
// hold none (its handle -1, neither unnamed nor named). At most
// host_most_temporaries files exist at once.
constexpr size_t host_most_temporaries = 256;
struct host_temporary {
    host_file file;
    std::string name;            // its name of its own, when it has one
    bool unnamed = false;        // POSIX: made without a name (O_TMPFILE), reached through descriptor_path
    bool named = false;          // POSIX: it has the name, which goes unless the file is kept
    std::string descriptor_path;
    uint64_t name_state;         // the letters of the next name
    int slot = -1;               // POSIX: where the signal handler finds the name
    host_temporary();
};
bool host_create_temporary(const host_directory& directory, host_temporary& temporary, bool unnamed);
// The local date and time that the temporary file is to be dated with.
struct host_date {
    int year, month, day, hour, minute, second;
};
bool host_date_temporary(host_temporary& temporary, const host_date& date);
enum class host_kept { kept, name_taken, not_written, failed };
// Closes the temporary file and gives it its name; replaces a file of that
// name only when `replace`, and never a directory. not_written: the close
// failed, so not every byte may have reached the disk.
host_kept host_keep_temporary(const host_directory& directory, host_temporary& temporary, const std::string& name,
                              bool replace);
// Closes the temporary file if it is still open and removes it.
void host_discard_temporary(const host_directory& directory, host_temporary& temporary);
