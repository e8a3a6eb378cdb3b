// The host of sqextract: every call that the program makes to the operating
// system is in extract/host_files.cpp, behind these few operations, so that
// another host provides its own version of that one file. Inputs are paths or
// standard input; outputs are made in the one output directory of the run, as
// a temporary file that is kept under its name or discarded; the temporary
// file is removed when a signal ends the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
// pipe or termination signal first removes a named temporary file, then ends the
// process in its default way; a signal that the run was started with ignored
// stays ignored. A write past the file-size limit fails instead of ending the
// process.
void HOST_GUARD_SIGNALS();
void HOST_RELEASE_SIGNALS();

// The temporary file: one at a time, a new file in the output directory,
// without a name where the file system allows, so that no name of it is ever
// seen. Tests clear HOST_UNNAMED_TEMPORARIES to use the named temporary file
// that other file systems get.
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
