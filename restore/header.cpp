// READ_HEADER and READ_BYTE, sqrestore's byte reader over IN_FILE. The
// header's bytes go one at a time into the run's decoder, which judges each
// word once its second byte has come: a wrong magic stops the run before
// anything is shown; the "File: " line comes once the name is whole, before
// the node count, so it is shown for a file whose tree is then refused; its
// control bytes show as "?". A
// child that names no entry of the 256-entry tree is refused as soon as it
// is read. An existing OUT_FILE is emptied only once the tree has loaded: a
// run that restores nothing (names given the wrong way round, a damaged
// header) leaves it as it was.
#include "restore/header.h"

#include <cstring>

#include "restore/decoder.h"
#include "restore/format.h"
#include "services/byte_files.h"
#include "services/console.h"
#include "services/fatal_error.h"

FILE_BLOCK IN_FILE;
FILE_BLOCK OUT_FILE;

namespace {

// Takes the header's next byte into the decoder; gives the part that the byte
// after it belongs to.
sq_part TAKE_HEADER_BYTE() {
    uint8_t byte = READ_BYTE();
    sq_status status = sq_decode(DECODER, &byte, 1, nullptr, nullptr, 0, nullptr);
    if (status == SQ_NOT_SQUEEZED) FATAL_ERROR("Error - file is not a squeezed file", 1, 0);
    if (status == SQ_BAD_TREE_SIZE) FATAL_ERROR("Error - File has invalid decode tree size", 2, 0);
    if (status == SQ_BAD_TREE) FATAL_ERROR("Error - File has invalid decode tree", 3, 0);
    return sq_decoder_part(DECODER);
}

// A control byte (0x00 to 0x1F, 0x7F) shows as "?", so that a stored name
// cannot move the cursor, retitle the terminal or hide what follows; every
// other byte shows as it is (from 0x80 up, letters of the DOS code pages).
char SHOWN_CHARACTER(char byte) {
    uint8_t code = uint8_t(byte);
    return code < 0x20 || code == 0x7F ? '?' : byte;
}

// The name in a field of STORED_NAME_LENGTH characters, padded with blanks.
void SHOW_STORED_NAME() {
    char shown[STORED_NAME_LENGTH];
    std::memset(shown, ' ', sizeof shown);
    std::string_view name = STORED_NAME();
    for (size_t position = 0; position < name.size(); ++position) shown[position] = SHOWN_CHARACTER(name[position]);
    WRITE_TEXT(CONSOLE_OUTPUT, "File: ");
    WRITE_TEXT(CONSOLE_OUTPUT, {shown, sizeof shown});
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
    OPEN_FILES();
    START_DECODER();
    while (TAKE_HEADER_BYTE() < SQ_PART_NODE_COUNT) {
    }
    SHOW_STORED_NAME();
    while (TAKE_HEADER_BYTE() != SQ_PART_DATA) {
    }
    EMPTY_OUTPUT(OUT_FILE);
}

std::string_view STORED_NAME() {
    size_t kept = 0;
    const unsigned char* name = sq_stored_name(DECODER, &kept, nullptr);
    return {reinterpret_cast<const char*>(name), kept < size_t(STORED_NAME_LENGTH) ? kept : size_t(STORED_NAME_LENGTH)};
}
