// Byte files. A disk file is read and written one 512-byte block at a time
// through its block_buffer; the record number of its control block is the
// block number, 65535 before the first block. The last, partial block of an
// input lies at the end of the buffer, so the buffer is used up exactly when
// block_position is 512. For the table decoder, the bytes at hand reach over
// the blocks of the host's chunk, and moving over them leaves the block
// number, the block and the window as block by block moves would. Every
// operation records its failure in the file and ends with CHECK_FILE_ERROR;
// the first failure recorded is the one reported.
#include "services/byte_files.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_console.h"
#include "platform/dos_files.h"
#include "platform/file_chunks.h"
#include "services/fatal_error.h"

FILE_BLOCK* OPEN_FILE_CHAIN = nullptr;

namespace {

constexpr uint16_t CODE_CLOSE_WRITE = 1000;
constexpr uint16_t CODE_NOT_CREATED = 1003;
constexpr uint16_t CODE_NOT_FOUND = 1004;
constexpr uint16_t CODE_BLOCK_WRITE = 1008;
constexpr uint16_t CODE_BLOCK_LIMIT = 1009;
constexpr uint16_t CODE_NO_LINE = 1010;
constexpr uint16_t CODE_READ_FAILED = 1011;
constexpr uint16_t CODE_READ_AT_END = 1107;

bool ERROR_PENDING(const FILE_BLOCK& file) { return file.error_class != NO_FILE_ERROR; }

void FAIL(FILE_BLOCK& file, FILE_ERROR_CLASS error_class, uint16_t code) {
    if (ERROR_PENDING(file)) return;
    file.error_class = error_class;
    file.error_code = code;
}

uint16_t BLOCK_NUMBER(const FILE_BLOCK& file) { return uint16_t(file.control_block.random_record); }

// The block number of a file before its first block.
constexpr uint16_t BEFORE_FIRST_BLOCK = 65535;

// The bytes from the start of the file's block to the block limit: the
// blocks from this one up to block BLOCK_LIMIT, which is never used.
size_t BYTES_BEFORE_LIMIT(const FILE_BLOCK& file) { return size_t(BLOCK_LIMIT - BLOCK_NUMBER(file)) * BLOCK_SIZE; }

// Bytes appended to an output: the blocks before the current one and the bytes
// placed in it. 0 before the first byte, when the block number is 65535.
uint32_t BYTES_APPENDED(const FILE_BLOCK& file) {
    return uint32_t(uint16_t(BLOCK_NUMBER(file) + 1)) * BLOCK_SIZE - BLOCK_SIZE + file.block_position;
}

// Writes the block if it holds unwritten bytes; false when it did not reach
// the disk whole. What such a failure means is the caller's to say.
bool WRITE_BLOCK(FILE_BLOCK& file) {
    DOS_SET_TRANSFER_ADDRESS(file.block_buffer);
    if (!file.block_dirty) return true;
    file.block_dirty = false;
    return DOS_RANDOM_WRITE(file.control_block) == 0;
}

// The partial last block of n bytes, as the read found it, moves to the end
// of the buffer.
void PLACE_PARTIAL_BLOCK(FILE_BLOCK& file) {
    uint16_t n = uint16_t(file.control_block.file_size % BLOCK_SIZE);
    std::memmove(file.block_buffer + BLOCK_SIZE - n, file.block_buffer, n);
    file.block_position = uint16_t(BLOCK_SIZE - n);
}

// Writes the block if needed and moves to the next one, reading it for an
// input. True when a byte is available. At BLOCK_LIMIT the file keeps its
// place, so that the close keeps every byte appended before it. A read that
// fails is Hard data, not the end of the file.
bool MOVE_TO_NEXT_BLOCK(FILE_BLOCK& file) {
    if (!WRITE_BLOCK(file)) FAIL(file, DEVICE_FULL, CODE_BLOCK_WRITE);
    if (ERROR_PENDING(file)) return false;
    uint16_t next = uint16_t(BLOCK_NUMBER(file) + 1);
    if (next == BLOCK_LIMIT) {
        FAIL(file, DEVICE_FULL, CODE_BLOCK_LIMIT);
        return false;
    }
    file.block_position = 0;
    file.control_block.random_record = next;
    if (file.for_reading) {
        uint8_t result = DOS_RANDOM_READ(file.control_block);
        if (result == DOS_READ_PARTIAL) PLACE_PARTIAL_BLOCK(file);
        else if (result == DOS_READ_FAILED) FAIL(file, HARD_DATA, CODE_READ_FAILED);
        else if (result != DOS_READ_FULL) file.at_end = true;
    }
    return !ERROR_PENDING(file) && !(file.at_end && file.for_reading);
}

// Bytes placed in the chunk's room follow the block in progress, which goes
// to its place in the chunk before them once they complete it. Each block
// that they complete and that a further byte follows is gathered, as its
// write at that byte would gather it; the last block stays the block in
// progress, in the buffer.
void PLACE_IN_CHUNK(FILE_BLOCK& file, uint8_t* placed, size_t count) {
    uint8_t* block = placed - file.block_position;
    size_t bytes = file.block_position + count; // of the block in progress and the ones after it
    uint32_t completed = uint32_t((bytes - 1) / BLOCK_SIZE);
    if (completed == 0) {
        std::memcpy(file.block_buffer + file.block_position, placed, count);
    } else {
        std::memcpy(block, file.block_buffer, file.block_position);
        CHUNK_RECORDS_PLACED(file.control_block, completed);
        file.control_block.random_record = uint16_t(BLOCK_NUMBER(file) + completed);
        bytes -= size_t(completed) * BLOCK_SIZE;
        std::memcpy(file.block_buffer, block + size_t(completed) * BLOCK_SIZE, bytes);
    }
    file.block_position = uint16_t(bytes);
    file.block_dirty = true;
}

void FETCH_BYTE(FILE_BLOCK& file) {
    switch (file.device_kind) {
    case DISK_FILE:
        while (file.block_position == BLOCK_SIZE)
            if (!MOVE_TO_NEXT_BLOCK(file)) {
                file.at_end = true;
                return;
            }
        file.window = file.block_buffer[file.block_position++];
        return;
    case CONSOLE_DEVICE:
        file.window = DOS_DIRECT_CONSOLE_INPUT();
        return;
    case LINE_DEVICE:
        if (!DOS_AUXILIARY_INPUT(file.window)) FAIL(file, DEVICE_OFFLINE, CODE_NO_LINE);
        return;
    }
}

bool NAMES_AN_OPEN_FILE(const FILE_BLOCK& file) {
    for (const FILE_BLOCK* open = OPEN_FILE_CHAIN; open; open = open->next_open)
        if (open->device_kind == DISK_FILE && DOS_NAMES_OPEN_FILE(file.control_block, open->control_block))
            return true;
    return false;
}

// The ending common to both opens: nothing loaded, and an open file joins the chain.
void FINISH_OPEN(FILE_BLOCK& file) {
    file.control_block.record_size = BLOCK_SIZE;
    file.block_dirty = false;
    file.control_block.random_record = BEFORE_FIRST_BLOCK;
    file.block_position = BLOCK_SIZE;
    file.at_end = !file.for_reading;
    file.end_of_line = true;
    if (ERROR_PENDING(file)) return;
    file.is_open = true;
    file.next_open = OPEN_FILE_CHAIN;
    OPEN_FILE_CHAIN = &file;
}

} // namespace

