// The input buffer. The end of the input is known once a read has given
// nothing; after that nothing more is read.
#include "extract/input_stream.h"

#include <cstring>

#include "extract/file_problem.h"
#include "extract/host_files.h"

size_t INPUT_READ_SIZE = INPUT_CAPACITY;

namespace {

uint8_t BUFFER[INPUT_CAPACITY];
size_t NEXT = 0; // the next byte to take
size_t END = 0;  // behind the last byte read
bool ENDED = false;
HOST_HANDLE INPUT;

} // namespace

void OPEN_INPUT(const std::string& path) {
    NEXT = END = 0;
    ENDED = false;
    if (!HOST_OPEN_INPUT(path, INPUT)) throw FILE_PROBLEM{"cannot open: " + HOST_PROBLEM()};
}

void CLOSE_INPUT() { HOST_CLOSE_INPUT(INPUT); }

uint8_t INPUT_BYTE() {
    if (NEXT == END && !READ_MORE_INPUT()) throw INPUT_ENDED{};
    return BUFFER[NEXT++];
}

const uint8_t* INPUT_AT() { return BUFFER + NEXT; }

size_t INPUT_LEFT() { return END - NEXT; }

void TAKE_INPUT(size_t count) { NEXT += count; }

bool READ_MORE_INPUT() {
    if (ENDED) return false;
    std::memmove(BUFFER, BUFFER + NEXT, END - NEXT);
    END -= NEXT;
    NEXT = 0;
    size_t room = INPUT_CAPACITY - END < INPUT_READ_SIZE ? INPUT_CAPACITY - END : INPUT_READ_SIZE;
    if (room == 0) return true;
    long got = HOST_READ(INPUT, BUFFER + END, room);
    if (got < 0) throw FILE_PROBLEM{"cannot read: " + HOST_PROBLEM()};
    END += size_t(got);
    ENDED = got == 0;
    return !ENDED;
}

size_t INPUT_AHEAD(size_t count) {
    while (INPUT_LEFT() < count && READ_MORE_INPUT()) {
    }
    return INPUT_LEFT() < count ? INPUT_LEFT() : count;
}
