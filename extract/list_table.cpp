// The cells of the table, and its columns: numbers to the right, text to
// the left, two blanks between, widths counted in characters of UTF-8. The
// cells are made twice, once for the widths and once for the lines.
#include "extract/list_table.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "extract/shown_name.h"

namespace {

// Keeps plain values for each result and makes text of them only in print, which goes over the
// rows twice: first to find the widths, then to write lines padded to them. add also sums the
// sizes, from which total makes the last line. Both passes must make the same cells, since a cell
// wider than its column would make the pad's unsigned length wrap around.
constexpr size_t name_column = 8;
constexpr bool right_aligned[] = {true, true, true, false, false, false, false, false, false, false};
constexpr size_t piece_size = 64 * 1024; // of the text that goes to standard output at once

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a character:
// the two bytes C3 A9 count as one.
size_t characters(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string ratio(uint64_t packed, uint64_t restored) {
    // An empty result would divide by zero, so it gives 0.0. The sizes become doubles before the
    // subtraction because packing can add bytes: 600 of 1000 gives 40.0%, 1200 of 1000 gives
    // -20.0%.
    double saved = restored == 0 ? 0.0 : (double(restored) - double(packed)) * 100.0 / double(restored);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", saved);
    return text;
}

const char* verdict(sq_crc_verdict crc) {
    return crc == SQ_CRC_OK ? "ok" : crc == SQ_CRC_MISMATCH ? "bad" : "-";
}

std::string number(uint64_t value) { return std::to_string(value); }

} // namespace

void list_table::add(const file_result& result, const std::string& label) {
    // The values follow the order of row's fields. The name passes through shown_name here, while
    // the label is stored as it comes.
    rows_.push_back({result.packed, result.length, result.kind, result.crc, result.checksum_ok, result.date,
                     shown_name(result.name), label});
    packed_ += result.packed;
    restored_ += result.length;
}

list_table::cells list_table::cells_of(const row& listed) const {
    std::string date = "-", time;
    if (const std::optional<sq_date_stamp>& when = listed.date) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", when->year, when->month, when->day);
        date = text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", when->hour, when->minute, when->second);
        time = text;
    }
    // checksum_ok counts only for a squeezed member; other kinds get "-" whatever it holds.
    bool squeezed = listed.kind == SQ_MEMBER_SQUEEZED;
    return {number(listed.packed), number(listed.restored), ratio(listed.packed, listed.restored),
            sq_member_kind_text(listed.kind), verdict(listed.crc), squeezed ? (listed.checksum_ok ? "ok" : "bad") : "-",
            date, time, listed.name, listed.label};
}

list_table::cells list_table::total() const {
    cells sums{number(packed_), number(restored_), ratio(packed_, restored_)};
    // The cells not set here stay empty, so the totals show nothing under kind, crc or date.
    sums[name_column] = std::to_string(rows_.size()) + (rows_.size() == 1 ? " file" : " files");
    return sums;
}

void list_table::print(run_report& report) const {
    const cells heading = {"packed", "restored", "ratio", "kind", "crc", "check", "date", "time", "name", "input"};
    std::array<size_t, columns> widths{};
    auto widen = [&](const cells& line) {
        for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], characters(line[c]));
    };
    widen(heading);
    for (const row& listed : rows_) widen(cells_of(listed));
    // A sum can be wider than any row's number, so the totals widen the columns too.
    widen(total());
    std::string text;
    auto put = [&](const cells& line) {
        size_t start = text.size();
        for (size_t c = 0; c < columns; ++c) {
            std::string pad(widths[c] - characters(line[c]), ' ');
            if (c > 0) text += "  ";
            text += right_aligned[c] ? pad + line[c] : line[c] + pad;
        }
        while (text.size() > start && text.back() == ' ') text.pop_back();
        text += '\n';
        // Shorter text waits for more lines; the print after the last line sends what is left.
        if (text.size() < piece_size) return;
        report.print(text);
        text.clear();
    };
    put(heading);
    for (const row& listed : rows_) put(cells_of(listed));
    put(total());
    report.print(text);
}
