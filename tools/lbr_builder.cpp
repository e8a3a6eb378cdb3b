// The library builder: the directory is written first with every entry but
// the CRCs, the members are laid and the file cut, then the members' CRCs
// and last the directory's go into their entries.
#include "tools/lbr_builder.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Builds a library image in memory. BUILD_LBR sizes the directory, LAY_MEMBERS puts the padded
// data behind it and reports each member's place, and the file is then cut or extended. The
// directory is filled in a buffer of its own and copied over the front last, so it wins over a
// member laid on its sectors, and its CRC covers the whole directory even when the file is cut
// short.
constexpr uint8_t PAD_BYTE = 0x1A;

// What the entry will record, which differs from what was written when a member overrides its
// length.
struct PLACED {
    uint16_t index;
    uint16_t sectors;
};

// Low byte first: 0x1234 is stored as 34 12.
void PUT_WORD(uint8_t* at, uint16_t word) {
    at[0] = uint8_t(word & 0xFF);
    at[1] = uint8_t(word >> 8);
}

// Rounds up: 0 bytes take 0 sectors, 128 take 1 and 129 take 2.
size_t SECTORS_OF(size_t bytes) { return (bytes + LBR_SECTOR - 1) / LBR_SECTOR; }

BYTES PADDED(const BYTES& data) {
    BYTES padded = data;
    padded.resize(SECTORS_OF(data.size()) * LBR_SECTOR, PAD_BYTE);
    return padded;
}

// Leaves bytes 16 and 17 for the CRC, put in later, and doesn't touch 27 to 31, so the entry must
// start out zeroed. Both day words come before both time words.
void PUT_ENTRY(uint8_t* entry, uint8_t status, const LBR_NAME& name, PLACED place, uint8_t pad, LBR_DATE created,
               LBR_DATE changed) {
    entry[0] = status;
    std::copy(name.begin(), name.end(), entry + 1);
    PUT_WORD(entry + 12, place.index);
    PUT_WORD(entry + 14, place.sectors);
    PUT_WORD(entry + 18, created.days);
    PUT_WORD(entry + 20, changed.days);
    PUT_WORD(entry + 22, created.time);
    PUT_WORD(entry + 24, changed.time);
    entry[26] = pad;
}

void PUT_UNUSED(uint8_t* entry) {
    entry[0] = 0xFF;
    std::fill(entry + 1, entry + 12, uint8_t(' '));
}

// Lays each member's padded sectors, in the layout's order; gives where each
// one went.
std::vector<PLACED> LAY_MEMBERS(const LBR_LAYOUT& layout, size_t directory_sectors, BYTES& file) {
    std::vector<size_t> order = layout.order;
    if (order.empty())
        for (size_t i = 0; i < layout.members.size(); ++i) order.push_back(i);
    // A member that the order leaves out keeps index 0 and length 0, but still gets its entry.
    std::vector<PLACED> placed(layout.members.size(), PLACED{0, 0});
    size_t next = directory_sectors;
    for (size_t m : order) {
        const LBR_MEMBER& member = layout.members[m];
        // A given index makes the gap irrelevant. Otherwise, after a 2-sector directory, a member
        // of 300 bytes takes sectors 2 to 4, and one with a gap of 2 follows at 7.
        size_t index = member.index ? *member.index : next + member.gap_before;
        BYTES padded = PADDED(member.data);
        size_t at = index * LBR_SECTOR;
        // The file only grows here, so gaps read as 0 and a member laid lower down overwrites
        // without shortening what lies beyond.
        if (file.size() < at + padded.size()) file.resize(at + padded.size(), 0);
        std::copy(padded.begin(), padded.end(), file.begin() + ptrdiff_t(at));
        // Advances by the sectors really written; a recorded length that lies does not shift the
        // next member.
        next = index + SECTORS_OF(member.data.size());
        if (index > 0xFFFF || SECTORS_OF(member.data.size()) > 0xFFFF)
            throw std::length_error("a member that a directory's words cannot place");
        placed[m] = {uint16_t(index), uint16_t(member.length ? *member.length : SECTORS_OF(member.data.size()))};
    }
    return placed;
}

} // namespace

