// Expected console text, made independently of the program's own formatting.
#include "tests/support/console_text.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>


const SITE READ_BYTE_SITE{"restore/header.cpp", "READ_BYTE", "ADVANCE_INPUT(IN_FILE)"};
const SITE OPEN_INPUT_SITE{"restore/header.cpp", "OPEN_FILES", "OPEN_FOR_READING(IN_FILE)"};
const SITE OPEN_OUTPUT_SITE{"restore/header.cpp", "OPEN_FILES", "OPEN_FOR_WRITING(OUT_FILE)"};
const SITE MAGIC_SITE{"restore/header.cpp", "READ_HEADER", "\"Error - file is not a squeezed file\""};
const SITE TREE_SIZE_SITE{"restore/header.cpp", "READ_HEADER", "\"Error - File has invalid decode tree size\""};
const SITE TREE_CHILD_SITE{"restore/header.cpp", "READ_HEADER", "\"Error - File has invalid decode tree\""};
const SITE WRITE_BYTE_SITE{"restore/driver.cpp", "WRITE_BYTE", "APPEND_WINDOW(OUT_FILE)"};
const SITE END_RUN_SITE{"restore/driver.cpp", "END_RUN", "CHECK_FILE_ERROR(OUT_FILE)"};
const SITE IN_FILE_PROMPT_SITE{"restore/driver.cpp", "RESTORE_FILE", "PREPARE_PARAMETER(\"IN_FILE\")"};
const SITE IN_FILE_NAME_SITE{"restore/driver.cpp", "RESTORE_FILE", "READ_FILE_NAME(IN_FILE)"};
const SITE OUT_FILE_PROMPT_SITE{"restore/driver.cpp", "RESTORE_FILE", "PREPARE_PARAMETER(\"OUT_FILE\")"};
const SITE OUT_FILE_NAME_SITE{"restore/driver.cpp", "RESTORE_FILE", "READ_FILE_NAME(OUT_FILE)"};

namespace {

std::string FIELD(unsigned value, const char* format) {
    char field[16];
    std::snprintf(field, sizeof field, format, value & 0xFFFF);
    return field;
}

unsigned FOLDED_FNV(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return (hash ^ (hash >> 16)) & 0xFFFF;
}

unsigned LINE_OF(const SITE& site) {
    std::ifstream source(std::string(SQRESTORE_SOURCE_DIR) + "/" + site.file);
    std::string line;
    unsigned number = 0, found = 0, count = 0;
    while (std::getline(source, line)) {
        ++number;
        if (line.find(site.call) != std::string::npos) {
            found = number;
            ++count;
        }
    }
    if (count != 1) throw std::runtime_error(std::string("the call ") + site.call + " is not on one line of " + site.file);
    return found;
}

} // namespace

std::string HEADER_LINE(std::string_view stored_name) {
    std::string name(stored_name);
    name.resize(14, ' ');
    return "File: " + name + " -> \r\n";
}

std::string REPORT(std::string_view message, uint16_t code, const SITE& site) {
    return "? Error: " + std::string(message) + "\r\n" + "  Error Code" + FIELD(code, "%5u") + "\r\n" + "PC =" +
           FIELD(FOLDED_FNV(site.file), "%5X") + ":" + FIELD(LINE_OF(site), "%5X") + ", FP =" +
           FIELD(FOLDED_FNV(site.procedure), "%5X") + ", SP =*****\r\n";
}

std::string FILE_ERROR(std::string_view class_text, std::string_view name) {
    return std::string(class_text) + " error in file " + std::string(name);
}

std::string MASK_STACK_FIELD(const std::string& console) {
    static const std::regex stack(", SP =( {1,4}[0-9A-F]{1,4})\r\n$");
    std::smatch match;
    if (!std::regex_search(console, match, stack) || match[1].length() != 5) return console;
    return console.substr(0, size_t(match.position(1))) + "*****\r\n";
}
