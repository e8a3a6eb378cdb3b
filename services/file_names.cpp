// Reading a file's name at open: an optional drive letter and ":", a base name
// of 1 to 8 characters, an optional "." and an extension of 0 to 3 characters;
// the base names USER and LINE, in any case, name the console and the line.
#include <cstring>

#include "services/byte_files.h"

namespace {

struct NAME_PART {
    uint8_t start;
    uint8_t length;
    char ended_by; // '.', ':' or 0 at the end of the name
};

NAME_PART TAKE_PART(const FILE_BLOCK& file, uint8_t from) {
    uint8_t at = from;
    while (at < file.name_length && file.name[at] != '.' && file.name[at] != ':') ++at;
    return {from, uint8_t(at - from), at < file.name_length ? file.name[at] : '\0'};
}

void NAME_FAULT(FILE_BLOCK& file, uint16_t code) {
    file.error_class = FILE_NAME;
    file.error_code = code;
}

// Letters from 'a' up are lowered by 0x20 for the comparison, as DOS compares them.
bool IS_DEVICE_WORD(const char* base, const char* word) {
    for (int i = 0; i < 4; ++i) {
        uint8_t c = uint8_t(base[i]);
        if (c >= 0x61) c = uint8_t(c - 0x20);
        if (c != uint8_t(word[i])) return false;
    }
    return true;
}

void FIND_DEVICE(FILE_BLOCK& file, const char* base) {
    if (IS_DEVICE_WORD(base, "USER")) file.device_kind = CONSOLE_DEVICE;
    else if (IS_DEVICE_WORD(base, "LINE")) file.device_kind = LINE_DEVICE;
    else return;
    file.fill_ahead = false;
}

void PUT_PADDED(char* field, int width, const char* text, int length) {
    std::memset(field, ' ', size_t(width));
    std::memcpy(field, text, size_t(length));
}

} // namespace

void READ_NAME_AT_OPEN(FILE_BLOCK& file) {
    if (file.name_too_long) return NAME_FAULT(file, 1007);
    file.control_block = {};
    file.device_kind = DISK_FILE;
    NAME_PART base = TAKE_PART(file, 0);
    if (base.ended_by == ':' && base.length == 1 && uint8_t(file.name[0]) >= 0x41) {
        file.control_block.drive = uint8_t(file.name[0]) & 0x1F;
        base = TAKE_PART(file, 2);
    }
    if (base.length == 0 || base.length > 8) return NAME_FAULT(file, 1005);
    if (base.length == 4) FIND_DEVICE(file, file.name + base.start);
    NAME_PART extension = {0, 0, '\0'};
    if (base.ended_by == '.') {
        extension = TAKE_PART(file, uint8_t(base.start + base.length + 1));
        if (extension.length > 3) return NAME_FAULT(file, 1002);
    }
    PUT_PADDED(file.control_block.name, 8, file.name + base.start, base.length);
    PUT_PADDED(file.control_block.extension, 3, file.name + extension.start, extension.length);
}
