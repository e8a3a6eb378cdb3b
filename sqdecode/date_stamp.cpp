// The date stamp after the end code: it counts only when its check word
// matches and its date and time are ones a clock shows.
#include "sqdecode/calendar.h"
#include "sqdecode/sqdecode.h"
#include "sqdecode/words.h"

using namespace sq;

namespace {

constexpr uint16_t stamp_magic = 0xFF77;

uint16_t word_at(const unsigned char* bytes, int index) { return load_short(bytes + 2 * index); }

} // namespace

int sq_read_date_stamp(const unsigned char* bytes, size_t length, sq_date_stamp* stamp) {
    if (length < SQ_DATE_STAMP_SIZE || word_at(bytes, 0) != stamp_magic) return 0;
    uint16_t date = word_at(bytes, 1), time = word_at(bytes, 2);
    if (word_at(bytes, 3) != uint16_t(stamp_magic + date + time)) return 0;
    sq_date_stamp read;
    read.year = 1980 + (date >> 9);
    read.month = (date >> 5) & 15;
    read.day = date & 31;
    bool shown = take_dos_time(time, read) && read.month >= 1 && read.month <= 12 && read.day >= 1 &&
                 read.day <= days_in_month(read.year, read.month);
    if (!shown) return 0;
    *stamp = read;
    return 1;
}
