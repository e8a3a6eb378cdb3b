// An allocator that counts: malloc and its kin are replaced for the whole test
// program, and while counting is on, every block taken and given back is noted.
// operator new takes its memory through malloc, so it is counted too.
#pragma once
#include <cstddef>

struct HEAP_USE {
    int blocks_taken;
    size_t bytes_taken;
    int blocks_given_back; // of those taken while counting
};

void START_COUNTING();
HEAP_USE STOP_COUNTING();
// While counting, every request for a block is refused, as by a heap with no
// room left; the refusal ends with STOP_COUNTING.
void REFUSE_BLOCKS();
