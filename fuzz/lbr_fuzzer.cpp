// The fuzz target of the library reader: any bytes as a library file, read
// through the face alone as a front end reads it. Every entry of a
// recognised directory is read and judged, the directory's CRC and the
// first active members' are taken whole and in pieces, the overlaps of the
// active members and the directory are found, and those members' kind, text
// rule and clean-up are run on their bytes. The input lies in memory of its
// exact size, so ASan stops any read outside it; every invariant of the
// face that fails aborts the run with what it found.
#include <sqdecode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The members whose bytes are checked: each may span the whole input, so a
// directory of thousands of them would cost as many passes over it.
constexpr size_t members_checked = 16;

void require(bool holds, const char* what, uint64_t entry = 0) {
    if (holds) return;
    std::fprintf(stderr, "library reader: %s (entry %llu)\n", what, static_cast<unsigned long long>(entry));
    std::abort();
}

void check_recognition(const uint8_t* data, size_t size, int recognised, const sq_lbr_directory& directory) {
    sq_lbr_directory again{};
    // The same file size but no more than the first entry's bytes must give the same answer, which
    // shows that recognition rests on that entry alone.
    require(sq_lbr_recognise(data, std::min<size_t>(size, SQ_LBR_ENTRY_SIZE), size, &again) == recognised,
            "recognition reads more than the first entry");
    if (recognised == SQ_LBR_NOT_LIBRARY) return;
    require(directory.sectors >= 1 && directory.sectors <= 0xFFFF, "directory length out of range");
    // Four entries fill a sector of 128 bytes, so a directory of 2 sectors has 8 entries in 256
    // bytes.
    require(directory.entries == 4 * directory.sectors && directory.bytes == 128 * size_t(directory.sectors),
            "directory entries or bytes");
    // Only a directory wholly inside the file may be called a library: 2 sectors in a file of 200
    // bytes may not. The later checks read `directory.bytes` bytes and count on this.
    require((recognised == SQ_LBR_LIBRARY) == (directory.bytes <= size), "directory against the file size");
}

void check_date(const sq_lbr_entry& entry) {
    const sq_date_stamp& d = entry.date;
    // The day of the last change goes before the day of creation, which counts only when the
    // former is 0.
    unsigned days = entry.changed ? entry.changed : entry.created;
    require(entry.dated == 0 || days != 0, "dated without a day", entry.number);
    if (!entry.dated) return;
    // 65535 days from the start of 1978 end in 2157. DOS times count seconds in twos, so they are
    // even and end at 58.
    bool shown = d.year >= 1978 && d.year <= 2157 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 &&
                 d.hour <= 23 && d.minute <= 59 && d.second <= 58 && d.second % 2 == 0;
    require(shown, "a date that no clock shows", entry.number);
}

void check_entry(const sq_lbr_entry& entry, size_t size) {
    uint64_t n = entry.number;
    // 12 is a name of 8, a dot and a type of 3. The length is tested first, so that the closing
    // zero is looked for inside the name.
    require(entry.name_length <= 12 && entry.name[entry.name_length] == 0, "made name too long", n);
    for (size_t i = 0; i < entry.name_length; ++i) require((entry.name[i] & 0x80) == 0, "bit 7 in the name", n);
    require(entry.name_length == 0 || (entry.name[0] != ' ' && entry.name[entry.name_length - 1] != ' '),
            "blank at an end of the made name", n);
    // Every status but 0 and 0xFF, 0xFE for one, counts as deleted.
    int state = entry.status == 0 ? SQ_LBR_ACTIVE : entry.status == 0xFF ? SQ_LBR_UNUSED : SQ_LBR_DELETED;
    require(entry.state == state, "state of the status byte", n);
    require(entry.offset == 128 * uint64_t(entry.index) && entry.stored == 128 * uint64_t(entry.length),
            "offset or stored bytes", n);
    // Index 3 and length 2 make offset 384 and 256 stored bytes, an end at 640. In a file of 500
    // bytes that is past the end, and the checks below then allow at most 116 bytes present.
    bool past_end = entry.offset + entry.stored > size;
    require(bool(entry.problems & SQ_LBR_PAST_END) == past_end, "past the end", n);
    require(entry.present <= entry.stored && (past_end || entry.present == entry.stored), "present bytes", n);
    require(entry.present == 0 || entry.offset + entry.present <= size, "present bytes outside the file", n);
    // The pad is the unused part of the last sector, so it is under 128 and needs a sector to lie
    // in. With length 2, a pad of 100 leaves a size of 156; a pad of 200 is refused and the size
    // stays 256.
    bool bad_pad = entry.pad > 127 || (entry.pad > 0 && entry.length == 0);
    require(bool(entry.problems & SQ_LBR_BAD_PAD) == bad_pad, "pad count", n);
    require(entry.size == (bad_pad ? entry.stored : entry.stored - entry.pad), "member size", n);
    require((entry.problems & ~(SQ_LBR_PAST_END | SQ_LBR_BAD_PAD)) == 0, "unknown problem", n);
    check_date(entry);
}

