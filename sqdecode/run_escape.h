// The run escape over decoded symbols, as the plain walk applies it a byte
// at a time, done many bytes at a time: stretches of plain bytes copied up to
// the next marker, and a marker's copies put at once. And its scan, which
// counts the bytes that symbols restore and finds the state after them
// without putting a byte, so that pieces of them can be expanded elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sqdecode/table_decoder.h"

namespace sq {

// The state of the run escape over the output room.
struct run_escape {
    uint8_t* out;
    uint8_t* end;
    uint8_t last;  // the run byte
    int repeat;    // the copies owed
    bool pending;  // a marker is taken and waits for its count
    data_end ended;
    uint16_t sum;  // of the bytes given, added a round at a time while they are in the cache
};

// Copies of the run byte still owed, as far as the room lasts.
void put_owed(run_escape& run);
// The call that took a marker delivers its byte once the count is known.
void take_count(run_escape& run, uint8_t count);
// The end code ends the data; where a marker waits for its count, it ends
// them as a count that is missing.
void take_end(run_escape& run);
// The symbols from `from` to `to` as the plain walk's run escape gives
// them, while the room lasts; gives where it stopped. A marker whose count
// lies past `to` is taken and left pending.
const uint8_t* expand(const uint8_t* from, const uint8_t* to, run_escape& run);

// What the scan follows of the run escape's state.
struct run_scan {
    uint8_t last;     // the run byte
    int repeat;       // the copies owed; below 1 none
    bool pending;     // a marker waits for its count
    uint64_t bytes;   // restored by what was scanned
};
// Scans the symbols from `from` to `to` as expand would take them, while the
// bytes they restore stay within `most`: the copies owed, a plain byte, a
// marker with its count, each whole or not at all; a marker whose count lies
// past `to` is taken and left pending. Gives where it stopped.
const uint8_t* scan(const uint8_t* from, const uint8_t* to, uint64_t most, run_scan& run);

} // namespace sq
