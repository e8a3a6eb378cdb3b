// The console over POSIX standard input and output. Output bytes gather in
// one buffer, in the order of the calls, and go out when it is full, at the
// end of a line of character output, before every console read and at the end
// of the process, so nothing waits behind a console read or the end of the
// run. The line input reads one byte at a time, so standard input is never
// consumed past the line. On a terminal the line is read with the terminal's
// own echo and editing, set up so that Enter echoes only a carriage return.
#include "platform/dos_console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 65536;
uint8_t OUTPUT_BUFFER[OUTPUT_BUFFER_SIZE];
size_t OUTPUT_LENGTH = 0;
bool HOLDS_RESTORED_BYTES = false; // the buffer holds bytes of USER as the output

void PUT_STANDARD_OUTPUT(uint8_t character) {
    if (OUTPUT_LENGTH == OUTPUT_BUFFER_SIZE) DOS_FLUSH_STANDARD_OUTPUT();
    OUTPUT_BUFFER[OUTPUT_LENGTH++] = character;
}

// One byte of standard input: 1 when read, 0 at its end or on a failure.
int READ_STANDARD_INPUT(uint8_t& character) {
    ssize_t n;
    while ((n = read(STDIN_FILENO, &character, 1)) < 0 && errno == EINTR) {
    }
    return n == 1 ? 1 : 0;
}

// The terminal's settings while a line is read, and the signals that must not
// leave the terminal in those settings when they end the process.
struct termios SAVED_TERMINAL;
bool TERMINAL_CHANGED = false;
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction SAVED_ACTIONS[4];

void RESTORE_TERMINAL() {
    if (TERMINAL_CHANGED) tcsetattr(STDIN_FILENO, TCSANOW, &SAVED_TERMINAL);
    TERMINAL_CHANGED = false;
}

// Puts the terminal back and lets the signal end the process in its default way.
void END_BY_SIGNAL(int signal_number) {
    RESTORE_TERMINAL();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Canonical input with echo; Enter (a carriage return, no longer turned into a
// line feed) ends the line and is echoed as it is, without a ^M.
void SET_UP_TERMINAL() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SAVED_TERMINAL) != 0) return;
    struct termios line = SAVED_TERMINAL;
    line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
    line.c_lflag &= ~tcflag_t(ECHOCTL);
    line.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);
    line.c_cc[VEOL] = '\r';
    struct sigaction ending = {};
    ending.sa_handler = END_BY_SIGNAL;
    for (int i = 0; i < 4; ++i) sigaction(ENDING_SIGNALS[i], &ending, &SAVED_ACTIONS[i]);
    TERMINAL_CHANGED = tcsetattr(STDIN_FILENO, TCSANOW, &line) == 0;
}

void PUT_BACK_TERMINAL() {
    if (!isatty(STDIN_FILENO)) return;
    RESTORE_TERMINAL();
    for (int i = 0; i < 4; ++i) sigaction(ENDING_SIGNALS[i], &SAVED_ACTIONS[i], nullptr);
}

} // namespace

// Console text never ends the run: when the reader of standard output has gone
// away, a write of console text alone is dropped, as a console takes every
// byte. A write that holds restored bytes (USER as the output) keeps the
// default action of SIGPIPE, so a pipe that closes ends such a run as it ends
// any program that writes a stream; where SIGPIPE is ignored, that write, like
// one that meets a full disk or a file-size limit, fails.
bool DOS_FLUSH_STANDARD_OUTPUT() {
    struct sigaction ignore = {}, saved;
    ignore.sa_handler = SIG_IGN;
    bool console_text_only = !HOLDS_RESTORED_BYTES;
    if (console_text_only) sigaction(SIGPIPE, &ignore, &saved);
    size_t put = 0;
    while (put < OUTPUT_LENGTH) {
        ssize_t n = write(STDOUT_FILENO, OUTPUT_BUFFER + put, OUTPUT_LENGTH - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += size_t(n);
    }
    if (console_text_only) sigaction(SIGPIPE, &saved, nullptr);
    bool failed = put < OUTPUT_LENGTH && !console_text_only;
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
    struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
    uint8_t character = 0;
    if (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) && READ_STANDARD_INPUT(character)) return character;
    return 0;
}

bool DOS_AUXILIARY_INPUT(uint8_t&) { return false; }

bool DOS_AUXILIARY_OUTPUT(uint8_t) { return false; }

// A line ends at a line feed, or on a terminal at the carriage return of Enter;
// a carriage return right before a line feed belongs to the line end.
int16_t DOS_BUFFERED_LINE_INPUT(uint8_t* into, uint8_t capacity) {
    DOS_FLUSH_STANDARD_OUTPUT();
    SET_UP_TERMINAL();
    bool terminal = TERMINAL_CHANGED;
    int16_t kept = 0;
    bool read_any = false, pending_return = false;
    uint8_t character;
    auto keep = [&](uint8_t c) {
        if (kept < capacity - 1) into[kept++] = c;
    };
    while (READ_STANDARD_INPUT(character)) {
        read_any = true;
        if (character == '\n' || (terminal && character == '\r')) break;
        if (pending_return) keep('\r');
        pending_return = character == '\r';
        if (!pending_return) keep(character);
    }
    PUT_BACK_TERMINAL();
    return read_any ? kept : DOS_INPUT_ENDED;
}
