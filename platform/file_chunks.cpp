// Chunks under the records of the file services. A record that lies in its
// file's chunk is a copy; otherwise it moves with pread or pwrite as it stands.
// An input's chunk is the 64 KiB-aligned piece of the file that holds the
// record. An output's chunk gathers records that follow one another, up to
// 64 KiB and within the room last promised; a promise is a check against the
// process's file-size limit and a reservation of 1 MiB on the disk that does
// not change the file's size. The byte files reach into a chunk only for
// what READ_RECORD and WRITE_RECORD would copy there without a call of the
// host. The host's calls are those of platform/host_files.h.
#include "platform/file_chunks.h"

#include <cstring>

#include "platform/dos_files.h"
#include "platform/host_files.h"

namespace {

constexpr size_t CHUNK_SIZE = 65536;
constexpr off_t PROMISE_SIZE = 1 << 20;
constexpr int CHUNK_COUNT = 2; // the program's two disk files

struct CHUNK {
    const DOS_FCB* owner; // none when the chunk is free
    bool for_output;
    off_t start;          // file offset of bytes[0]
    size_t length;        // input: bytes read from the file; output: bytes gathered
    bool failed;          // input: the read of the chunk failed after those bytes
    off_t promised_end;   // output: the end of the room that the host has promised
    bool promise_refused; // output: room was refused once, and is not asked for again
    uint8_t bytes[CHUNK_SIZE];
};

CHUNK CHUNKS[CHUNK_COUNT];

CHUNK* CHUNK_OF(const DOS_FCB& fcb) { return fcb.host_chunk ? &CHUNKS[fcb.host_chunk - 1] : nullptr; }

// Up to `count` bytes at `offset`, as many as the file gives; `failed` when
// the host failed to read on after them (not the end of the file).
size_t READ_AT(int descriptor, uint8_t* into, size_t count, off_t offset, bool& failed) {
    size_t got = 0;
    failed = false;
    while (got < count) {
        int64_t n = HOST_READ_AT(descriptor, into + got, count - got, uint64_t(offset) + got);
        failed = n < 0;
        if (n <= 0) break;
        got += size_t(n);
    }
    return got;
}

// The bytes of `from` that reached the disk.
size_t WRITE_AT(int descriptor, const uint8_t* from, size_t count, off_t offset) {
    size_t put = 0;
    while (put < count) {
        int64_t n = HOST_WRITE_AT(descriptor, from + put, count - put, uint64_t(offset) + put);
        if (n <= 0) break;
        put += size_t(n);
    }
    return put;
}

bool LOAD_INPUT_CHUNK(const DOS_FCB& fcb, CHUNK& chunk, off_t offset) {
    off_t start = offset - offset % off_t(CHUNK_SIZE);
    if (offset + off_t(fcb.record_size) > start + off_t(CHUNK_SIZE)) return false; // across two chunks
    if (chunk.length == 0 || chunk.start != start) {
        chunk.start = start;
        chunk.length = READ_AT(fcb.host_descriptor, chunk.bytes, CHUNK_SIZE, start, chunk.failed);
    }
    return true;
}

// Room from `offset` on: within the file-size limit, and reserved on the disk.
// The first chunk of a file is never promised: a short output is written as
// it comes, with no reservation to give back. Once room has been refused (a
// file system without reservations, a disk or a limit that is near) the rest
// of the file is written as it comes, with no further asking.
bool PROMISE_ROOM(const DOS_FCB& fcb, CHUNK& chunk, off_t offset) {
    if (offset < off_t(CHUNK_SIZE) || chunk.promise_refused) return false;
    chunk.promise_refused = uint64_t(offset + PROMISE_SIZE) > HOST_FILE_SIZE_LIMIT() ||
                            !HOST_RESERVE(fcb.host_descriptor, uint64_t(offset), uint64_t(PROMISE_SIZE));
    if (chunk.promise_refused) return false;
    chunk.promised_end = offset + PROMISE_SIZE;
    return true;
}

// The chunk gathers the record that begins at `offset`, of `size` bytes.
bool GATHERS(const CHUNK& chunk, off_t offset, size_t size) {
    return offset == chunk.start + off_t(chunk.length) && chunk.length + size <= CHUNK_SIZE &&
           offset + off_t(size) <= chunk.promised_end;
}

// The end of the bytes that records read whole or as the file's last: after
// a failed read, a record held only in part fails.
off_t READABLE_END(const CHUNK& chunk, size_t record_size) {
    size_t length = chunk.failed ? chunk.length - chunk.length % record_size : chunk.length;
    return chunk.start + off_t(length);
}

} // namespace

off_t RECORD_OFFSET(const DOS_FCB& fcb) { return off_t(fcb.random_record) * fcb.record_size; }

