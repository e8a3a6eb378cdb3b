// The host's file calls over POSIX.
#include "platform/host_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The call again while a signal interrupts it.
template <typename CALL> auto UNINTERRUPTED(CALL call) {
    decltype(call()) result;
    // errno is looked at only after a negative result, because a call that succeeds may leave an
    // old EINTR in it.
    while ((result = call()) < 0 && errno == EINTR) {
    }
    return result;
}

} // namespace

HOST_FILE HOST_OPEN(const char* name, HOST_ACCESS access) {
    // Without O_TRUNC an existing output keeps its bytes until HOST_SET_LENGTH cuts them.
    int flags = access == HOST_WRITING ? O_WRONLY | O_CREAT | O_NOFOLLOW : O_RDONLY;
    // The process's umask still takes bits away from 0666, and O_NOCTTY keeps a terminal opened by
    // name from becoming the controlling one.
    return UNINTERRUPTED([&] { return open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666); });
}

int64_t HOST_READ_AT(HOST_FILE file, uint8_t* into, size_t count, uint64_t offset) {
    return UNINTERRUPTED([&] { return pread(file, into, count, off_t(offset)); });
}

int64_t HOST_WRITE_AT(HOST_FILE file, const uint8_t* from, size_t count, uint64_t offset) {
    return UNINTERRUPTED([&] { return pwrite(file, from, count, off_t(offset)); });
}

bool HOST_RESERVE(HOST_FILE file, uint64_t offset, uint64_t length) {
    // A length of 0 fails with EINVAL, and a file system that cannot reserve room gives false too.
    return UNINTERRUPTED([&] { return fallocate(file, FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(length)); }) == 0;
}

bool HOST_SET_LENGTH(HOST_FILE file, uint64_t length) {
    return UNINTERRUPTED([&] { return ftruncate(file, off_t(length)); }) == 0;
}

// A close is not made again: the descriptor is gone whatever it answers.
bool HOST_CLOSE(HOST_FILE file) { return close(file) == 0; }

uint64_t HOST_FILE_SIZE_LIMIT() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 0;
    // The soft limit is the one that the kernel enforces, so rlim_max is not consulted.
    if (limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return limit.rlim_cur;
}
