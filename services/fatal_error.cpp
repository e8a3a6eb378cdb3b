// FATAL_ERROR and CHECK_FILE_ERROR: the report of a stop on the console's
// character output, and the end of the run.
#include "services/fatal_error.h"

#include <cstring>

#include "platform/process.h"
#include "services/byte_files.h"
#include "services/console.h"

const std::string_view ERROR_CLASS_TEXTS[16] = {
    " error in file ", "Hard data",      "Device name",   "Operation",      "File system",   "Device offline",
    "Lost file",       "File name",      "Device full",   "Unknown device", "File not found", "Protected file",
    "File in use",     "File not open",  "Data format",   "Line too long",
};

namespace {

constexpr uint8_t FAILURE_STATUS = 1;
uintptr_t RUN_STACK_TOP = 0;

void WRITE_FIELD(uint16_t value, uint16_t base) {
    char field[5];
    NUMBER_FIELD(value, base, field);
    WRITE_CONSOLE_TEXT({field, 5});
}

// The location line names the program's call of the service operation that
// failed as four values that stay the same from run to run of one build:
//   PC = code base : code offset   the number of the calling source file
//                                  (SITE_NUMBER of "restore/header.cpp") and the
//                                  line of the call in it;
//   FP = frame position            SITE_NUMBER of the calling procedure's name;
//   SP = stack position            how many bytes of stack lie between the start
//                                  of the run and the report, a depth, not an address.
[[gnu::noinline]] void WRITE_LOCATION_LINE(CALL_SITE site) {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    WRITE_CONSOLE_TEXT("PC =");
    WRITE_FIELD(SITE_NUMBER(SOURCE_NAME(site.file)), 16);
    WRITE_CONSOLE_TEXT(":");
    WRITE_FIELD(uint16_t(site.line), 16);
    WRITE_CONSOLE_TEXT(", FP =");
    WRITE_FIELD(SITE_NUMBER(site.procedure), 16);
    WRITE_CONSOLE_TEXT(", SP =");
    WRITE_FIELD(uint16_t(RUN_STACK_TOP - here), 16);
    WRITE_CONSOLE_LINE_END();
}

} // namespace

void MARK_RUN_STACK() { RUN_STACK_TOP = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

void NUMBER_FIELD(uint16_t value, uint16_t base, char (&field)[5]) {
    std::memcpy(field, "    0", 5);
    for (int position = 4; position >= 0 && value != 0; --position) {
        field[position] = "0123456789ABCDEF"[value % base];
        value = uint16_t(value / base);
    }
}

uint16_t SITE_NUMBER(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text) hash = (hash ^ uint8_t(c)) * 16777619u;
    return uint16_t(hash ^ (hash >> 16));
}

std::string_view SOURCE_NAME(const char* path) {
    std::string_view whole(path);
    size_t last = whole.rfind('/');
    if (last == std::string_view::npos || last == 0) return whole;
    size_t before = whole.rfind('/', last - 1);
    return before == std::string_view::npos ? whole : whole.substr(before + 1);
}

void FATAL_ERROR(std::string_view message, uint16_t code, uint16_t status, CALL_SITE site) {
    WRITE_CONSOLE_TEXT("? Error: ");
    WRITE_CONSOLE_TEXT(message);
    WRITE_CONSOLE_LINE_END();
    WRITE_CONSOLE_TEXT("  Error Code");
    WRITE_FIELD(code, 10);
    if (status != 0) {
        WRITE_CONSOLE_TEXT(", Status ");
        WRITE_FIELD(status, 16);
    }
    WRITE_CONSOLE_LINE_END();
    WRITE_LOCATION_LINE(site);
    CLOSE_ALL_FILES();
    DOS_END_PROCESS(FAILURE_STATUS);
}

void CHECK_FILE_ERROR(FILE_BLOCK& file, CALL_SITE site) {
    if (file.error_class == NO_FILE_ERROR) return;
    char message[255];
    size_t length = 0;
    for (std::string_view piece : {ERROR_CLASS_TEXTS[file.error_class], ERROR_CLASS_TEXTS[0],
                                   std::string_view(file.name, file.name_length)})
        for (char c : piece)
            if (length < sizeof message) message[length++] = c;
    FATAL_ERROR({message, length}, file.error_code, file.status, site);
}