void SET_UP_FILE(FILE_BLOCK& file, bool is_text) {
    file.error_class = NO_FILE_ERROR;
    file.error_code = 0;
    file.status = 0;
    file.fill_ahead = true;
    file.is_open = false;
    file.name_length = 0;
    file.name_too_long = false;
    file.is_text = is_text;
}

void ASSIGN_NAME(FILE_BLOCK& file, const uint8_t* characters, uint16_t length) {
    while (length > 0 && characters[length - 1] == ' ') --length;
    file.name_too_long = length > MAX_NAME_LENGTH;
    file.name_length = uint8_t(file.name_too_long ? MAX_NAME_LENGTH : length);
    std::memcpy(file.name, characters, file.name_length);
}

void OPEN_FOR_READING(FILE_BLOCK& file, CALL_SITE site) {
    file.at_end = false;
    file.for_reading = true;
    READ_NAME_AT_OPEN(file);
    if (!ERROR_PENDING(file) && file.device_kind == DISK_FILE && DOS_OPEN_FILE(file.control_block) >= 4)
        FAIL(file, FILE_NOT_FOUND, CODE_NOT_FOUND);
    FINISH_OPEN(file);
    if (file.is_open && !file.is_text && file.fill_ahead) FETCH_BYTE(file);
    CHECK_FILE_ERROR(file, site);
}

