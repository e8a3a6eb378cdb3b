// READ_HEADER and READ_BYTE, sqrestore's byte reader over IN_FILE. A wrong
// magic stops the run before anything is shown; the "File: " line comes before
// the tree is checked, so it is shown for a file whose tree is then refused. A
// child that names no entry of the 256-entry table is refused as soon as it is
// read, so the walk never leaves DECODE_TREE. An existing OUT_FILE is emptied
// only once the tree has loaded: a run that restores nothing (names given the
// wrong way round, a damaged header) leaves it as it was.
#include "restore/header.h"

#include <cstring>

#include "restore/decode_tree.h"
#include "restore/decoder.h"
#include "services/byte_files.h"
#include "services/console.h"
#include "services/fatal_error.h"

FILE_BLOCK IN_FILE;
FILE_BLOCK OUT_FILE;
uint16_t CHECKSUM = 0;
char STORED_NAME[STORED_NAME_LENGTH];
int16_t NODE_COUNT = 0;

namespace {

// Stores the first STORED_NAME_LENGTH bytes of the name; the rest are read up
// to the terminating 0 and dropped.
void READ_STORED_NAME() {
    std::memset(STORED_NAME, ' ', sizeof STORED_NAME);
    int position = 0;
    for (uint8_t byte = READ_BYTE(); byte != 0; byte = READ_BYTE())
        if (position < STORED_NAME_LENGTH) STORED_NAME[position++] = char(byte);
}

void SHOW_STORED_NAME() {
    WRITE_TEXT(CONSOLE_OUTPUT, "File: ");
    WRITE_TEXT(CONSOLE_OUTPUT, {STORED_NAME, STORED_NAME_LENGTH});
    WRITE_TEXT(CONSOLE_OUTPUT, " -> ");
    WRITE_LINE_END(CONSOLE_OUTPUT);
}

} // namespace

uint8_t READ_BYTE() {
    uint8_t byte = IN_FILE.window;
    ADVANCE_INPUT(IN_FILE);
    return byte;
}

void OPEN_FILES() {
    OPEN_FOR_READING(IN_FILE);
    OPEN_FOR_WRITING(OUT_FILE);
}

void READ_HEADER() {
    READ_INPUT_BYTE = READ_BYTE;
    OPEN_FILES();
    if (READ_WORD() != SQUEEZE_MAGIC) FATAL_ERROR("Error - file is not a squeezed file", 1, 0);
    CHECKSUM = READ_WORD();
    START_DECODER();
    READ_STORED_NAME();
    SHOW_STORED_NAME();
    NODE_COUNT = int16_t(READ_WORD());
    if (!NODE_COUNT_IN_RANGE(NODE_COUNT)) FATAL_ERROR("Error - File has invalid decode tree size", 2, 0);
    if (!LOAD_DECODE_TREE(NODE_COUNT)) FATAL_ERROR("Error - File has invalid decode tree", 3, 0);
    EMPTY_OUTPUT(OUT_FILE);
}

void RESET_HEADER() {
    CHECKSUM = 0;
    std::memset(STORED_NAME, 0, sizeof STORED_NAME);
    NODE_COUNT = 0;
    RESET_DECODE_TREE();
}
