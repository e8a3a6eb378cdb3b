// The host's file calls (platform/host_files.h) for the fault table: linked
// in place of the program's own, each makes the real call, unless the faults
// set for the run make it fail, and each is counted. Reads are made only of
// the input, writes and reservations only of the output.
#pragma once
#include <cstdint>
#include <functional>

constexpr uint64_t NOWHERE = UINT64_MAX;

struct HOST_FAULTS {
    // The disk holds the output up to this byte: a write that reaches past it
    // writes the bytes before it and the next write fails with ENOSPC; a
    // reservation of room past it fails too.
    uint64_t room = NOWHERE;
    // An I/O error (EIO) once, at this byte of the input or of the output:
    // the read or write that reaches it gives the bytes before it, and the
    // next one fails.
    uint64_t read_error_at = NOWHERE;
    uint64_t write_error_at = NOWHERE;
    // An I/O error of the nth call, counted from 1, that sets a length (the
    // first empties the output, the next is at its close) or that closes a
    // file (the first closes the output).
    int set_length_error = 0;
    int close_error = 0;
    // Made before the input's first read at or beyond the byte `change_at`.
    uint64_t change_at = NOWHERE;
    std::function<void()> change = nullptr;
};

struct HOST_CALLS {
    int reads = 0, writes = 0, reservations = 0, set_lengths = 0, closes = 0;
};

// The faults of the calls from now on, which are counted from 0.
void SET_HOST_FAULTS(const HOST_FAULTS& faults);
HOST_CALLS HOST_CALLS_MADE();
