// Chunks under the records of the file services: an input is read from the
// host 64 KiB at a time, and an output gathers its records into 64 KiB before
// they are written. An output gathers only into room that the host has
// promised (within the file-size limit of the process, and reserved on the
// disk); a record beyond such room is written at once. So a record that would
// not reach the disk fails in its own write, as it would without chunks.
// The byte files may also reach into a chunk directly: the bytes that the
// next reads of an input will copy out of it, and the room into which the
// next writes of an output will gather.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

struct DOS_FCB;

// The file offset of the record at random_record.
off_t RECORD_OFFSET(const DOS_FCB& fcb);

// Gives a control block whose host file has just been opened (an output: just
// created) a chunk of its own, when one is free; without one, its records move
// straight to and from the host file.
void CLAIM_CHUNK(DOS_FCB& fcb, bool for_output);
// Takes the record at random_record into `into`: the number of its bytes that
// the file holds, or RECORD_FAILED when the host failed to read them.
constexpr size_t RECORD_FAILED = SIZE_MAX;
size_t READ_RECORD(DOS_FCB& fcb, uint8_t* into);
// Puts the record at random_record: the number of its bytes that reached the
// disk or lie in promised room. A gathered chunk that then fails to reach the
// disk makes this write fail (0) and lowers file_size to what did reach it.
size_t WRITE_RECORD(DOS_FCB& fcb, const uint8_t* from);
// Writes what an output's chunk has gathered. False when not all of it
// reached the disk; file_size then ends where the disk's part ends.
bool WRITE_OUT_CHUNK(DOS_FCB& fcb);
void RELEASE_CHUNK(DOS_FCB& fcb);

// A run of bytes in a file's chunk.
struct CHUNK_BYTES {
    uint8_t* bytes;
    size_t length;
};
// The bytes of an input's chunk from the start of the record at random_record
// on, as far as READ_RECORD gives them: every record that begins within them
// reads from them, whole, or in part as the last of the file. A record that
// the chunk holds only in part because a read failed is not among them. None
// when the chunk does not hold that record.
CHUNK_BYTES CHUNK_RECORDS(const DOS_FCB& fcb);
// The room of an output's chunk from the record at random_record on, as far as
// WRITE_RECORD gathers records there without writing the chunk out: within
// the chunk and within the room promised. None when WRITE_RECORD would not
// gather that record.
CHUNK_BYTES CHUNK_ROOM(const DOS_FCB& fcb);
// The first `records` records of that room have been filled: they are
// gathered, and file_size grows over them, as that many writes of them from
// random_record on would leave it. They never reach the room's last record,
// whose write may be the one that writes the chunk out.
void CHUNK_RECORDS_PLACED(DOS_FCB& fcb, uint32_t records);
