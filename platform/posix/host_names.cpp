// File names over POSIX. This host has no drives: a name with a drive letter
// reaches nothing, and so does a name holding "/", so no name leads outside
// the current directory. Opening for reading takes the exact name first and
// then the one file of the directory that matches ignoring letter case;
// creating takes the name exactly and does not follow a symbolic link. Two
// names are one file when they lead to the same device and inode.
#include "platform/host_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr size_t NAME_CAPACITY = 13; // 8 characters, ".", 3 characters, 0

bool REACHES_THE_DIRECTORY(uint8_t drive, const char* name) { return drive == 0 && !std::strchr(name, '/'); }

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
bool FIND_IGNORING_CASE(const char* wanted, char (&found)[NAME_CAPACITY]) {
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
HOST_FILE ABOVE_STANDARD_DESCRIPTORS(HOST_FILE file) {
    if (file < 0 || file > STDERR_FILENO) return file;
    int moved = fcntl(int(file), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    HOST_CLOSE(file);
    return moved;
}

// Opens a name; only a regular file is taken. The open does not wait for
// the peer of a pipe; such a file is then refused.
HOST_FILE OPEN_REGULAR(const char* name, HOST_ACCESS access, uint64_t& size) {
    HOST_FILE file = ABOVE_STANDARD_DESCRIPTORS(HOST_OPEN(name, access));
    if (file < 0) return -1;
    struct stat facts;
    if (fstat(int(file), &facts) != 0 || !S_ISREG(facts.st_mode)) {
        HOST_CLOSE(file);
        return -1;
    }
    size = uint64_t(facts.st_size);
    return file;
}

} // namespace

HOST_FILE HOST_OPEN_NAMED(uint8_t drive, const char* name, HOST_ACCESS access, uint64_t& size) {
    if (!REACHES_THE_DIRECTORY(drive, name)) return -1;
    HOST_FILE file = OPEN_REGULAR(name, access, size);
    char found[NAME_CAPACITY];
    if (file < 0 && access == HOST_READING && errno == ENOENT &&
        FIND_IGNORING_CASE(name, found))
        file = OPEN_REGULAR(found, access, size);
    return file;
}

bool HOST_NAMES_FILE(uint8_t drive, const char* name, HOST_FILE file) {
    struct stat named, opened;
    return REACHES_THE_DIRECTORY(drive, name) && stat(name, &named) == 0 && fstat(int(file), &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}
