// A whole file restored through the segments of the face: its coded data cut
// into segments of a few bytes or many, each decoded by a segment decoder
// (in threads of their own, or one after the other), joined in order, their
// true symbols through the file decoder's run escape, and the rest of a file
// that no segment can take restored by the file decoder from the true place.
#pragma once
#include "tests/decoder/decode_runs.h"

struct segment_cuts {
    size_t bytes;        // of each segment's coded data
    size_t tail = 256;   // bytes after a segment's end that its decoder is given
    int threads = 1;     // 1: one after the other in this thread
    bool tight = false;  // each segment's room as sq_segment_room gives it, else 8 for each byte given
};

decoded decode_in_segments(const BYTES& file, const sq_settings& settings, const segment_cuts& cuts);
