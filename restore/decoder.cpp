// The run's decoder. The library takes the bytes it is given and gives what
// they restore; it reads nothing itself, so every read of IN_FILE that can
// fail is a READ_BYTE of this program, made only when the decoder has used up
// what it was given. After the end code the library's status stays as it was,
// so the byte that stands for the end is given by the first call with room.
#include "restore/decoder.h"

#include "restore/format.h"
#include "restore/header.h"
#include "services/byte_files.h"

const sq_settings* DECODER_SETTINGS = nullptr;
sq_decoder* DECODER = nullptr;
bool END_SEEN = false;

namespace {

alignas(SQ_DECODER_ALIGN) unsigned char DECODER_MEMORY[SQ_DECODER_SIZE];

// The byte that the DOS program restores for the end of the data.
uint8_t END_OF_DATA_BYTE(sq_status status) { return status == SQ_END ? END_BYTE : uint8_t(sq_run_byte(DECODER)); }

// The decoder's bytes from `length` coded bytes at `in` into `room` bytes at
// `out`, and after the end code the byte that stands for it while room is
// left; gives how many, and in `used` the coded bytes taken.
size_t DECODE(const uint8_t* in, size_t length, size_t& used, uint8_t* out, size_t room) {
    size_t given = 0;
    sq_status status = sq_decode(DECODER, in, length, &used, out, room, &given);
    if ((status == SQ_END || status == SQ_END_IN_RUN) && given < room) {
        out[given++] = END_OF_DATA_BYTE(status);
        END_SEEN = true;
    }
    return given;
}

} // namespace

void START_DECODER() {
    DECODER = sq_decoder_init(DECODER_MEMORY, sizeof DECODER_MEMORY);
    if (DECODER_SETTINGS) sq_set_settings(DECODER, DECODER_SETTINGS);
    END_SEEN = false;
}

size_t RESTORE_FROM_HAND(uint8_t* out, size_t room) {
    BYTES_AT_HAND input = INPUT_AT_HAND(IN_FILE);
    size_t used;
    size_t given = DECODE(input.bytes, input.length, used, out, room);
    TAKE_AT_HAND(IN_FILE, used);
    return given;
}

uint8_t NEXT_OUTPUT_BYTE() {
    uint8_t byte;
    if (RESTORE_FROM_HAND(&byte, 1) == 1) return byte;
    for (;;) {
        uint8_t coded = READ_BYTE();
        size_t used;
        if (DECODE(&coded, 1, used, &byte, 1) == 1) return byte;
    }
}

void RESET_DECODER() {
    DECODER = nullptr;
    END_SEEN = false;
}
