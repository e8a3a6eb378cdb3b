// Reads and checks the date stamp.
#include "extract/date_stamp.h"

namespace {

// Turns raw bytes into a calendar date and time, marked present only after the length, marker, sum
// and field ranges have passed, in that order.
constexpr uint16_t STAMP_MAGIC = 0xFF77;

int DAYS_IN_MONTH(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

uint16_t WORD_AT(const uint8_t* bytes, int index) { return uint16_t(bytes[2 * index] | bytes[2 * index + 1] << 8); }

} // namespace

DATE_STAMP READ_DATE_STAMP(const uint8_t* bytes, size_t length) {
    DATE_STAMP stamp;
    if (length < DATE_STAMP_SIZE || WORD_AT(bytes, 0) != STAMP_MAGIC) return stamp;
    uint16_t date = WORD_AT(bytes, 1), time = WORD_AT(bytes, 2);
    // The cast drops the carry that int arithmetic keeps: 0xFF77 + 0x5000 + 0x1000 is 0x15F77,
    // compared as 0x5F77.
    if (WORD_AT(bytes, 3) != uint16_t(STAMP_MAGIC + date + time)) return stamp;
    stamp.year = 1980 + (date >> 9);
    stamp.month = (date >> 5) & 15;
    stamp.day = date & 31;
    stamp.hour = time >> 11;
    stamp.minute = (time >> 5) & 63;
    stamp.second = 2 * (time & 31);
    // The month's range is tested first because DAYS_IN_MONTH indexes its table with month - 1; a
    // refused stamp keeps its decoded fields.
    stamp.present = stamp.month >= 1 && stamp.month <= 12 && stamp.day >= 1 &&
                    stamp.day <= DAYS_IN_MONTH(stamp.year, stamp.month) && stamp.hour <= 23 && stamp.minute <= 59 &&
                    stamp.second <= 59;
    return stamp;
}
