// Console text output. Both console files are text files named USER; opening
// them touches no disk file. Each byte is handed to the host's character
// output as it is written; the host writes a line at its line end.
#include "services/console.h"

#include "platform/dos_console.h"
#include "services/byte_files.h"
#include "services/fatal_error.h"
#include "services/parameters.h"

FILE_BLOCK CONSOLE_OUTPUT;
FILE_BLOCK CONSOLE_INPUT;

namespace {

void OUTPUT_TEXT(std::string_view text) {
    for (char c : text) DOS_CHARACTER_OUTPUT(uint8_t(c));
}

void NAME_CONSOLE_FILE(FILE_BLOCK& file) {
    SET_UP_FILE(file, true);
    ASSIGN_NAME(file, reinterpret_cast<const uint8_t*>("USER    "), 8);
}

} // namespace

void OPEN_CONSOLE() {
    START_PARAMETERS();
    MARK_RUN_STACK();
    NAME_CONSOLE_FILE(CONSOLE_INPUT);
    NAME_CONSOLE_FILE(CONSOLE_OUTPUT);
    OPEN_FOR_WRITING(CONSOLE_OUTPUT);
    OPEN_FOR_READING(CONSOLE_INPUT);
}

void WRITE_TEXT(FILE_BLOCK& file, std::string_view text) {
    OUTPUT_TEXT(text);
    file.end_of_line = false;
}

void WRITE_LINE_END(FILE_BLOCK& file, CALL_SITE site) {
    WRITE_CONSOLE_LINE_END();
    file.end_of_line = true;
    CHECK_FILE_ERROR(file, site);
}

void WRITE_CONSOLE_TEXT(std::string_view text) { OUTPUT_TEXT(text.empty() ? "\r\n" : text); }

void WRITE_CONSOLE_LINE_END() { OUTPUT_TEXT("\r\n"); }
