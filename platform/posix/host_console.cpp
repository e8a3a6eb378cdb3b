// The standard streams over POSIX. A write of console text ignores SIGPIPE
// while it lasts, so a reader that has gone away drops the text; a write of
// restored bytes keeps the default action of SIGPIPE, so a pipe that closes
// ends such a run as it ends any program that writes a stream, and where
// SIGPIPE is ignored the write fails. On a terminal a line is read with the
// terminal's own echo and editing, set up so that Enter echoes only a
// carriage return.
#include "platform/host_console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/dos_console.h"

namespace {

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

void PUT_BACK_TERMINAL() {
    RESTORE_TERMINAL();
    for (int i = 0; i < 4; ++i) sigaction(ENDING_SIGNALS[i], &SAVED_ACTIONS[i], nullptr);
}

// Canonical input with echo; Enter (a carriage return, no longer turned into a
// line feed) ends the line and is echoed as it is, without a ^M. False when
// standard input is no terminal that takes these settings.
bool SET_UP_TERMINAL() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &SAVED_TERMINAL) != 0) return false;
    struct termios line = SAVED_TERMINAL;
    line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK;
    line.c_lflag &= ~tcflag_t(ECHOCTL);
    line.c_iflag &= ~tcflag_t(ICRNL | INLCR | IGNCR);
    line.c_cc[VEOL] = '\r';
    struct sigaction ending = {};
    ending.sa_handler = END_BY_SIGNAL;
    for (int i = 0; i < 4; ++i) sigaction(ENDING_SIGNALS[i], &ending, &SAVED_ACTIONS[i]);
    TERMINAL_CHANGED = tcsetattr(STDIN_FILENO, TCSANOW, &line) == 0;
    if (!TERMINAL_CHANGED) PUT_BACK_TERMINAL();
    return TERMINAL_CHANGED;
}

} // namespace

size_t HOST_WRITE_STANDARD_OUTPUT(const uint8_t* bytes, size_t count, bool restored) {
    struct sigaction ignore = {}, saved;
    ignore.sa_handler = SIG_IGN;
    if (!restored) sigaction(SIGPIPE, &ignore, &saved);
    size_t put = 0;
    while (put < count) {
        ssize_t n = write(STDOUT_FILENO, bytes + put, count - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += size_t(n);
    }
    if (!restored) sigaction(SIGPIPE, &saved, nullptr);
    return put;
}

bool HOST_READ_STANDARD_INPUT(uint8_t& byte) {
    ssize_t n;
    while ((n = read(STDIN_FILENO, &byte, 1)) < 0 && errno == EINTR) {
    }
    return n == 1;
}

bool HOST_STANDARD_INPUT_READY() {
    struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN);
}

// On the terminal Enter is a carriage return, and a line feed (^J) ends the
// line too.
bool HOST_CONSOLE_LINE(uint8_t* into, uint8_t capacity, int16_t& kept) {
    if (!SET_UP_TERMINAL()) return false;
    int16_t count = 0;
    bool read_any = false;
    uint8_t character;
    while (HOST_READ_STANDARD_INPUT(character)) {
        read_any = true;
        if (character == '\n' || character == '\r') break;
        if (count < capacity - 1) into[count++] = character;
    }
    PUT_BACK_TERMINAL();
    kept = read_any ? count : DOS_INPUT_ENDED;
    return true;
}
