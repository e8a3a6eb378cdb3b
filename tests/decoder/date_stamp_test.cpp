// The date stamp after the end code through the face: it counts only with
// its check word and a date and time that a clock shows.
#include <gtest/gtest.h>
#include <sqdecode.h>

#include <vector>

#include "tests/support/squeezed_file.h"

namespace {

// Lays out the eight bytes of a stamp as four words: 0xFF77, the date, the time, and the sum of
// those three modulo 65536. For January 1st 1990 at midnight the date is 0x1421 and the sum
// 0x11398, so the check word is 0x1398. A nonzero check_off spoils that word alone.
BYTES stamp_bytes(uint16_t date, uint16_t time, int check_off = 0) {
    uint16_t words[4] = {0xFF77, date, time, uint16_t(0xFF77 + date + time + check_off)};
    BYTES bytes(8);
    // Low byte first: bytes 0 and 1 come from word 0, shifted by 0 and then by 8.
    for (int i = 0; i < 8; ++i) bytes[size_t(i)] = uint8_t(words[i / 2] >> (8 * (i % 2)));
    return bytes;
}

// Leaves seven of a stamp's eight bytes; the input must not be empty, for pop_back needs a byte to
// drop.
BYTES cut_short(BYTES bytes) {
    bytes.pop_back();
    return bytes;
}

// Nothing is checked here, so that month 13 or day 0 can be packed as they are. March 14th 1987
// gives 7 << 9 | 3 << 5 | 14, which is 0x0E6E.
constexpr uint16_t dos_date(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }
// Seconds are kept in twos, so an odd second would come back one less. Second 60 becomes 30 and
// hour 24 stays 24; both fit their five bits and reach the reader as values out of range.
constexpr uint16_t dos_time(int hour, int minute, int second) {
    return uint16_t(hour << 11 | minute << 5 | second / 2);
}

std::vector<int> fields(const sq_date_stamp& stamp) {
    return {stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second};
}

TEST(DateStamp, IsReadAsAClockShowsIt) {
    BYTES bytes = JOINED(stamp_bytes(dos_date(1987, 3, 14), dos_time(12, 30, 58)), BYTES{1, 2, 3});
    sq_date_stamp stamp;
    ASSERT_EQ(sq_read_date_stamp(bytes.data(), bytes.size(), &stamp), 1) << "bytes after the stamp do not matter";
    EXPECT_EQ(fields(stamp), (std::vector<int>{1987, 3, 14, 12, 30, 58}));
}

TEST(DateStamp, CountsOnlyWithItsCheckWordAndADateAClockShows) {
    // The case with another first word carries 0x1398, the sum that goes with 0xFF77, after a
    // first word of 0xFF76.
    const struct {
        const char* label;
        BYTES bytes;
        int present;
    } cases[] = {
        {"the last day DOS has", stamp_bytes(dos_date(2107, 12, 31), dos_time(23, 59, 58)), 1},
        {"a leap day", stamp_bytes(dos_date(2000, 2, 29), 0), 1},
        {"no leap day", stamp_bytes(dos_date(1981, 2, 29), 0), 0},
        {"no leap day in a century", stamp_bytes(dos_date(2100, 2, 29), 0), 0},
        {"April 31", stamp_bytes(dos_date(1990, 4, 31), 0), 0},
        {"month 0", stamp_bytes(dos_date(1990, 0, 1), 0), 0},
        {"month 13", stamp_bytes(dos_date(1990, 13, 1), 0), 0},
        {"day 0", stamp_bytes(dos_date(1990, 1, 0), 0), 0},
        {"hour 24", stamp_bytes(dos_date(1990, 1, 1), dos_time(24, 0, 0)), 0},
        {"minute 60", stamp_bytes(dos_date(1990, 1, 1), dos_time(0, 60, 0)), 0},
        {"second 60", stamp_bytes(dos_date(1990, 1, 1), dos_time(0, 0, 60)), 0},
        {"a check word off by one", stamp_bytes(dos_date(1990, 1, 1), 0, 1), 0},
        {"another first word", {0x76, 0xFF, 0x21, 0x14, 0, 0, 0x98, 0x13}, 0},
        {"cut short", cut_short(stamp_bytes(dos_date(1990, 1, 1), 0)), 0},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        // Six different values, none of them 0, so that a refused stamp which cleared or half
        // filled the structure would show.
        const sq_date_stamp before = {1, 2, 3, 4, 5, 6};
        sq_date_stamp stamp = before;
        EXPECT_EQ(sq_read_date_stamp(c.bytes.data(), c.bytes.size(), &stamp), c.present) << c.label;
        if (c.present == 0) {
            EXPECT_EQ(fields(stamp), fields(before)) << c.label << ": left as it was";
        }
    }
}

} // namespace
