// The start of the process over Windows, and the command text of the run:
// the command line as Windows keeps it, behind the program's name, as DOS
// gave its command tail (quotes and all, since DOS knew none). It is taken
// in wide characters and converted to the console's code page, the OEM code
// page unless the console was set to another; a character that the code
// page has no byte for becomes 0x7F, which like a byte from 0x80 up ends a
// name, and no character is turned into a look-alike (no "best fit").
#include "platform/process.h"

#include <windows.h>

namespace {

uint8_t COMMAND_TAIL[65536]; // 32767 characters, of up to 2 bytes each
uint32_t COMMAND_TAIL_LENGTH = 0;

// The program's name ends at its closing quote, or else at the first blank
// or tab, as Windows reads it.
const WCHAR* BEHIND_PROGRAM_NAME(const WCHAR* line) {
    if (*line == L'"') {
        for (++line; *line && *line != L'"'; ++line) {
        }
        return *line ? line + 1 : line;
    }
    while (*line && *line != L' ' && *line != L'\t') ++line;
    return line;
}

UINT CONSOLE_CODE_PAGE() {
    UINT code_page = GetConsoleCP();
    return code_page != 0 ? code_page : GetOEMCP();
}

// Code pages such as UTF-8 take neither a default byte nor flags.
int CONVERTED(const WCHAR* text, int length) {
    UINT code_page = CONSOLE_CODE_PAGE();
    int size = int(sizeof COMMAND_TAIL);
    char* into = reinterpret_cast<char*>(COMMAND_TAIL);
    int n = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, text, length, into, size, "\x7F", nullptr);
    if (n == 0 && GetLastError() == ERROR_INVALID_PARAMETER)
        n = WideCharToMultiByte(code_page, 0, text, length, into, size, nullptr, nullptr);
    return n;
}

} // namespace

// A drive that fails (no disk in it) fails the call that reaches it, with no
// box of the system asking the user.
void DOS_START_PROCESS() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

// The arguments as the C runtime split them are not used: Windows keeps the
// command line as it was given.
void DOS_SET_COMMAND_ARGUMENTS(int, const char* const*) {
    const WCHAR* tail = BEHIND_PROGRAM_NAME(GetCommandLineW());
    int length = lstrlenW(tail);
    COMMAND_TAIL_LENGTH = length > 0 ? uint32_t(CONVERTED(tail, length)) : 0;
}

uint32_t DOS_COMMAND_TAIL_LENGTH() { return COMMAND_TAIL_LENGTH; }

uint8_t DOS_COMMAND_TAIL_CHARACTER(uint32_t index) {
    return index < COMMAND_TAIL_LENGTH ? COMMAND_TAIL[index] : '\r';
}
