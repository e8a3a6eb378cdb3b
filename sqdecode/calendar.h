// Dates and times as a clock shows them: the DOS time of date stamps and
// library entries, and the days that CP/M counts from 1977-12-31.
#pragma once
#include <cstdint>

#include "sqdecode/sqdecode.h"

namespace sq {

int days_in_month(int year, int month);

// The hours, minutes and seconds of a DOS time (bits 15-11 hours, 10-5
// minutes, 4-0 seconds / 2) into `stamp`; true when a clock shows them.
bool take_dos_time(uint16_t time, sq_date_stamp& stamp);

// The year, month and day of CP/M's day `days` (day 1 is 1978-01-01) into
// `stamp`; `days` is at least 1.
void take_cpm_day(unsigned days, sq_date_stamp& stamp);

} // namespace sq
