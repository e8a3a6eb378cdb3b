// The program-parameter reader. It reads one text at a time from
// PARAMETER_TEXT: first the command text, then one console line for each
// further request. Names are taken by position; a character that ends a name
// and is no blank is never consumed, so every later name stops at it again.
#include "services/parameters.h"

#include <cstdlib>

#include "platform/dos_console.h"
#include "platform/process.h"
#include "services/byte_files.h"
#include "services/console.h"
#include "services/fatal_error.h"

namespace {

constexpr size_t PARAMETER_BLOCK_SIZE = 130; // characters at positions 1 to 128
constexpr uint16_t PARAMETER_CAPACITY = 128;
constexpr uint8_t CONSOLE_LINE_CAPACITY = 127; // 126 characters and the carriage return

bool PARAMETERS_ACTIVE = false;
uint8_t* PARAMETER_TEXT = nullptr;
uint16_t PARAMETER_LENGTH = 0;
uint16_t PARAMETER_POSITION = 0; // the last character taken
bool COMMAND_LINE_USED = false;
std::string_view PARAMETER_NAME;
uint8_t CURRENT_CHAR = 0;
// END_OF_LINE, the last character taken lay past the end of the text, is the
// line state of the console input file.
bool& END_OF_LINE = CONSOLE_INPUT.end_of_line;

// The command text serves the first request that needs text, and only when it
// holds at most 128 characters behind its first, which is always dropped.
bool TAKE_COMMAND_TEXT(uint16_t& count) {
    uint32_t length = DOS_COMMAND_TAIL_LENGTH();
    uint32_t n = length > 0 ? length - 1 : 0;
    bool taken = n <= PARAMETER_CAPACITY && !COMMAND_LINE_USED;
    COMMAND_LINE_USED = true;
    if (!taken) return false;
    for (uint32_t i = 1; i <= n; ++i) PARAMETER_TEXT[i] = DOS_COMMAND_TAIL_CHARACTER(i);
    count = uint16_t(n);
    return true;
}

// A console input that has ended is the read at the end of CONSOLE_INPUT.
uint16_t READ_CONSOLE_LINE(uint8_t capacity, CALL_SITE site) {
    int16_t count = DOS_BUFFERED_LINE_INPUT(PARAMETER_TEXT + 1, capacity < 128 ? capacity : 128);
    WRITE_CONSOLE_TEXT("\n");
    if (count == DOS_INPUT_ENDED) {
        CONSOLE_INPUT.error_class = OPERATION;
        CONSOLE_INPUT.error_code = 1107;
        CHECK_FILE_ERROR(CONSOLE_INPUT, site);
    }
    return uint16_t(count);
}

// The host's allocator keeps no block records that the program could find
// inconsistent, so the stop "Heap Is Invalid" (2002) has no path here; a
// block that cannot be had is "No Room in Heap".
void CREATE_PARAMETER_TEXT(CALL_SITE site) {
    PARAMETER_TEXT = static_cast<uint8_t*>(std::malloc(PARAMETER_BLOCK_SIZE));
    if (!PARAMETER_TEXT) FATAL_ERROR("No Room in Heap", 2001, 0, site);
    PARAMETER_LENGTH = 0;
}

void NEXT_PARAMETER_CHAR(CALL_SITE site) {
    if (PARAMETER_LENGTH < PARAMETER_POSITION) PREPARE_PARAMETER(PARAMETER_NAME, site);
    ++PARAMETER_POSITION;
    END_OF_LINE = PARAMETER_LENGTH < PARAMETER_POSITION;
    CURRENT_CHAR = END_OF_LINE ? ' ' : PARAMETER_TEXT[PARAMETER_POSITION];
}

bool IS_SEPARATOR(uint8_t character) { return character == ' ' || character == '\t' || character == '\f'; }

} // namespace

bool IS_NAME_CHARACTER(uint8_t character) {
    if (character < 0x21 || character > 0x7D) return false;
    for (char stop : std::string_view(",;<=>[]"))
        if (character == uint8_t(stop)) return false;
    return true;
}

void START_PARAMETERS() {
    PARAMETER_POSITION = 0;
    PARAMETERS_ACTIVE = false;
}

void PREPARE_PARAMETER(std::string_view name, CALL_SITE site) {
    if (!PARAMETERS_ACTIVE) CREATE_PARAMETER_TEXT(site);
    PARAMETERS_ACTIVE = true;
    PARAMETER_NAME = name;
    if (PARAMETER_LENGTH <= PARAMETER_POSITION) {
        uint16_t count = 0;
        if (TAKE_COMMAND_TEXT(count) && count >= 1) {
            PARAMETER_LENGTH = count;
        } else {
            WRITE_CONSOLE_TEXT(PARAMETER_NAME);
            WRITE_CONSOLE_TEXT(": ");
            PARAMETER_LENGTH = READ_CONSOLE_LINE(CONSOLE_LINE_CAPACITY, site);
        }
        PARAMETER_POSITION = 0;
    }
    END_OF_LINE = PARAMETER_LENGTH == 0;
}

void READ_FILE_NAME(FILE_BLOCK& file, CALL_SITE site) {
    uint8_t name[255];
    uint16_t length = 0;
    do NEXT_PARAMETER_CHAR(site);
    while (END_OF_LINE || IS_SEPARATOR(CURRENT_CHAR));
    while (!END_OF_LINE && IS_NAME_CHARACTER(CURRENT_CHAR)) {
        name[length++] = CURRENT_CHAR;
        NEXT_PARAMETER_CHAR(site);
    }
    if (!END_OF_LINE) --PARAMETER_POSITION;
    ASSIGN_NAME(file, name, length);
}

void FINISH_PARAMETERS() {
    if (!PARAMETERS_ACTIVE) return;
    std::free(PARAMETER_TEXT);
    PARAMETER_TEXT = nullptr;
    PARAMETERS_ACTIVE = false;
}

void RESET_PARAMETERS() {
    FINISH_PARAMETERS();
    PARAMETER_LENGTH = 0;
    PARAMETER_POSITION = 0;
    COMMAND_LINE_USED = false;
    PARAMETER_NAME = {};
    CURRENT_CHAR = 0;
}
