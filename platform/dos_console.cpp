// The console over the host's standard streams (platform/host_console.h).
// Output bytes gather in one buffer, in the order of the calls, and go out
// when it is full, at the end of a line of character output, before every
// console read and at the end of the process, so nothing waits behind a
// console read or the end of the run. A line typed at a console is read with
// the console's own echo and editing; from a pipe or a file, one byte at a
// time, so standard input is never consumed past the line.
#include "platform/dos_console.h"

#include <cstring>

#include "platform/host_console.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 65536;
uint8_t OUTPUT_BUFFER[OUTPUT_BUFFER_SIZE];
size_t OUTPUT_LENGTH = 0;
bool HOLDS_RESTORED_BYTES = false; // the buffer holds bytes of USER as the output

void PUT_STANDARD_OUTPUT(uint8_t character) {
    if (OUTPUT_LENGTH == OUTPUT_BUFFER_SIZE) DOS_FLUSH_STANDARD_OUTPUT();
    OUTPUT_BUFFER[OUTPUT_LENGTH++] = character;
}

// A line ends at a line feed; a carriage return right before it belongs to
// the line end.
int16_t READ_PIPED_LINE(uint8_t* into, uint8_t capacity) {
    int16_t kept = 0;
    bool read_any = false, pending_return = false;
    uint8_t character;
    auto keep = [&](uint8_t c) {
        if (kept < capacity - 1) into[kept++] = c;
    };
    while (HOST_READ_STANDARD_INPUT(character)) {
        read_any = true;
        if (character == '\n') break;
        if (pending_return) keep('\r');
        pending_return = character == '\r';
        if (!pending_return) keep(character);
    }
    return read_any ? kept : DOS_INPUT_ENDED;
}

} // namespace

// Console text never ends the run: when standard output does not take it, it
// is dropped, as a console takes every byte. Restored bytes for USER that it
// does not take are a failure.
bool DOS_FLUSH_STANDARD_OUTPUT() {
    bool restored = HOLDS_RESTORED_BYTES;
    bool failed = HOST_WRITE_STANDARD_OUTPUT(OUTPUT_BUFFER, OUTPUT_LENGTH, restored) < OUTPUT_LENGTH && restored;
    OUTPUT_LENGTH = 0;
    HOLDS_RESTORED_BYTES = false;
    return !failed;
}

void DOS_CHARACTER_OUTPUT(uint8_t character) {
    PUT_STANDARD_OUTPUT(character);
    if (character == '\n') DOS_FLUSH_STANDARD_OUTPUT();
}

bool DOS_DIRECT_CONSOLE_OUTPUT(uint8_t character) { return DOS_DIRECT_CONSOLE_OUTPUT_BYTES(&character, 1); }

bool DOS_DIRECT_CONSOLE_OUTPUT_BYTES(const uint8_t* bytes, size_t count) {
    bool taken = true;
    while (count > 0) {
        if (OUTPUT_LENGTH == OUTPUT_BUFFER_SIZE && !DOS_FLUSH_STANDARD_OUTPUT()) taken = false;
        size_t part = count < OUTPUT_BUFFER_SIZE - OUTPUT_LENGTH ? count : OUTPUT_BUFFER_SIZE - OUTPUT_LENGTH;
        std::memcpy(OUTPUT_BUFFER + OUTPUT_LENGTH, bytes, part);
        OUTPUT_LENGTH += part;
        HOLDS_RESTORED_BYTES = true;
        bytes += part;
        count -= part;
    }
    return taken;
}

uint8_t* DOS_DIRECT_CONSOLE_ROOM(size_t& count) {
    count = OUTPUT_BUFFER_SIZE - OUTPUT_LENGTH;
    return OUTPUT_BUFFER + OUTPUT_LENGTH;
}

void DOS_DIRECT_CONSOLE_PLACED(size_t count) {
    if (count == 0) return;
    OUTPUT_LENGTH += count;
    HOLDS_RESTORED_BYTES = true;
}

uint8_t DOS_DIRECT_CONSOLE_INPUT() {
    DOS_FLUSH_STANDARD_OUTPUT();
    uint8_t character = 0;
    if (HOST_STANDARD_INPUT_READY() && HOST_READ_STANDARD_INPUT(character)) return character;
    return 0;
}

bool DOS_AUXILIARY_INPUT(uint8_t&) { return false; }

bool DOS_AUXILIARY_OUTPUT(uint8_t) { return false; }

int16_t DOS_BUFFERED_LINE_INPUT(uint8_t* into, uint8_t capacity) {
    DOS_FLUSH_STANDARD_OUTPUT();
    int16_t kept;
    if (HOST_CONSOLE_LINE(into, capacity, kept)) return kept;
    return READ_PIPED_LINE(into, capacity);
}
