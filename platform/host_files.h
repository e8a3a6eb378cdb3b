// The host's file calls, one host call each: open, read and write at an
// offset, reserve room, set the length, close, and the file-size limit of the
// process. The file services (platform/dos_files.cpp, platform/file_chunks.cpp)
// reach the contents of a host file only through these, so another host gives
// this file anew, and a build that links its own version of it (the fault
// table of the tests) sees every such call and can make any of them fail.
// A call that a signal interrupts is made again; a failure gives -1 or false,
// with errno saying why.
#pragma once
#include <cstddef>
#include <cstdint>

// A host file, open.
using HOST_FILE = int;

enum HOST_ACCESS : uint8_t {
    HOST_READING, // an existing file, for reading
    HOST_WRITING, // for writing, created empty when there is none, an existing file's
                  // bytes kept; a symbolic link is not followed
};

// Opens the file of that name in the current directory, without waiting for
// the other end of a pipe. -1 when the host does not open it (errno ENOENT:
// there is no such name).
HOST_FILE HOST_OPEN(const char* name, HOST_ACCESS access);
// Up to count bytes from the offset: as many as the call gives, 0 at the end
// of the file, -1 on a failure.
int64_t HOST_READ_AT(HOST_FILE file, uint8_t* into, size_t count, uint64_t offset);
// Up to count bytes at the offset: as many as the call took, -1 on a failure.
int64_t HOST_WRITE_AT(HOST_FILE file, const uint8_t* from, size_t count, uint64_t offset);
// Reserves room on the disk for the bytes from the offset on, without
// changing the file's length.
bool HOST_RESERVE(HOST_FILE file, uint64_t offset, uint64_t length);
bool HOST_SET_LENGTH(HOST_FILE file, uint64_t length);
bool HOST_CLOSE(HOST_FILE file);
// The most bytes that a file of this process may hold: UINT64_MAX for no
// limit, 0 when the host cannot tell.
uint64_t HOST_FILE_SIZE_LIMIT();
