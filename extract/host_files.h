// The host of sqextract: every call that the program makes to the operating
// system is in one file behind these few operations, and each host gives
// that file anew (extract/posix/host_files.cpp,
// extract/windows/host_files.cpp). Inputs are paths or standard input;
// outputs are made in the one output directory of the run, as a temporary
// file that is kept under its name or discarded; the temporary file is
// removed when a signal (a console's control event) ends the run. Paths and
// names are text of the program: the bytes of the command line on POSIX,
// UTF-8 on Windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The arguments after the program's name, from those that main is given:
// as they are on POSIX; on Windows read anew from the command line in wide
// characters, as UTF-8, and an argument with a wildcard (* or ?) replaced
// by the names that it matches, as Windows programs expand them.
struct HOST_ARGUMENTS {
    int count;
    const char* const* values;
};
HOST_ARGUMENTS HOST_READ_ARGUMENTS(int argc, char** argv);

// The host's paths and names. A character that separates the parts of a
// path: "/" on POSIX; "/", "\" and the ":" of a drive on Windows.
bool HOST_PATH_SEPARATOR(char c);
// The path of a name in a directory, as messages show it.
std::string HOST_JOINED_PATH(const std::string& directory, const std::string& name);
// A byte of a stored name that a file name of the host may hold: every byte
// on POSIX; on Windows none of < > " | ? *. (No safe name holds a separator
// or a control byte.)
bool HOST_NAME_MAY_HOLD(uint8_t byte);
// A name that the host takes for a device instead of a file: none on POSIX;
// on Windows CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9, in any case,
// with or without an extension.
bool HOST_RESERVED_NAME(std::string_view name);

// What the host said about its last failure, as a user reads it.
std::string HOST_PROBLEM();

// A file of the host that is open: an input, the temporary file, or a
// standard stream.
struct HOST_HANDLE {
    intptr_t handle = -1;
};
extern const HOST_HANDLE HOST_STANDARD_OUTPUT;
extern const HOST_HANDLE HOST_STANDARD_ERROR;

// Opens a path for reading; "-" is standard input.
bool HOST_OPEN_INPUT(const std::string& path, HOST_HANDLE& input);
// Reads at most `room` bytes: the number read, 0 at the end of the input, -1
// on a failure.
long HOST_READ(HOST_HANDLE& input, uint8_t* into, size_t room);
void HOST_CLOSE_INPUT(HOST_HANDLE& input);
// Writes the `count` bytes, however many calls that takes: gives how many
// were written, all of them unless a failure stopped the writing.
size_t HOST_WRITE(const HOST_HANDLE& output, const void* bytes, size_t count);
// Writes text of the program (messages, the table of -l, the help): as
// HOST_WRITE, except that a console of Windows is given it as characters,
// so that the names in it show as they are.
void HOST_WRITE_TEXT(const HOST_HANDLE& output, const std::string& text);

// Which file a path names (for "-", standard input), following links.
struct HOST_FILE_ID {
    uint64_t device = 0, number = 0;
    bool operator==(const HOST_FILE_ID&) const = default;
};
bool HOST_IDENTIFY_INPUT(const std::string& path, HOST_FILE_ID& id);

// The output directory of the run: it must exist. Names below are names in
// it, without a "/"; a symbolic link of such a name is never followed.
bool HOST_OPEN_DIRECTORY(const std::string& path);
void HOST_CLOSE_DIRECTORY();
// Anything of that name: a file, a directory, a link, even a broken one.
bool HOST_NAME_TAKEN(const std::string& name);
// The file of that name itself, when it is one.
bool HOST_IDENTIFY_NAME(const std::string& name, HOST_FILE_ID& id);

// From here until HOST_RELEASE_SIGNALS, a hang-up, interrupt, quit, broken
// pipe or termination signal (on Windows: a console's Ctrl-C, Ctrl-Break or
// close) first removes a named temporary file, then ends the process in its
// default way; a signal that the run was started with ignored stays ignored.
// A write past the file-size limit fails instead of ending the process.
void HOST_GUARD_SIGNALS();
void HOST_RELEASE_SIGNALS();

// The temporary file: one at a time, a new file in the output directory,
// without a name where the file system allows, so that no name of it is ever
// seen. Tests clear HOST_UNNAMED_TEMPORARIES to use the named temporary file
// that other file systems get. (Windows has named ones only, each marked for
// removal by the system until it is kept.)
extern bool HOST_UNNAMED_TEMPORARIES;
bool HOST_CREATE_TEMPORARY(HOST_HANDLE& file);
// The local date and time that the temporary file is to be dated with.
struct HOST_DATE {
    int year, month, day, hour, minute, second;
};
bool HOST_DATE_TEMPORARY(const HOST_HANDLE& file, const HOST_DATE& date);
enum class HOST_KEPT { KEPT, NAME_TAKEN, NOT_WRITTEN, FAILED };
// Closes the temporary file and gives it its name; replaces a file of that
// name only when `replace`, and never a directory. NOT_WRITTEN: the close
// failed, so not every byte may have reached the disk.
HOST_KEPT HOST_KEEP_TEMPORARY(HOST_HANDLE& file, const std::string& name, bool replace);
// Closes the temporary file if it is still open and removes it.
void HOST_DISCARD_TEMPORARY(HOST_HANDLE& file);