unsigned crc_in_sectors(const uint8_t* bytes, size_t length) {
    unsigned crc = 0;
    for (size_t at = 0; at < length; at += SQ_LBR_SECTOR_SIZE)
        crc = sq_crc16(crc, bytes + at, std::min<size_t>(SQ_LBR_SECTOR_SIZE, length - at));
    return crc;
}

// The clean-up of the member's bytes in one call into another buffer, and
// in two pieces in place, give the same text.
void check_text(const uint8_t* bytes, size_t length, size_t cut, uint64_t n) {
    // The answer is not used: the call is made for the reads it does within `length`.
    sq_looks_like_text(bytes, length);
    // One byte more than the text in both buffers, as `sq_text_finish` may still write after the
    // last piece.
    std::vector<uint8_t> apart(length + 1), in_place(bytes, bytes + length);
    in_place.push_back(0);
    sq_text_cleaner whole, pieces;
    sq_text_start(&whole);
    sq_text_start(&pieces);
    size_t given = sq_clean_text(&whole, bytes, length, apart.data());
    given += sq_text_finish(&whole, apart.data() + given);
    // `check_member` cuts within the bytes present, which can be more than the text: with 256
    // present and a pad of 100, a cut at 200 becomes 156.
    cut = std::min(cut, length);
    size_t first = sq_clean_text(&pieces, in_place.data(), cut, in_place.data());
    // Copied only after the first piece is cleaned, so that a write past `cut` could spoil these
    // bytes and show in the comparison.
    std::vector<uint8_t> second(in_place.begin() + ptrdiff_t(cut), in_place.end());
    size_t later = sq_clean_text(&pieces, second.data(), length - cut, second.data());
    later += sq_text_finish(&pieces, second.data() + later);
    std::vector<uint8_t> joined(in_place.begin(), in_place.begin() + ptrdiff_t(first));
    joined.insert(joined.end(), second.begin(), second.begin() + ptrdiff_t(later));
    require(joined == std::vector<uint8_t>(apart.begin(), apart.begin() + ptrdiff_t(given)),
            "the clean-up differs with the cut", n);
}

void check_member(const uint8_t* data, const sq_lbr_entry& entry) {
    const uint8_t* sectors = data + entry.offset;
    size_t present = size_t(entry.present);
    // The recorded CRC serves as a cut that varies with the input yet repeats with it. The modulus
    // lets either piece be empty; 0x1234 with 256 bytes present cuts at 34.
    size_t cut = present > 0 ? entry.crc % (present + 1) : 0;
    unsigned whole = present > 0 ? sq_crc16(0, sectors, present) : 0;
    require(crc_in_sectors(sectors, present) == whole, "CRC in sectors", entry.number);
    require(sq_crc16(sq_crc16(0, sectors, cut), sectors + cut, present - cut) == whole, "CRC in two pieces",
            entry.number);
    sq_crc_verdict verdict = sq_crc_check(entry.crc, whole);
    // A recorded 0 means that no CRC was recorded, even where the computed one is 0 too.
    require(verdict == (entry.crc == 0 ? SQ_CRC_NOT_RECORDED : entry.crc == whole ? SQ_CRC_OK : SQ_CRC_MISMATCH),
            "CRC verdict", entry.number);
    // Leaves out both the pad and what the file lacks: a size of 156 with 116 bytes present gives
    // 116.
    size_t length = size_t(std::min(entry.size, entry.present));
    sq_member_kind kind = sq_member_kind_of(sectors, length);
    // A text that begins with 'u' is taken as the one for a kind without a name, so no named
    // kind's text may begin with it.
    require(sq_member_kind_text(kind)[0] != 'u', "a kind without a name", entry.number);
    check_text(sectors, length, cut, entry.number);
}

