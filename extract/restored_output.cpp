// The output buffer. Its first byte is kept free for a carriage return that
// text clean-up held back at the end of the last flush, because an LF may
// follow it; the restored bytes are put from the second byte on. Clean-up
// works in place: every byte is copied down, and an LF that follows a CR
// takes the CR's place.
#include "extract/restored_output.h"

#include <cstring>

#include "extract/file_problem.h"

namespace {

constexpr uint8_t TEXT_END = 0x1A;
constexpr size_t FIRST = 1;

uint8_t BUFFER[FIRST + OUTPUT_CAPACITY];
size_t USED = FIRST;
const HOST_HANDLE* OUTPUT = nullptr;
std::string SHOWN;
bool TEXT = false;
bool TEXT_ENDED = false;
bool RETURN_HELD = false;
bool WRITE_FAILED = false;
uint16_t CHECKSUM = 0;
uint64_t LENGTH = 0;

void SUM(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    CHECKSUM = uint16_t(CHECKSUM + sum);
}

// Cleans the bytes from `from` to USED as text; gives where the clean bytes
// end. A last CR is held back for the next flush.
size_t CLEAN_TEXT(size_t from) {
    if (TEXT_ENDED) return from;
    size_t end = USED, kept = from;
    if (const void* mark = std::memchr(BUFFER + from, TEXT_END, end - from)) {
        end = size_t(static_cast<const uint8_t*>(mark) - BUFFER);
        TEXT_ENDED = true;
    }
    for (size_t at = from; at < end; ++at) {
        uint8_t byte = BUFFER[at];
        if (byte == '\n' && kept > from && BUFFER[kept - 1] == '\r') BUFFER[kept - 1] = '\n';
        else BUFFER[kept++] = byte;
    }
    RETURN_HELD = !TEXT_ENDED && kept > from && BUFFER[kept - 1] == '\r';
    return RETURN_HELD ? kept - 1 : kept;
}

// Counts what reached the output, or all when there is none.
void WRITE(size_t from, size_t to) {
    if (!OUTPUT) LENGTH += to - from;
    if (!OUTPUT || WRITE_FAILED || to == from) return;
    size_t written = HOST_WRITE(*OUTPUT, BUFFER + from, to - from);
    LENGTH += written;
    if (written == to - from) return;
    WRITE_FAILED = true;
    throw FILE_PROBLEM{"cannot write " + SHOWN + ": " + HOST_PROBLEM()};
}

} // namespace

void START_OUTPUT(const HOST_HANDLE* output, const std::string& shown, bool text) {
    USED = FIRST;
    OUTPUT = output;
    SHOWN = shown;
    TEXT = text;
    TEXT_ENDED = RETURN_HELD = WRITE_FAILED = false;
    CHECKSUM = 0;
    LENGTH = 0;
}

uint8_t* OUTPUT_AT() { return BUFFER + USED; }

size_t OUTPUT_ROOM() { return sizeof BUFFER - USED; }

void OUTPUT_PLACED(size_t count) { USED += count; }

void PUT_OUTPUT(uint8_t byte) { BUFFER[USED++] = byte; }

void DROP_LAST_OUTPUT() { --USED; }

void FLUSH_OUTPUT() {
    SUM(BUFFER + FIRST, USED - FIRST);
    size_t from = FIRST, to = USED;
    if (TEXT) {
        if (RETURN_HELD) BUFFER[--from] = '\r';
        to = CLEAN_TEXT(from);
    }
    USED = FIRST;
    WRITE(from, to);
}

void FINISH_OUTPUT() {
    FLUSH_OUTPUT();
    if (!RETURN_HELD) return;
    RETURN_HELD = false;
    BUFFER[0] = '\r';
    WRITE(0, 1);
}

uint16_t OUTPUT_CHECKSUM() { return CHECKSUM; }

uint64_t OUTPUT_LENGTH() { return LENGTH; }
