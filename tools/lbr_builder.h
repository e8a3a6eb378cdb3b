// The project's own builder of CP/M libraries (.LBR), written from the
// format: a directory of 32-byte entries in the first sectors, the members
// in 128-byte sectors after it. It makes the libraries of the tests and the
// fuzz seeds, good ones and, through the fields that override what the data
// call for, damaged ones: members past the end, overlapping, in another
// order than the directory, with gaps between them, a wrong CRC, a pad count
// above 127, deleted and unused entries, thousands of entries.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/squeezer.h"

constexpr size_t LBR_SECTOR = 128;
constexpr size_t LBR_ENTRY = 32;

using LBR_NAME = std::array<uint8_t, 11>;

// A date as a library records it: days since 1977-12-31 (0 unknown) and a
// DOS time.
struct LBR_DATE {
    uint16_t days = 0;
    uint16_t time = 0;
};

struct LBR_MEMBER {
    std::string name{}; // NAME.EXT, as it goes into the entry (see LBR_NAME_OF)
    BYTES data{};
    uint8_t status = 0x00;
    LBR_DATE created{}, changed{};
    // What the entry records instead of what the data call for.
    std::optional<LBR_NAME> stored_name{}; // the 11 bytes as they stand (bit 7, any byte)
    std::optional<uint16_t> index{};       // laid at this sector, over whatever lies there
    std::optional<uint16_t> length{};      // this many sectors recorded; the data's sectors are written
    std::optional<uint8_t> pad{};          // this pad count recorded
    std::optional<uint16_t> crc{};         // this CRC recorded (0: none)
    uint16_t gap_before = 0;               // unassigned sectors left before it
};

struct LBR_LAYOUT {
    std::vector<LBR_MEMBER> members{};           // entries 1, 2, ... in directory order
    size_t entries = 0;                          // the directory's entries, at least the members' and its
                                                 // own, rounded up to whole sectors; the rest are unused
    std::vector<size_t> order{};                 // the members in the order they lie in the file (indexes
                                                 // into members), each after the one before; empty:
                                                 // directory order
    bool record_crcs = true;                     // the members' and the directory's CRCs are recorded
    std::optional<uint16_t> directory_crc{};     // this directory CRC recorded instead
    std::optional<uint16_t> directory_sectors{}; // this directory length recorded in entry 0
    std::optional<uint64_t> cut_to{};            // the file cut to this many bytes (or filled with 0)
    LBR_DATE created{}, changed{};               // the directory's dates
};

// The library's bytes. Members are laid from the sector after the
// directory on, in `order`, each with its data padded to whole sectors with
// 0x1A; one with an index is laid there instead and the next goes on after
// it. A member's CRC is that of its own padded sectors (so one laid over by
// another no longer matches); the directory's is taken last, with its own
// word as 0. A directory of more than 65535 sectors, or a member beyond
// sector 65535, is thrown as std::length_error.
BYTES BUILD_LBR(const LBR_LAYOUT& layout);

// CRC-16/XMODEM, a bit at a time: the builder's own, apart from the
// library's table.
uint16_t LBR_CRC(const uint8_t* bytes, size_t length);

// The entry's 11 bytes of NAME.EXT: name and extension padded with blanks,
// each cut to its 8 and 3 bytes, as given (no case is changed).
LBR_NAME LBR_NAME_OF(std::string_view name);

// A calendar date (1978-01-01 on) as days since 1977-12-31, and a time of
// day as a DOS time.
uint16_t LBR_DAYS(int year, int month, int day);
uint16_t DOS_TIME(int hour, int minute, int second);
