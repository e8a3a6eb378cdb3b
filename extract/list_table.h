// The table of -l: a row for each file and member restored to its end, held
// until the table is printed so that every column is as wide as its widest
// cell: the packed size (a member's bytes in its library), the restored
// size, the ratio (the share of the restored size that packing saved), the
// kind, the library's CRC and the squeezed file's checksum (ok, bad, or -
// where there is none), the date and time that the file gets, its name and
// the input; then the totals.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "extract/file_driver.h"

class list_table {
public:
    // A row of `result`, the file or member that messages name `label`.
    void add(const file_result& result, const std::string& label);
    // The whole table, the heading first and the totals last.
    std::string text() const;

private:
    static constexpr size_t columns = 10;
    using row = std::array<std::string, columns>;

    std::vector<row> rows_;
    uint64_t packed_ = 0, restored_ = 0;
};
