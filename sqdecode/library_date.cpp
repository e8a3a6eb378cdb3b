// The dates of library entries: CP/M's day count and a DOS time.
#include "sqdecode/calendar.h"
#include "sqdecode/sqdecode.h"

using namespace sq;

int sq_lbr_date(unsigned days, unsigned time, sq_date_stamp* stamp) {
    if (days == 0 || days > 0xFFFF || time > 0xFFFF) return 0;
    sq_date_stamp read;
    if (!take_dos_time(uint16_t(time), read)) return 0;
    take_cpm_day(days, read);
    *stamp = read;
    return 1;
}
