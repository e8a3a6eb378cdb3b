// What the suites of sqextract build their inputs from and look at in the
// files left: a squeezed file with a date stamp, a local time as a clock
// gives it, and a file's modification time.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "tests/support/program_run.h"

// The squeezed file with the date stamp after it: 0xFF77, a DOS date, a DOS
// time and their sum, `check_off` added to the sum.
inline BYTES STAMPED(const BYTES& squeezed, uint16_t date, uint16_t time, int check_off = 0) {
    uint16_t words[4] = {0xFF77, date, time, uint16_t(0xFF77 + date + time + check_off)};
    BYTES stamped = squeezed;
    for (uint16_t word : words) {
        stamped.push_back(uint8_t(word & 0xFF));
        stamped.push_back(uint8_t(word >> 8));
    }
    return stamped;
}

// A DOS date (years since 1980) and time (seconds / 2).
constexpr uint16_t DOS_DATE_OF(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }
constexpr uint16_t DOS_TIME_OF(int hour, int minute, int second) {
    return uint16_t(hour << 11 | minute << 5 | second / 2);
}

// The time of a local date and time.
inline time_t LOCAL_TIME(int year, int month, int day, int hour, int minute, int second) {
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return mktime(&local);
}

inline time_t MODIFIED(const std::string& path) {
    struct stat facts;
    if (lstat(path.c_str(), &facts) != 0) return -1;
    return facts.st_mtim.tv_sec;
}