// An output that names a file already open (the input) is refused before the
// create could empty it.
void OPEN_FOR_WRITING(FILE_BLOCK& file, CALL_SITE site) {
    file.at_end = true;
    file.for_reading = false;
    READ_NAME_AT_OPEN(file);
    if (!ERROR_PENDING(file) && file.device_kind == DISK_FILE) {
        if (NAMES_AN_OPEN_FILE(file)) FAIL(file, FILE_IN_USE, CODE_NOT_CREATED);
        else if (DOS_CREATE_FILE(file.control_block) >= 4) FAIL(file, DEVICE_FULL, CODE_NOT_CREATED);
    }
    file.emptied = false;
    FINISH_OPEN(file);
    CHECK_FILE_ERROR(file, site);
}

// The random block write of no records at record 0 sets the length to 0.
void EMPTY_OUTPUT(FILE_BLOCK& file, CALL_SITE site) {
    if (file.device_kind == DISK_FILE && !ERROR_PENDING(file)) {
        file.control_block.random_record = 0;
        if (DOS_SET_FILE_LENGTH(file.control_block) != 0) FAIL(file, DEVICE_FULL, CODE_NOT_CREATED);
        else file.emptied = true;
        file.control_block.random_record = BEFORE_FIRST_BLOCK;
    }
    CHECK_FILE_ERROR(file, site);
}

void ADVANCE_INPUT(FILE_BLOCK& file, CALL_SITE site) {
    if (!ERROR_PENDING(file)) {
        if (file.at_end) FAIL(file, OPERATION, CODE_READ_AT_END);
        else FETCH_BYTE(file);
    }
    CHECK_FILE_ERROR(file, site);
}

void APPEND_WINDOW(FILE_BLOCK& file, CALL_SITE site) {
    switch (file.device_kind) {
    case DISK_FILE:
        if (file.block_position == BLOCK_SIZE && !MOVE_TO_NEXT_BLOCK(file)) break;
        file.block_buffer[file.block_position++] = file.window;
        file.block_dirty = true;
        break;
    case CONSOLE_DEVICE:
        if (!DOS_DIRECT_CONSOLE_OUTPUT(file.window)) FAIL(file, DEVICE_FULL, CODE_BLOCK_WRITE);
        break;
    case LINE_DEVICE:
        if (!DOS_AUXILIARY_OUTPUT(file.window)) FAIL(file, DEVICE_OFFLINE, CODE_NO_LINE);
        break;
    }
    CHECK_FILE_ERROR(file, site);
}

// A disk input's window holds the byte before block_position, the last that
// the fetch copied out of the block. A block that the chunk does not hold
// whole (the file's last, when it is partial) has its bytes in the buffer
// alone.
BYTES_AT_HAND INPUT_AT_HAND(FILE_BLOCK& file) {
    if (file.device_kind != DISK_FILE || !file.for_reading || file.at_end || ERROR_PENDING(file) ||
        file.block_position == 0)
        return {nullptr, 0};
    size_t window = file.block_position - 1;
    CHUNK_BYTES records = CHUNK_RECORDS(file.control_block);
    if (records.length < BLOCK_SIZE) return {file.block_buffer + window, size_t(BLOCK_SIZE - file.block_position)};
    size_t end = std::min(records.length, BYTES_BEFORE_LIMIT(file));
    return {records.bytes + window, end - file.block_position};
}

