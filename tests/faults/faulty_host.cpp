// The host's file calls with the faults of the table.
#include "tests/faults/faulty_host.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

#include "platform/host_files.h"

namespace {

HOST_FAULTS FAULTS;
HOST_CALLS CALLS;

int FAILED_WITH(int error) {
    errno = error;
    return -1;
}

bool REFUSED_WITH(int error) {
    errno = error;
    return false;
}

// How many of the count bytes at the offset a read or write may move before
// the fault at `at`, or -1 with errno when the call fails there.
int64_t ALLOWED(uint64_t offset, size_t count, uint64_t at, int error) {
    if (offset < at) return int64_t(std::min<uint64_t>(count, at - offset));
    return FAILED_WITH(error);
}

} // namespace

void SET_HOST_FAULTS(const HOST_FAULTS& faults) {
    FAULTS = faults;
    CALLS = {};
}

HOST_CALLS HOST_CALLS_MADE() { return CALLS; }

HOST_FILE HOST_OPEN(const char* name, HOST_ACCESS access) {
    int flags = access == HOST_WRITING ? O_WRONLY | O_CREAT | O_NOFOLLOW : O_RDONLY;
    return open(name, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
}

int64_t HOST_READ_AT(HOST_FILE file, uint8_t* into, size_t count, uint64_t offset) {
    ++CALLS.reads;
    if (FAULTS.change && offset >= FAULTS.change_at) std::exchange(FAULTS.change, nullptr)();
    int64_t allowed = ALLOWED(offset, count, FAULTS.read_error_at, EIO);
    if (allowed < 0) FAULTS.read_error_at = NOWHERE;
    return allowed < 0 ? -1 : pread(file, into, size_t(allowed), off_t(offset));
}

int64_t HOST_WRITE_AT(HOST_FILE file, const uint8_t* from, size_t count, uint64_t offset) {
    ++CALLS.writes;
    bool full = FAULTS.room <= FAULTS.write_error_at;
    int64_t allowed = ALLOWED(offset, count, full ? FAULTS.room : FAULTS.write_error_at, full ? ENOSPC : EIO);
    if (allowed < 0 && !full) FAULTS.write_error_at = NOWHERE;
    return allowed < 0 ? -1 : pwrite(file, from, size_t(allowed), off_t(offset));
}

bool HOST_RESERVE(HOST_FILE file, uint64_t offset, uint64_t length) {
    ++CALLS.reservations;
    if (offset + length > FAULTS.room) return REFUSED_WITH(ENOSPC);
    return fallocate(file, FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(length)) == 0;
}

bool HOST_SET_LENGTH(HOST_FILE file, uint64_t length) {
    if (++CALLS.set_lengths == FAULTS.set_length_error) return REFUSED_WITH(EIO);
    return ftruncate(file, off_t(length)) == 0;
}

// The file is closed even when the call reports a failure, as a host that
// finds a write error at the close does.
bool HOST_CLOSE(HOST_FILE file) {
    bool closed = close(file) == 0;
    if (++CALLS.closes == FAULTS.close_error) return REFUSED_WITH(EIO);
    return closed;
}

uint64_t HOST_FILE_SIZE_LIMIT() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return 0;
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur;
}