bool share_a_sector(const sq_lbr_extent& a, const sq_lbr_extent& b) {
    // The ends are exclusive: sectors 2 to 4 and an extent at 5 only touch. An extent of length 0
    // shares a sector with none.
    return std::max(a.index, b.index) < std::min(a.index + a.length, b.index + b.length);
}

void check_overlaps(std::vector<sq_lbr_extent>& extents) {
    // The call works on `extents` in place, so the copy is what shows whether order and values
    // came back unchanged.
    std::vector<sq_lbr_extent> given = extents;
    size_t overlapping = sq_lbr_find_overlaps(extents.data(), extents.size());
    size_t marked = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        const sq_lbr_extent& extent = extents[i];
        require(extent.entry == given[i].entry && extent.index == given[i].index &&
                    extent.length == given[i].length, "extents not back in entry order", extent.entry);
        if (extent.with == SQ_LBR_NO_OVERLAP) continue;
        ++marked;
        // `with` holds an entry number, not a position in the list; deleted and unused entries
        // leave gaps between the two.
        auto with = std::find_if(extents.begin(), extents.end(),
                                 [&](const sq_lbr_extent& other) { return other.entry == extent.with; });
        require(with != extents.end() && share_a_sector(extent, *with), "an overlap that is none", extent.entry);
    }
    require(marked == overlapping, "overlap count");
    // The check below compares every pair, so its cost grows with the square of the count.
    if (extents.size() > 200) return;
    for (const sq_lbr_extent& extent : extents) {
        bool any = false;
        for (const sq_lbr_extent& other : extents)
            any = any || (&other != &extent && share_a_sector(extent, other));
        require(any == (extent.with != SQ_LBR_NO_OVERLAP), "an overlap missed or made up", extent.entry);
    }
}

void check_directory_crc(const uint8_t* data, const sq_lbr_directory& directory) {
    unsigned whole = sq_lbr_directory_crc(0, data, directory.bytes, 0);
    size_t cut = directory.crc % (directory.bytes + 1);
    // The last argument is where the piece begins in the directory. By it the CRC's own word,
    // bytes 16 and 17, is found in either piece, or across both when the cut is 17.
    unsigned pieces = sq_lbr_directory_crc(sq_lbr_directory_crc(0, data, cut, 0), data + cut, directory.bytes - cut, cut);
    require(pieces == whole, "directory CRC in two pieces");
    std::vector<uint8_t> zeroed(data, data + directory.bytes);
    // The directory's CRC is taken with its own word as zero. A directory has at least one sector,
    // so both bytes exist.
    zeroed[16] = zeroed[17] = 0;
    require(sq_crc16(0, zeroed.data(), zeroed.size()) == whole, "directory CRC with its own word");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sq_lbr_directory directory{};
    int recognised = sq_lbr_recognise(data, size, size, &directory);
    check_recognition(data, size, recognised, directory);
    if (recognised != SQ_LBR_LIBRARY) {
        // A directory cut short by the end of the file comes here too, since reading its entries
        // would leave the input.
        check_text(data, size, size / 2, 0);
        return 0;
    }
    check_directory_crc(data, directory);
    std::vector<sq_lbr_extent> extents;
    for (unsigned number = 0; number < directory.entries; ++number) {
        sq_lbr_entry entry;
        sq_lbr_read_entry(data + size_t(number) * SQ_LBR_ENTRY_SIZE, number, size, &entry);
        check_entry(entry, size);
        // Entry 0 is the directory itself; its extent is added after the loop.
        if (number == 0 || entry.state != SQ_LBR_ACTIVE) continue;
        // Only the costly checks stop at the limit; further active members still join the overlap
        // search.
        if (extents.size() < members_checked) check_member(data, entry);
        extents.push_back({number, entry.index, entry.length, 0});
    }
    // Put in front to keep the list in entry order. The directory starts at sector 0, so a member
    // whose index lies below `directory.sectors` overlaps it.
    extents.insert(extents.begin(), {0, 0, directory.sectors, 0});
    check_overlaps(extents);
    return 0;
}