// A take that reaches a later block of the chunk moves to that block as the
// reads would: the blocks before it read whole, within the chunk and before
// the block limit, so only the new window's block is read again.
void TAKE_AT_HAND(FILE_BLOCK& file, size_t count) {
    if (count == 0) return;
    size_t at = file.block_position - 1 + count; // the new window's place, from the block's start
    if (at >= BLOCK_SIZE) {
        file.control_block.random_record = uint16_t(BLOCK_NUMBER(file) + at / BLOCK_SIZE - 1);
        MOVE_TO_NEXT_BLOCK(file);
        at = file.block_position + at % BLOCK_SIZE;
    }
    file.window = file.block_buffer[at];
    file.block_position = uint16_t(at + 1);
}

// The room in the host's chunk starts where the block in progress starts, so
// that the appended bytes follow that block's bytes there. The first byte of
// an output moves to block 0 through APPEND_WINDOW.
BYTES_AT_HAND ROOM_AT_HAND(FILE_BLOCK& file) {
    switch (file.device_kind) {
    case DISK_FILE: {
        BYTES_AT_HAND block = {file.block_buffer + file.block_position, size_t(BLOCK_SIZE - file.block_position)};
        if (ERROR_PENDING(file) || BLOCK_NUMBER(file) == BEFORE_FIRST_BLOCK) return block;
        CHUNK_BYTES room = CHUNK_ROOM(file.control_block);
        if (room.length <= BLOCK_SIZE) return block;
        size_t end = std::min(room.length, BYTES_BEFORE_LIMIT(file));
        return {room.bytes + file.block_position, end - file.block_position};
    }
    case CONSOLE_DEVICE: {
        size_t count;
        uint8_t* room = DOS_DIRECT_CONSOLE_ROOM(count);
        return {room, count};
    }
    case LINE_DEVICE:
        break;
    }
    return {nullptr, 0};
}

void APPEND_AT_HAND(FILE_BLOCK& file, const BYTES_AT_HAND& room, size_t count) {
    if (count == 0) return;
    file.window = room.bytes[count - 1];
    if (file.device_kind == CONSOLE_DEVICE) return DOS_DIRECT_CONSOLE_PLACED(count);
    if (room.bytes != file.block_buffer + file.block_position) return PLACE_IN_CHUNK(file, room.bytes, count);
    file.block_position = uint16_t(file.block_position + count);
    file.block_dirty = true;
}

// The close writes the whole last block. It fails when not every byte appended
// reached the disk; the rest of the block lies past the output's end and need
// not. The exact length is the bytes appended, never more than reached the
// disk, so a failed write leaves no stale bytes behind. An output that was
// never emptied has nothing appended and keeps its length. Restored bytes for
// the console that standard output still holds are written at the close, and
// fail as any write of them does (1008).
void CLOSE_FILE(FILE_BLOCK& file) {
    file.is_open = false;
    bool console_output = file.device_kind == CONSOLE_DEVICE && !file.for_reading && !file.is_text;
    if (console_output && !DOS_FLUSH_STANDARD_OUTPUT()) FAIL(file, DEVICE_FULL, CODE_BLOCK_WRITE);
    if (file.device_kind != DISK_FILE) return;
    WRITE_BLOCK(file);
    if (!file.for_reading && file.emptied) {
        uint32_t appended = BYTES_APPENDED(file);
        uint32_t reached = file.control_block.file_size;
        if (reached < appended) FAIL(file, DEVICE_FULL, CODE_CLOSE_WRITE);
        file.control_block.record_size = 1;
        file.control_block.random_record = appended < reached ? appended : reached;
        if (DOS_SET_FILE_LENGTH(file.control_block) != 0) FAIL(file, DEVICE_FULL, CODE_CLOSE_WRITE);
    }
    if (DOS_CLOSE_FILE(file.control_block) != 0 && !file.for_reading) FAIL(file, DEVICE_FULL, CODE_CLOSE_WRITE);
}

void CLOSE_ALL_FILES() {
    while (OPEN_FILE_CHAIN) {
        FILE_BLOCK& file = *OPEN_FILE_CHAIN;
        OPEN_FILE_CHAIN = file.next_open;
        CLOSE_FILE(file);
    }
}

void RESET_BYTE_FILES() { OPEN_FILE_CHAIN = nullptr; }
