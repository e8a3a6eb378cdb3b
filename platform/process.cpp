// The start of the process, and the command text of the run, formed from the
// arguments that the host hands over already split: each argument behind one
// blank, as in a DOS command tail.
#include "platform/process.h"

#include <csignal>
#include <cstring>

namespace {
int ARGUMENT_COUNT = 0;
const char* const* ARGUMENTS = nullptr;
} // namespace

void DOS_START_PROCESS() { std::signal(SIGXFSZ, SIG_IGN); }

void DOS_SET_COMMAND_ARGUMENTS(int count, const char* const* arguments) {
    ARGUMENT_COUNT = count;
    ARGUMENTS = arguments;
}

uint32_t DOS_COMMAND_TAIL_LENGTH() {
    uint32_t length = 0;
    for (int i = 0; i < ARGUMENT_COUNT; ++i) length += 1 + uint32_t(std::strlen(ARGUMENTS[i]));
    return length;
}

uint8_t DOS_COMMAND_TAIL_CHARACTER(uint32_t index) {
    for (int i = 0; i < ARGUMENT_COUNT; ++i) {
        if (index == 0) return ' ';
        uint32_t length = uint32_t(std::strlen(ARGUMENTS[i]));
        if (index <= length) return uint8_t(ARGUMENTS[i][index - 1]);
        index -= 1 + length;
    }
    return '\r'; // behind the tail, as DOS ends it
}
