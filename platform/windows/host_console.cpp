// The standard streams over Windows, written and read with the system's own
// calls (WriteFile, ReadFile), never through the C runtime's text mode, so
// every byte passes as it is. A console is read key by key: the answer is
// shown as typed, backspace takes back the last character, and Enter is
// echoed as a carriage return alone, as DOS's line input shows it; the echo
// goes to the console even when standard output is redirected. While a line
// is read the console's input mode is changed, and a Ctrl-C or Ctrl-Break
// there puts it back before the process ends as Windows ends it on Ctrl-C.
// From a pipe, a byte is ready when the pipe holds one; a file or a device
// other than a console is always ready.
#include "platform/host_console.h"

#include <windows.h>

#include "platform/dos_console.h"

namespace {

constexpr DWORD MOST_WRITTEN = 32768; // bytes of one write: older consoles take no more

HANDLE STANDARD_INPUT() { return GetStdHandle(STD_INPUT_HANDLE); }

bool IS_CONSOLE(HANDLE handle) {
    DWORD mode;
    return GetConsoleMode(handle, &mode);
}

DWORD SAVED_MODE = 0;

BOOL WINAPI PUT_BACK_AND_END(DWORD event) {
    SetConsoleMode(STANDARD_INPUT(), SAVED_MODE);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

// Where the echo of a typed line goes: the console itself.
HANDLE ECHO_TARGET() {
    static HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IS_CONSOLE(output)) return output;
    if (console == INVALID_HANDLE_VALUE)
        console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    return console;
}

void ECHO(const char* text, DWORD length) {
    DWORD put;
    WriteFile(ECHO_TARGET(), text, length, &put, nullptr);
}

// One typed character; false when the console has ended. A read that a
// Ctrl-C breaks off is made again while the handler ends the process.
bool TYPED(char& character) {
    for (;;) {
        DWORD got = 0;
        if (ReadConsoleA(STANDARD_INPUT(), &character, 1, &got, nullptr)) {
            if (got == 1) return true;
        } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
            return false;
        }
    }
}

// A key that gives a character, at the head of the console's input events;
// the events before it (key releases, the mouse, the window) are dropped.
bool KEY_READY() {
    INPUT_RECORD event;
    DWORD count;
    while (PeekConsoleInputA(STANDARD_INPUT(), &event, 1, &count) && count == 1) {
        if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown && event.Event.KeyEvent.uChar.AsciiChar)
            return true;
        ReadConsoleInputA(STANDARD_INPUT(), &event, 1, &count);
    }
    return false;
}

bool TAKE_KEY(uint8_t& byte) {
    INPUT_RECORD event;
    DWORD count;
    while (ReadConsoleInputA(STANDARD_INPUT(), &event, 1, &count) && count == 1)
        if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown && event.Event.KeyEvent.uChar.AsciiChar) {
            byte = uint8_t(event.Event.KeyEvent.uChar.AsciiChar);
            return true;
        }
    return false;
}

// What a kept character shows: one column from the blank up, a tab as one
// blank, other control characters nothing.
bool SHOWN(uint8_t character) { return character >= ' ' || character == '\t'; }

} // namespace

size_t HOST_WRITE_STANDARD_OUTPUT(const uint8_t* bytes, size_t count, bool) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t put = 0;
    while (put < count) {
        DWORD part = count - put < MOST_WRITTEN ? DWORD(count - put) : MOST_WRITTEN, n = 0;
        if (!WriteFile(output, bytes + put, part, &n, nullptr) || n == 0) break;
        put += n;
    }
    return put;
}

bool HOST_READ_STANDARD_INPUT(uint8_t& byte) {
    if (IS_CONSOLE(STANDARD_INPUT())) return TAKE_KEY(byte);
    DWORD got = 0;
    return ReadFile(STANDARD_INPUT(), &byte, 1, &got, nullptr) && got == 1;
}

bool HOST_STANDARD_INPUT_READY() {
    HANDLE input = STANDARD_INPUT();
    if (IS_CONSOLE(input)) return KEY_READY();
    if (GetFileType(input) != FILE_TYPE_PIPE) return true;
    DWORD held = 0;
    return PeekNamedPipe(input, nullptr, 0, nullptr, &held, nullptr) && held > 0;
}

// Characters past the capacity are neither kept nor shown.
bool HOST_CONSOLE_LINE(uint8_t* into, uint8_t capacity, int16_t& kept) {
    HANDLE input = STANDARD_INPUT();
    if (!GetConsoleMode(input, &SAVED_MODE)) return false;
    SetConsoleCtrlHandler(PUT_BACK_AND_END, TRUE);
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT);
    int16_t count = 0;
    bool typed_any = false;
    char character;
    while (TYPED(character)) {
        typed_any = true;
        uint8_t c = uint8_t(character);
        if (c == '\r' || c == '\n') {
            ECHO("\r", 1);
            break;
        }
        if (c == '\b') {
            if (count > 0 && SHOWN(into[--count])) ECHO("\b \b", 3);
        } else if (count < capacity - 1) {
            into[count++] = c;
            if (SHOWN(c)) ECHO(c == '\t' ? " " : &character, 1);
        }
    }
    SetConsoleMode(input, SAVED_MODE);
    SetConsoleCtrlHandler(PUT_BACK_AND_END, FALSE);
    kept = typed_any ? count : DOS_INPUT_ENDED;
    return true;
}
