// Disk files over POSIX. A control block names a file of the current directory:
// the host name is the base name, or base "." extension when the extension is
// not empty, letters in the case given. Opening for reading takes the exact name
// first and then the one file of the directory that matches ignoring letter
// case; creating takes the name exactly and does not follow a symbolic link,
// so no output reaches a file outside the current directory. Records move at
// random_record * record_size through the file's chunk (platform/file_chunks.h).
// Files are opened, sized and closed through the host's file calls
// (platform/host_files.h); names and the directory are looked up here.
#include "platform/dos_files.h"

#include "platform/file_chunks.h"
#include "platform/host_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int HOST_NAME_CAPACITY = 13; // 8 characters, ".", 3 characters, 0
using HOST_NAME = char[HOST_NAME_CAPACITY];

uint8_t* TRANSFER_AREA = nullptr;

int FIELD_LENGTH(const char* field, int width) {
    while (width > 0 && field[width - 1] == ' ') --width;
    return width;
}

// False when the control block cannot name one file of the current directory:
// a drive letter, or a "/" or a 0 inside the name.
bool FORM_HOST_NAME(const DOS_FCB& fcb, HOST_NAME& host) {
    if (fcb.drive != 0) return false;
    int base = FIELD_LENGTH(fcb.name, 8);
    int extension = FIELD_LENGTH(fcb.extension, 3);
    if (base == 0) return false;
    int length = 0;
    for (int i = 0; i < base; ++i) host[length++] = fcb.name[i];
    if (extension > 0) {
        host[length++] = '.';
        for (int i = 0; i < extension; ++i) host[length++] = fcb.extension[i];
    }
    host[length] = 0;
    for (int i = 0; i < length; ++i)
        if (host[i] == '/' || host[i] == 0) return false;
    return true;
}