// Each byte enters at the top of the register. For the single byte 0x01 the register is 0x0100,
// seven shifts make it 0x8000, and the eighth drops the top bit and leaves 0x1021. No bytes give
// 0.
uint16_t LBR_CRC(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc = uint16_t(crc ^ bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

// Splits at the first dot, so a later dot counts as part of the extension. An empty name gives 11
// blanks, as the directory's own entry needs.
LBR_NAME LBR_NAME_OF(std::string_view name) {
    LBR_NAME stored;
    stored.fill(' ');
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot), extension = dot == name.npos ? "" : name.substr(dot + 1);
    std::copy_n(base.begin(), std::min<size_t>(base.size(), 8), stored.begin());
    std::copy_n(extension.begin(), std::min<size_t>(extension.size(), 3), stored.begin() + 8);
    return stored;
}

// Starting from the day of the month makes 1978-01-01 day 1. For 1980-03-01 it is 730 for two
// years, 31 and 29 for the months and 1, so 791.
uint16_t LBR_DAYS(int year, int month, int day) {
    static const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto leap = [](int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); };
    int days = day;
    for (int y = 1978; y < year; ++y) days += leap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m) days += days_in[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    return uint16_t(days);
}

// Seconds are stored halved, so an odd one is lost: 13:45:30 is 26624 + 1440 + 15 = 28079.
uint16_t DOS_TIME(int hour, int minute, int second) { return uint16_t(hour << 11 | minute << 5 | second / 2); }

BYTES BUILD_LBR(const LBR_LAYOUT& layout) {
    // The extra entry is the directory's own, entry 0. Five members need 6 entries, 192 bytes, so
    // 2 sectors with room for 8.
    size_t entries = std::max(layout.entries, layout.members.size() + 1);
    size_t directory_sectors = SECTORS_OF(entries * LBR_ENTRY);
    if (directory_sectors > 0xFFFF) throw std::length_error("more entries than a directory holds");
    BYTES file(directory_sectors * LBR_SECTOR, 0);
    std::vector<PLACED> placed = LAY_MEMBERS(layout, directory_sectors, file);
    if (layout.cut_to) file.resize(*layout.cut_to, 0);
    BYTES directory(directory_sectors * LBR_SECTOR, 0);
    uint16_t recorded_sectors = layout.directory_sectors ? *layout.directory_sectors : uint16_t(directory_sectors);
    PUT_ENTRY(directory.data(), 0x00, LBR_NAME_OF(""), {0, recorded_sectors}, 0, layout.created, layout.changed);
    // Fills the slots up to the end of the last sector, four to a sector, including those gained
    // by rounding up.
    for (size_t e = layout.members.size() + 1; e < directory_sectors * 4; ++e) PUT_UNUSED(&directory[e * LBR_ENTRY]);
    for (size_t m = 0; m < layout.members.size(); ++m) {
        const LBR_MEMBER& member = layout.members[m];
        uint8_t* entry = &directory[(m + 1) * LBR_ENTRY];
        // Between 0 and 127: 300 bytes fill 3 sectors, 384 bytes, with a pad of 84.
        size_t pad = SECTORS_OF(member.data.size()) * LBR_SECTOR - member.data.size();
        PUT_ENTRY(entry, member.status, member.stored_name ? *member.stored_name : LBR_NAME_OF(member.name),
                  placed[m], member.pad ? *member.pad : uint8_t(pad), member.created, member.changed);
        BYTES padded = PADDED(member.data);
        uint16_t crc = layout.record_crcs ? LBR_CRC(padded.data(), padded.size()) : 0;
        PUT_WORD(entry + 16, member.crc ? *member.crc : crc);
    }
    uint16_t directory_crc = layout.record_crcs ? LBR_CRC(directory.data(), directory.size()) : 0;
    PUT_WORD(&directory[16], layout.directory_crc ? *layout.directory_crc : directory_crc);
    // A file cut shorter than its directory takes only the part that fits.
    std::copy_n(directory.begin(), std::min(directory.size(), file.size()), file.begin());
    return file;
}
