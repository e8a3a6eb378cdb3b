// The table of -l: a row for each file and member restored to its end, held
// until the table is printed so that every column is as wide as its widest
// cell: the packed size (a member's bytes in its library), the restored
// size, the ratio (the share of the restored size that packing saved), the
// kind, the library's CRC and the squeezed file's checksum (ok, bad, or -
// where there is none), the date and time that the file gets, its name and
// the input; then the totals. A row keeps its values, about a hundred bytes,
// and its cells are made as the table is printed.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "extract/file_driver.h"
#include "extract/report.h"

class list_table {
public:
    // A row of `result`, the file or member that messages name `label`.
    void add(const file_result& result, const std::string& label);
    // The whole table on standard output, the heading first and the totals
    // last, a piece at a time.
    void print(run_report& report) const;

private:
    static constexpr size_t columns = 10;
    using cells = std::array<std::string, columns>;

    struct row {
        uint64_t packed, restored;
        sq_member_kind kind;
        sq_crc_verdict crc;
        bool checksum_ok;
        std::optional<sq_date_stamp> date;
        std::string name;  // shown safely
        std::string label; // shown safely
    };

    cells cells_of(const row& listed) const;
    cells total() const;

    std::vector<row> rows_;
    uint64_t packed_ = 0, restored_ = 0;
};
