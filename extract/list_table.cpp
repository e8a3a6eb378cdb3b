// The cells of the table, and its columns: numbers to the right, text to
// the left, two blanks between, widths counted in characters of UTF-8.
#include "extract/list_table.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "extract/shown_name.h"

namespace {

constexpr size_t name_column = 8;
constexpr bool right_aligned[] = {true, true, true, false, false, false, false, false, false, false};

size_t characters(const std::string& text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

std::string ratio(uint64_t packed, uint64_t restored) {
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
    std::string date = "-", time;
    if (const std::optional<sq_date_stamp>& when = result.date) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", when->year, when->month, when->day);
        date = text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", when->hour, when->minute, when->second);
        time = text;
    }
    bool squeezed = result.kind == SQ_MEMBER_SQUEEZED;
    rows_.push_back({number(result.packed), number(result.length), ratio(result.packed, result.length),
                     sq_member_kind_text(result.kind), verdict(result.crc),
                     squeezed ? (result.checksum_ok ? "ok" : "bad") : "-", date, time, shown_name(result.name), label});
    packed_ += result.packed;
    restored_ += result.length;
}

std::string list_table::text() const {
    std::vector<row> all;
    all.push_back({"packed", "restored", "ratio", "kind", "crc", "check", "date", "time", "name", "input"});
    all.insert(all.end(), rows_.begin(), rows_.end());
    row total{number(packed_), number(restored_), ratio(packed_, restored_)};
    total[name_column] = std::to_string(rows_.size()) + (rows_.size() == 1 ? " file" : " files");
    all.push_back(total);
    std::array<size_t, columns> widths{};
    for (const row& cells : all)
        for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], characters(cells[c]));
    std::string table;
    for (const row& cells : all) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            std::string pad(widths[c] - characters(cells[c]), ' ');
            if (c > 0) line += "  ";
            line += right_aligned[c] ? pad + cells[c] : cells[c] + pad;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        table += line + "\n";
    }
    return table;
}