void CLAIM_CHUNK(DOS_FCB& fcb, bool for_output) {
    fcb.host_chunk = 0;
    for (CHUNK& chunk : CHUNKS)
        if (chunk.owner == &fcb) chunk.owner = nullptr; // left behind by a run that did not close
    for (int i = 0; i < CHUNK_COUNT; ++i) {
        if (CHUNKS[i].owner) continue;
        CHUNKS[i].owner = &fcb;
        CHUNKS[i].for_output = for_output;
        CHUNKS[i].start = 0;
        CHUNKS[i].length = 0;
        CHUNKS[i].failed = false;
        CHUNKS[i].promised_end = 0;
        CHUNKS[i].promise_refused = false;
        fcb.host_chunk = uint8_t(i + 1);
        return;
    }
}

// A record that the file holds only in part, where a read failed, is not read.
size_t READ_RECORD(DOS_FCB& fcb, uint8_t* into) {
    CHUNK* chunk = CHUNK_OF(fcb);
    off_t offset = RECORD_OFFSET(fcb);
    if (!chunk || chunk->for_output || !LOAD_INPUT_CHUNK(fcb, *chunk, offset)) {
        bool failed;
        size_t got = READ_AT(fcb.host_descriptor, into, fcb.record_size, offset, failed);
        return failed ? RECORD_FAILED : got;
    }
    off_t held = chunk->start + off_t(chunk->length) - offset;
    if (held < off_t(fcb.record_size) && chunk->failed) return RECORD_FAILED;
    size_t got = held <= 0 ? 0 : size_t(held) < fcb.record_size ? size_t(held) : fcb.record_size;
    std::memcpy(into, chunk->bytes + (offset - chunk->start), got);
    return got;
}

size_t WRITE_RECORD(DOS_FCB& fcb, const uint8_t* from) {
    CHUNK* chunk = CHUNK_OF(fcb);
    off_t offset = RECORD_OFFSET(fcb);
    size_t size = fcb.record_size;
    if (!chunk || !chunk->for_output) return WRITE_AT(fcb.host_descriptor, from, size, offset);
    if (!GATHERS(*chunk, offset, size)) {
        if (!WRITE_OUT_CHUNK(fcb)) return 0;
        chunk->start = offset;
        if (offset + off_t(size) > chunk->promised_end && !PROMISE_ROOM(fcb, *chunk, offset))
            return WRITE_AT(fcb.host_descriptor, from, size, offset);
    }
    std::memcpy(chunk->bytes + chunk->length, from, size);
    chunk->length += size;
    if (chunk->length == CHUNK_SIZE && !WRITE_OUT_CHUNK(fcb)) return 0;
    return size;
}

bool WRITE_OUT_CHUNK(DOS_FCB& fcb) {
    CHUNK* chunk = CHUNK_OF(fcb);
    if (!chunk || !chunk->for_output) return true;
    size_t put = WRITE_AT(fcb.host_descriptor, chunk->bytes, chunk->length, chunk->start);
    bool whole = put == chunk->length;
    uint64_t reached = uint64_t(chunk->start) + put;
    if (!whole && reached < fcb.file_size) fcb.file_size = uint32_t(reached);
    chunk->start += off_t(chunk->length);
    chunk->length = 0;
    if (!whole) chunk->promised_end = 0;
    return whole;
}

CHUNK_BYTES CHUNK_RECORDS(const DOS_FCB& fcb) {
    CHUNK* chunk = CHUNK_OF(fcb);
    off_t offset = RECORD_OFFSET(fcb);
    if (!chunk || chunk->for_output || offset < chunk->start) return {nullptr, 0};
    off_t end = READABLE_END(*chunk, fcb.record_size);
    if (offset >= end) return {nullptr, 0};
    return {chunk->bytes + (offset - chunk->start), size_t(end - offset)};
}

// The room ends where the chunk is full or the promise ends, whichever comes
// first; every record before that end gathers, one after the other.
CHUNK_BYTES CHUNK_ROOM(const DOS_FCB& fcb) {
    CHUNK* chunk = CHUNK_OF(fcb);
    off_t offset = RECORD_OFFSET(fcb);
    if (!chunk || !chunk->for_output || !GATHERS(*chunk, offset, fcb.record_size)) return {nullptr, 0};
    off_t end = chunk->start + off_t(CHUNK_SIZE) < chunk->promised_end ? chunk->start + off_t(CHUNK_SIZE)
                                                                        : chunk->promised_end;
    return {chunk->bytes + chunk->length, size_t(end - offset)};
}

void CHUNK_RECORDS_PLACED(DOS_FCB& fcb, uint32_t records) {
    CHUNK* chunk = CHUNK_OF(fcb);
    if (!chunk || records == 0) return;
    chunk->length += size_t(records) * fcb.record_size;
    uint64_t reached = uint64_t(chunk->start) + chunk->length;
    if (reached > fcb.file_size) fcb.file_size = uint32_t(reached);
}

void RELEASE_CHUNK(DOS_FCB& fcb) {
    if (CHUNK* chunk = CHUNK_OF(fcb)) chunk->owner = nullptr;
    fcb.host_chunk = 0;
}
