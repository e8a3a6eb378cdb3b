// Disk files in the shape of the DOS file-control-block services. A control
// block names its file by a drive and the base name, or base "." extension
// when the extension is not empty, letters in the case given; which host file
// that reaches is the host's to say (platform/host_names.h). Records move at
// random_record * record_size through the file's chunk (platform/file_chunks.h);
// files are sized and closed through the host's file calls
// (platform/host_files.h).
#include "platform/dos_files.h"

#include <cstring>

#include "platform/file_chunks.h"
#include "platform/host_files.h"
#include "platform/host_names.h"

namespace {

constexpr int NAME_CAPACITY = 13; // 8 characters, ".", 3 characters, 0
using NAME = char[NAME_CAPACITY];

uint8_t* TRANSFER_AREA = nullptr;

int FIELD_LENGTH(const char* field, int width) {
    while (width > 0 && field[width - 1] == ' ') --width;
    return width;
}

// False when the control block holds no name: a 0 inside it ends the text
// that the host would see, so such a name reaches no file either.
bool FORM_NAME(const DOS_FCB& fcb, NAME& name) {
    int base = FIELD_LENGTH(fcb.name, 8);
    int extension = FIELD_LENGTH(fcb.extension, 3);
    if (base == 0) return false;
    int length = 0;
    for (int i = 0; i < base; ++i) name[length++] = fcb.name[i];
    if (extension > 0) {
        name[length++] = '.';
        for (int i = 0; i < extension; ++i) name[length++] = fcb.extension[i];
    }
    name[length] = 0;
    return std::strlen(name) == size_t(length);
}

uint8_t TAKE_FILE(DOS_FCB& fcb, HOST_FILE file, uint64_t size, bool for_output) {
    if (file < 0) return DOS_FAILED;
    fcb.host_open = true;
    fcb.host_descriptor = file;
    fcb.file_size = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    fcb.record_size = 128; // the DOS default until the caller sets its own
    CLAIM_CHUNK(fcb, for_output);
    return 0;
}

} // namespace

uint8_t DOS_OPEN_FILE(DOS_FCB& fcb) {
    NAME name;
    uint64_t size = 0;
    if (!FORM_NAME(fcb, name)) return DOS_FAILED;
    HOST_FILE file = HOST_OPEN_NAMED(fcb.drive, name, HOST_READING, size);
    return TAKE_FILE(fcb, file, size, false);
}

uint8_t DOS_CREATE_FILE(DOS_FCB& fcb) {
    NAME name;
    uint64_t size = 0;
    if (!FORM_NAME(fcb, name)) return DOS_FAILED;
    HOST_FILE file = HOST_OPEN_NAMED(fcb.drive, name, HOST_WRITING, size);
    return TAKE_FILE(fcb, file, 0, true);
}

bool DOS_NAMES_OPEN_FILE(const DOS_FCB& fcb, const DOS_FCB& open_file) {
    NAME name;
    return open_file.host_open && FORM_NAME(fcb, name) && HOST_NAMES_FILE(fcb.drive, name, open_file.host_descriptor);
}

void DOS_SET_TRANSFER_ADDRESS(uint8_t* area) { TRANSFER_AREA = area; }

// The size that the control block records is what the reads find, so a file
// that has grown or shrunk since its open gives the bytes that it now holds.
uint8_t DOS_RANDOM_READ(DOS_FCB& fcb) {
    size_t got = READ_RECORD(fcb, TRANSFER_AREA);
    if (got == RECORD_FAILED) return DOS_READ_FAILED;
    uint64_t reached = uint64_t(RECORD_OFFSET(fcb)) + got;
    if (got < fcb.record_size || reached > fcb.file_size) fcb.file_size = uint32_t(reached);
    if (got == fcb.record_size) return DOS_READ_FULL;
    if (got == 0) return DOS_READ_NO_DATA;
    std::memset(TRANSFER_AREA + got, 0, fcb.record_size - got); // DOS fills the rest with zeros
    return DOS_READ_PARTIAL;
}

uint8_t DOS_RANDOM_WRITE(DOS_FCB& fcb) {
    size_t put = WRITE_RECORD(fcb, TRANSFER_AREA);
    uint64_t reached = uint64_t(RECORD_OFFSET(fcb)) + put;
    if (put > 0 && reached > fcb.file_size) fcb.file_size = uint32_t(reached);
    return put == fcb.record_size ? 0 : 1;
}

// What the chunk has gathered goes to the disk first; when not all of it gets
// there, the file ends where the disk's part ends and the call fails.
uint8_t DOS_SET_FILE_LENGTH(DOS_FCB& fcb) {
    bool written = WRITE_OUT_CHUNK(fcb);
    off_t length = RECORD_OFFSET(fcb);
    if (!written && length > off_t(fcb.file_size)) length = off_t(fcb.file_size);
    if (!HOST_SET_LENGTH(fcb.host_descriptor, uint64_t(length))) return 1;
    fcb.file_size = uint32_t(length);
    return written ? 0 : 1;
}

uint8_t DOS_CLOSE_FILE(DOS_FCB& fcb) {
    if (!fcb.host_open) return DOS_FAILED;
    bool written = WRITE_OUT_CHUNK(fcb);
    RELEASE_CHUNK(fcb);
    fcb.host_open = false;
    return HOST_CLOSE(fcb.host_descriptor) && written ? 0 : DOS_FAILED;
}
