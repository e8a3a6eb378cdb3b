// Expected console text, made independently of the program's own formatting.
#include "tests/support/console_text.h"

#include <cstdio>
#include <regex>

namespace {

// Each field is up to four blanks and then one to four hexadecimal digits in capitals, so this
// alone would also take fields that are too short or too long.
const std::regex LOCATION_AT_END("PC =( {0,4}[0-9A-F]{1,4}):( {0,4}[0-9A-F]{1,4}), FP =( {0,4}[0-9A-F]{1,4}), "
                                 "SP =( {0,4}[0-9A-F]{1,4})\r\n$");

// Where a well-formed location line ends the console text, or npos. Each
// field holds exactly five characters.
size_t LOCATION_START(const std::string& console, std::smatch& match) {
    if (!std::regex_search(console, match, LOCATION_AT_END)) return std::string::npos;
    // The pattern lets a field be one to eight characters long; this narrows it to five. "   1A"
    // passes, " 1A" does not.
    for (size_t field = 1; field <= 4; ++field)
        if (match[field].length() != 5) return std::string::npos;
    size_t start = size_t(match.position(0));
    // Other text before "PC =" on the same line makes the line malformed, so a match counts only
    // at the start of the text or after a line feed.
    return start == 0 || console[start - 1] == '\n' ? start : std::string::npos;
}

} // namespace

std::string HEADER_LINE(std::string_view stored_name) {
    std::string name(stored_name);
    // This pads and also cuts: "A.SQ" gets ten blanks, while a name of 22 characters keeps its
    // first 14.
    name.resize(14, ' ');
    return "File: " + name + " -> \r\n";
}

std::string REPORT(std::string_view message, uint16_t code) {
    char field[16];
    // A uint16_t has at most five digits, so the field is five wide for every code: 1 gives four
    // blanks and "1", 1107 one blank and "1107".
    std::snprintf(field, sizeof field, "%5u", unsigned(code));
    return "? Error: " + std::string(message) + "\r\n" + "  Error Code" + field + "\r\n" + MASKED_LOCATION;
}

std::string FILE_ERROR(std::string_view class_text, std::string_view name) {
    return std::string(class_text) + " error in file " + std::string(name);
}

std::string FILE_REPORT(std::string_view class_text, std::string_view name, uint16_t code) {
    return REPORT(FILE_ERROR(class_text, name), code);
}

std::string MASK_LOCATION(const std::string& console) {
    std::smatch match;
    size_t start = LOCATION_START(console, match);
    return start == std::string::npos ? console : console.substr(0, start) + MASKED_LOCATION;
}

std::string LOCATION_LINE(const std::string& console) {
    std::smatch match;
    size_t start = LOCATION_START(console, match);
    return start == std::string::npos ? "" : console.substr(start);
}
