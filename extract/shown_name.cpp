// Control bytes of a name as \xHH.
#include "extract/shown_name.h"

namespace {

// The byte is unsigned because, where char is signed, a UTF-8 byte such as 0xC3 would be negative
// and so pass for one below 0x20.
bool control_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

} // namespace

std::string shown_name(std::string_view name) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (!control_byte(byte)) {
            shown += c;
            continue;
        }
        shown += "\\x";
        // High four bits first: 0x1B takes digits[1], then digits[11], and is shown as \x1b.
        shown += digits[byte >> 4];
        shown += digits[byte & 0xF];
    }
    return shown;
}
