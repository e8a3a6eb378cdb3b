// The directory of a CP/M library: whether a file is one, by its first
// entry, and each entry read and judged: its made name, its date, where its
// bytes lie and what is wrong with it.
#include <cstring>

#include "sqdecode/sqdecode.h"
#include "sqdecode/words.h"

using namespace sq;

namespace {

constexpr size_t name_bytes = 8, extension_bytes = 3;
constexpr unsigned most_pad = 127;

uint8_t without_attribute(uint8_t byte) { return byte & 0x7F; }

bool blank(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (without_attribute(bytes[i]) != ' ') return false;
    return true;
}

// One part of the name, without bit 7 and without blanks at either end,
// into `out`; gives its length.
size_t made_part(const unsigned char* bytes, size_t count, char* out) {
    size_t from = 0, to = count;
    while (from < to && without_attribute(bytes[from]) == ' ') ++from;
    while (to > from && without_attribute(bytes[to - 1]) == ' ') --to;
    for (size_t i = from; i < to; ++i) out[i - from] = char(without_attribute(bytes[i]));
    return to - from;
}

// NAME.EXT, or NAME when the extension is blank, and a 0.
size_t made_name(const unsigned char* stored, char* out) {
    size_t length = made_part(stored, name_bytes, out);
    char extension[extension_bytes];
    size_t extension_length = made_part(stored + name_bytes, extension_bytes, extension);
    if (extension_length > 0) {
        out[length++] = '.';
        std::memcpy(out + length, extension, extension_length);
        length += extension_length;
    }
    out[length] = 0;
    return length;
}

int state_of(uint8_t status) {
    if (status == 0x00) return SQ_LBR_ACTIVE;
    return status == 0xFF ? SQ_LBR_UNUSED : SQ_LBR_DELETED;
}

// Where the member's sectors lie against the end of the file, and the bytes
// that it holds of them.
void place_member(sq_lbr_entry& entry, uint64_t file_size) {
    entry.offset = uint64_t(entry.index) * SQ_LBR_SECTOR_SIZE;
    entry.stored = uint64_t(entry.length) * SQ_LBR_SECTOR_SIZE;
    uint64_t within = file_size > entry.offset ? file_size - entry.offset : 0;
    entry.present = entry.stored < within ? entry.stored : within;
    if (entry.offset + entry.stored > file_size) entry.problems |= SQ_LBR_PAST_END;
    bool pad_fits = entry.pad <= most_pad && (entry.pad == 0 || entry.length > 0);
    if (!pad_fits) entry.problems |= SQ_LBR_BAD_PAD;
    entry.size = pad_fits ? entry.stored - entry.pad : entry.stored;
}

} // namespace

int sq_lbr_recognise(const unsigned char* first_sector, size_t length, uint64_t file_size,
                     sq_lbr_directory* directory) {
    if (length < SQ_LBR_ENTRY_SIZE) return SQ_LBR_NOT_LIBRARY;
    const unsigned char* entry = first_sector;
    unsigned sectors = load_short(entry + 14);
    if (entry[0] != 0x00 || !blank(entry + 1, name_bytes + extension_bytes) || load_short(entry + 12) != 0 ||
        sectors == 0)
        return SQ_LBR_NOT_LIBRARY;
    if (directory) {
        directory->sectors = sectors;
        directory->entries = sectors * SQ_LBR_ENTRIES_PER_SECTOR;
        directory->bytes = size_t(sectors) * SQ_LBR_SECTOR_SIZE;
        directory->crc = load_short(entry + 16);
    }
    return uint64_t(sectors) * SQ_LBR_SECTOR_SIZE <= file_size ? SQ_LBR_LIBRARY : SQ_LBR_DIRECTORY_PAST_END;
}

void sq_lbr_read_entry(const unsigned char* bytes, unsigned number, uint64_t file_size, sq_lbr_entry* entry) {
    sq_lbr_entry read{};
    read.number = number;
    read.status = bytes[0];
    read.state = state_of(bytes[0]);
    std::memcpy(read.stored_name, bytes + 1, sizeof read.stored_name);
    read.name_length = made_name(bytes + 1, read.name);
    read.index = load_short(bytes + 12);
    read.length = load_short(bytes + 14);
    read.crc = load_short(bytes + 16);
    read.created = load_short(bytes + 18);
    read.changed = load_short(bytes + 20);
    read.created_time = load_short(bytes + 22);
    read.changed_time = load_short(bytes + 24);
    read.pad = bytes[26];
    bool changed = read.changed != 0;
    read.dated = sq_lbr_date(changed ? read.changed : read.created,
                             changed ? read.changed_time : read.created_time, &read.date);
    place_member(read, file_size);
    *entry = read;
}

const char* sq_lbr_problem_text(unsigned problems) {
    if (problems & SQ_LBR_PAST_END) return "member runs past the end of the library";
    if (problems & SQ_LBR_BAD_PAD) return "invalid pad count";
    return problems == 0 ? "no problem" : "unknown problem";
}
