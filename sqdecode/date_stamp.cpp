// The date stamp after the end code: it counts only when its check word
// matches and its date and time are ones a clock shows.
#include "sqdecode/sqdecode.h"

namespace {

constexpr uint16_t stamp_magic = 0xFF77;

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

uint16_t word_at(const unsigned char* bytes, int index) {
    return uint16_t(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

} // namespace

int sq_read_date_stamp(const unsigned char* bytes, size_t length, sq_date_stamp* stamp) {
    if (length < SQ_DATE_STAMP_SIZE || word_at(bytes, 0) != stamp_magic) return 0;
    uint16_t date = word_at(bytes, 1), time = word_at(bytes, 2);
    if (word_at(bytes, 3) != uint16_t(stamp_magic + date + time)) return 0;
    sq_date_stamp read;
    read.year = 1980 + (date >> 9);
    read.month = (date >> 5) & 15;
    read.day = date & 31;
    read.hour = time >> 11;
    read.minute = (time >> 5) & 63;
    read.second = 2 * (time & 31);
    bool shown = read.month >= 1 && read.month <= 12 && read.day >= 1 &&
                 read.day <= days_in_month(read.year, read.month) && read.hour <= 23 && read.minute <= 59 &&
                 read.second <= 59;
    if (!shown) return 0;
    *stamp = read;
    return 1;
}
