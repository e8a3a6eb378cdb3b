// The calendar of the Gregorian rules, for the dates of date stamps and of
// library entries.
#include "sqdecode/calendar.h"

namespace sq {
namespace {

bool leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

} // namespace

int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

bool take_dos_time(uint16_t time, sq_date_stamp& stamp) {
    stamp.hour = time >> 11;
    stamp.minute = (time >> 5) & 63;
    stamp.second = 2 * (time & 31);
    return stamp.hour <= 23 && stamp.minute <= 59 && stamp.second <= 59;
}

// Whole years first, then whole months: at most 180 years and 12 months for
// the 65535 days that a word counts.
void take_cpm_day(unsigned days, sq_date_stamp& stamp) {
    unsigned left = days - 1;
    int year = 1978;
    for (unsigned in_year = 365; left >= in_year; in_year = leap_year(year) ? 366 : 365) {
        left -= in_year;
        ++year;
    }
    int month = 1;
    for (; left >= unsigned(days_in_month(year, month)); ++month) left -= unsigned(days_in_month(year, month));
    stamp.year = year;
    stamp.month = month;
    stamp.day = int(left) + 1;
}

} // namespace sq