char LOWER(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool EQUAL_IGNORING_CASE(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (LOWER(*a) != LOWER(*b)) return false;
    return *a == *b;
}

// One directory entry as the kernel's getdents64 lays it out.
struct DIRECTORY_ENTRY {
    uint64_t inode;
    int64_t next_offset;
    uint16_t record_length;
    uint8_t type;
    char name[1];
};

// Finds the one name of the current directory that equals `wanted` ignoring
// letter case; false when there is none or more than one. The directory is read
// with getdents64 into a buffer on the stack, so nothing is allocated.
bool FIND_IGNORING_CASE(const char* wanted, HOST_NAME& found) {
    int directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return false;
    alignas(8) char entries[4096];
    int matches = 0;
    long count;
    while ((count = syscall(SYS_getdents64, directory, entries, sizeof entries)) > 0) {
        for (long at = 0; at < count;) {
            auto* entry = reinterpret_cast<DIRECTORY_ENTRY*>(entries + at);
            if (std::strlen(entry->name) < sizeof found && EQUAL_IGNORING_CASE(entry->name, wanted)) {
                std::strcpy(found, entry->name);
                ++matches;
            }
            at += entry->record_length;
        }
    }
    close(directory);
    return matches == 1;
}

// A process started without standard input or output would be given those
// descriptors for its files, and the console bytes would be written into a
// file; a file's descriptor is moved above them.
int ABOVE_STANDARD_DESCRIPTORS(int descriptor) {
    if (descriptor < 0 || descriptor > STDERR_FILENO) return descriptor;
    int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    HOST_CLOSE(descriptor);
    return moved;
}

// Opens a host name; only a regular file is taken. The open does not wait for
// the peer of a pipe; such a file is then refused.
int OPEN_REGULAR(const char* host, HOST_ACCESS access, off_t& size) {
    int descriptor = ABOVE_STANDARD_DESCRIPTORS(HOST_OPEN(host, access));
    if (descriptor < 0) return -1;
    struct stat facts;
    if (fstat(descriptor, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        HOST_CLOSE(descriptor);
        return -1;
    }
    size = facts.st_size;
    return descriptor;
}

uint8_t TAKE_DESCRIPTOR(DOS_FCB& fcb, int descriptor, off_t size, bool for_output) {
    if (descriptor < 0) return DOS_FAILED;
    fcb.host_open = true;
    fcb.host_descriptor = descriptor;
    fcb.file_size = size > off_t(UINT32_MAX) ? UINT32_MAX : uint32_t(size);
    fcb.record_size = 128; // the DOS default until the caller sets its own
    CLAIM_CHUNK(fcb, for_output);
    return 0;
}

} // namespace

uint8_t DOS_OPEN_FILE(DOS_FCB& fcb) {
    HOST_NAME host, found;
    if (!FORM_HOST_NAME(fcb, host)) return DOS_FAILED;
    off_t size = 0;
    int descriptor = OPEN_REGULAR(host, HOST_READING, size);
    if (descriptor < 0 && errno == ENOENT && FIND_IGNORING_CASE(host, found))
        descriptor = OPEN_REGULAR(found, HOST_READING, size);
    return TAKE_DESCRIPTOR(fcb, descriptor, size, false);
}

uint8_t DOS_CREATE_FILE(DOS_FCB& fcb) {
    HOST_NAME host;
    if (!FORM_HOST_NAME(fcb, host)) return DOS_FAILED;
    off_t size = 0;
    return TAKE_DESCRIPTOR(fcb, OPEN_REGULAR(host, HOST_WRITING, size), 0, true);
}

bool DOS_NAMES_OPEN_FILE(const DOS_FCB& fcb, const DOS_FCB& open_file) {
    HOST_NAME host;
    struct stat named, opened;
    return open_file.host_open && FORM_HOST_NAME(fcb, host) && stat(host, &named) == 0 &&
           fstat(open_file.host_descriptor, &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

void DOS_SET_TRANSFER_ADDRESS(uint8_t* area) { TRANSFER_AREA = area; }

// The size that the control block records is what the reads find, so a file
// that has grown or shrunk since its open gives the bytes that it now holds.
uint8_t DOS_RANDOM_READ(DOS_FCB& fcb) {
    size_t got = READ_RECORD(fcb, TRANSFER_AREA);
    if (got == RECORD_FAILED) return DOS_READ_FAILED;
    uint64_t reached = uint64_t(RECORD_OFFSET(fcb)) + got;
    if (got < fcb.record_size || reached > fcb.file_size) fcb.file_size = uint32_t(reached);
    if (got == fcb.record_size) return DOS_READ_FULL;
    if (got == 0) return DOS_READ_NO_DATA;
    std::memset(TRANSFER_AREA + got, 0, fcb.record_size - got); // DOS fills the rest with zeros
    return DOS_READ_PARTIAL;
}

uint8_t DOS_RANDOM_WRITE(DOS_FCB& fcb) {
    size_t put = WRITE_RECORD(fcb, TRANSFER_AREA);
    uint64_t reached = uint64_t(RECORD_OFFSET(fcb)) + put;
    if (put > 0 && reached > fcb.file_size) fcb.file_size = uint32_t(reached);
    return put == fcb.record_size ? 0 : 1;
}

// What the chunk has gathered goes to the disk first; when not all of it gets
// there, the file ends where the disk's part ends and the call fails.
uint8_t DOS_SET_FILE_LENGTH(DOS_FCB& fcb) {
    bool written = WRITE_OUT_CHUNK(fcb);
    off_t length = RECORD_OFFSET(fcb);
    if (!written && length > off_t(fcb.file_size)) length = off_t(fcb.file_size);
    if (!HOST_SET_LENGTH(fcb.host_descriptor, uint64_t(length))) return 1;
    fcb.file_size = uint32_t(length);
    return written ? 0 : 1;
}

uint8_t DOS_CLOSE_FILE(DOS_FCB& fcb) {
    if (!fcb.host_open) return DOS_FAILED;
    bool written = WRITE_OUT_CHUNK(fcb);
    RELEASE_CHUNK(fcb);
    fcb.host_open = false;
    return HOST_CLOSE(fcb.host_descriptor) && written ? 0 : DOS_FAILED;
}
