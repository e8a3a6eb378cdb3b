// The console over POSIX standard input and output. Every output byte is
// written at once, so nothing waits behind a console read or the end of the
// run. The line input reads one byte at a time, so standard input is never
// consumed past the line. On a terminal the line is read with the terminal's
// own echo and editing, set up so that Enter echoes only a carriage return.
#include "platform/dos_console.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

void WRITE_STANDARD_OUTPUT(uint8_t character) {
    while (write(STDOUT_FILENO, &character, 1) < 0 && errno == EINTR) {
    }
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
// away, the byte is dropped, as a console takes every byte. The restored bytes
// that USER as the output hands to DOS_DIRECT_CONSOLE_OUTPUT keep the default,
// so a pipe that closes still ends such a run.
void DOS_CHARACTER_OUTPUT(uint8_t character) {
    struct sigaction ignore = {}, saved;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    WRITE_STANDARD_OUTPUT(character);
    sigaction(SIGPIPE, &saved, nullptr);
}

void DOS_DIRECT_CONSOLE_OUTPUT(uint8_t character) { WRITE_STANDARD_OUTPUT(character); }

uint8_t DOS_DIRECT_CONSOLE_INPUT() {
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
