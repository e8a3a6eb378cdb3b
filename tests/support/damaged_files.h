// Damaged squeezed files made from good ones, in classes: every single-bit
// flip, every truncation, random decode trees and random coded data. The
// in-process table runs them all; the black-box table runs a sample.
#pragma once
#include <string>
#include <vector>

#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"

struct DAMAGED_FILE {
    std::string label;
    BYTES input;
};

struct DAMAGE_CLASS {
    const char* name;
    std::vector<DAMAGED_FILE> files;
    std::vector<REFERENCE_STOP> reached; // ends that some file of the class must reach
};

// The small good files that are damaged: a text with runs, literal 0x90
// bytes and a long stored name, and the file of no data.
BYTES GOOD_TEXT_FILE();
BYTES GOOD_EMPTY_FILE();

std::vector<DAMAGED_FILE> BIT_FLIPS(const BYTES& good);
std::vector<DAMAGED_FILE> TRUNCATIONS(const BYTES& good); // every length below the good one's
// Trees of a valid header with children from every kind: entries that exist,
// entries not filled, entries 256 and above, data leaves, the end, leaves
// below -257; some trees all cycles, some with their leaves out of reach.
std::vector<DAMAGED_FILE> RANDOM_TREES(int count, uint32_t seed);
// The good file's header and tree followed by random coded data.
std::vector<DAMAGED_FILE> RANDOM_DATA(const BYTES& good, int count, uint32_t seed);

// The classes that the tables run: every bit flip of both good files, every
// truncation of the text file, 2000 random trees, 1000 random coded data.
std::vector<DAMAGE_CLASS> DAMAGE_CLASSES();
