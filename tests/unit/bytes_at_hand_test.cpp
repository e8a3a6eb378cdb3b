// The byte files' bytes at hand against the same files moved byte by byte:
// two FILE_BLOCKs on one input (or two outputs of the same bytes), one moved
// on by TAKE_AT_HAND or APPEND_AT_HAND over many bytes at once, the other by
// that many reads or appends, must stand alike after every move (window,
// block number, block, block position, at_end, the size that the host
// recorded) and leave the same files. Where nothing is at hand, a byte goes
// the plain way on both, as the restorer hands it over. The input at hand
// must be exactly the next bytes of the file and reach to the byte before
// the end of the host's chunk, or of the file, or of the block limit; the
// output room must reach over many blocks where the host promised room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "services/byte_files.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"

namespace {

constexpr size_t CHUNK = 65536; // the host's chunks, input and output

struct STATE {
    uint8_t window;
    bool at_end;
    bool dirty;
    uint16_t position;
    uint32_t block;
    uint32_t size;
    FILE_ERROR_CLASS error;
    BYTES buffer;
    bool operator==(const STATE&) const = default;
};

std::ostream& operator<<(std::ostream& out, const STATE& state) {
    return out << "window " << int(state.window) << (state.at_end ? ", at the end" : "") << ", block "
               << state.block << " at " << state.position << ", size " << state.size << ", error "
               << int(state.error);
}

// The block buffer up to `used` bytes: an output's bytes after its position
// are left from an earlier block and never reach the file.
STATE STATE_OF(const FILE_BLOCK& file, size_t used = BLOCK_SIZE) {
    return {file.window,
            file.at_end,
            file.block_dirty,
            file.block_position,
            file.control_block.random_record,
            file.control_block.file_size,
            file.error_class,
            BYTES(file.block_buffer, file.block_buffer + used)};
}

void OPEN(FILE_BLOCK& file, const char* name, bool for_reading) {
    file = {};
    SET_UP_FILE(file, false);
    ASSIGN_NAME(file, reinterpret_cast<const uint8_t*>(name), uint16_t(std::strlen(name)));
    if (for_reading) {
        OPEN_FOR_READING(file);
        return;
    }
    OPEN_FOR_WRITING(file);
    EMPTY_OUTPUT(file);
}

uint8_t READ(FILE_BLOCK& file) {
    uint8_t byte = file.window;
    ADVANCE_INPUT(file);
    return byte;
}

void APPEND(FILE_BLOCK& file, uint8_t byte) {
    file.window = byte;
    APPEND_WINDOW(file);
}

// The code of the report with which reads from here on stop the run: at
// most the last byte and the read past it.
uint16_t CODE_OF_THE_STOP(FILE_BLOCK& file) {
    try {
        CAPTURE_STANDARD_OUTPUT([&] {
            READ(file);
            READ(file);
        });
    } catch (RUN_ENDED) {
        return file.error_code;
    }
    return 0;
}

// The files that a test leaves open, closed when it ends or fails.
struct FILES_CLOSED {
    ~FILES_CLOSED() { CLOSE_ALL_FILES(); }
};

// Takes the input at hand in steps of at most `step` bytes, comparing with
// reads one by one, up to the end of the file or of what can be read.
// Gives the code of the read that then stops the run.
uint16_t EXPECT_TAKES_AS_READS(const std::string& directory, size_t size, const BYTES& bytes, size_t step) {
    CURRENT_DIRECTORY inside(directory);
    RESET_BYTE_FILES();
    FILE_BLOCK at_hand, by_reads;
    FILES_CLOSED closed;
    OPEN(at_hand, "IN.SQ", true);
    OPEN(by_reads, "IN.SQ", true);
    size_t next = 0; // the file's byte in the window
    size_t most_at_hand = 0;
    size_t limit = std::min<size_t>(size, BYTES_LIMIT);
    while (!by_reads.at_end && next + 1 < limit) {
        BYTES_AT_HAND input = INPUT_AT_HAND(at_hand);
        size_t chunk_end = std::min((next / CHUNK + 1) * CHUNK, limit);
        if (input.length > 0) {
            EXPECT_EQ(next + input.length, chunk_end - 1) << "at hand from byte " << next;
            bool compared = !bytes.empty() && (step >= BLOCK_SIZE || next % 4096 == 0);
            if (compared && !std::equal(input.bytes, input.bytes + input.length, bytes.begin() + long(next)))
                ADD_FAILURE() << "other bytes at hand from byte " << next;
        }
        most_at_hand = std::max(most_at_hand, input.length);
        size_t count = std::min(step, input.length);
        if (count == 0) {
            READ(at_hand);
            count = 1;
        } else {
            TAKE_AT_HAND(at_hand, count);
        }
        for (size_t i = 0; i < count; ++i) READ(by_reads);
        next += count;
        EXPECT_EQ(STATE_OF(at_hand), STATE_OF(by_reads)) << "after byte " << next;
        if (::testing::Test::HasFailure()) return 0;
    }
    EXPECT_EQ(at_hand.at_end, by_reads.at_end);
    EXPECT_GT(most_at_hand, CHUNK / 2) << "the input at hand reaches over many blocks";
    return CODE_OF_THE_STOP(at_hand);
}

// Sizes at the end of a chunk, a byte past it, a partial last block further
// on, and whole blocks that end inside a chunk.
TEST(BytesAtHand, InputTakenAtHandLeavesTheFileAsReadsDo) {
    for (size_t size : {2 * CHUNK, 2 * CHUNK + 1, size_t(200000), size_t(300 * 512)}) {
        const BYTES bytes = RANDOM_BYTES(size, unsigned(size));
        SCRATCH_DIRECTORY directory;
        directory.PUT("IN.SQ", bytes);
        for (size_t step : {size_t(1), size_t(511), size_t(512), size_t(513), size_t(3000), CHUNK}) {
            SCOPED_TRACE(std::to_string(size) + " bytes in steps of " + std::to_string(step));
            EXPECT_EQ(EXPECT_TAKES_AS_READS(directory.path, size, bytes, step), 1107);
            if (HasFailure()) return;
        }
    }
}

// The block limit: the input at hand ends before the byte whose read needs
// block 65535, which the plain read then meets. A file that ends with block
// 65533 ends before the limit.
TEST(BytesAtHand, InputAtHandEndsBeforeTheBlockLimit) {
    const struct {
        size_t size;
        uint16_t code;
    } cases[] = {{65534u * 512, 1107}, {65534u * 512 + 1, 1009}, {BYTES_LIMIT + 4096, 1009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SCRATCH_DIRECTORY directory;
        directory.PUT("IN.SQ", {});
        std::filesystem::resize_file(directory.FULL_NAME("IN.SQ"), c.size); // sparse
        EXPECT_EQ(EXPECT_TAKES_AS_READS(directory.path, c.size, {}, CHUNK), c.code);
    }
}

// Appends the bytes through the room at hand in steps of at most `step`
// bytes, comparing with appends one by one; gives how many bytes the largest
// room held. Both outputs are closed and must hold the bytes.
size_t EXPECT_APPENDS_AS_APPENDS(const SCRATCH_DIRECTORY& directory, const BYTES& bytes, size_t step) {
    size_t most_room = 0;
    {
        CURRENT_DIRECTORY inside(directory.path);
        RESET_BYTE_FILES();
        FILE_BLOCK at_hand, by_appends;
        FILES_CLOSED closed;
        OPEN(at_hand, "A.OUT", false);
        OPEN(by_appends, "B.OUT", false);
        for (size_t done = 0; done < bytes.size();) {
            BYTES_AT_HAND room = ROOM_AT_HAND(at_hand);
            size_t end = done + room.length;
            bool ends_a_block_or_chunk = end % BLOCK_SIZE == 0 && (room.length <= BLOCK_SIZE || end % CHUNK == 0);
            EXPECT_TRUE(room.length == 0 || ends_a_block_or_chunk) << "room from byte " << done << " to " << end;
            most_room = std::max(most_room, room.length);
            size_t count = std::min({step, room.length, bytes.size() - done});
            if (count == 0) {
                APPEND(at_hand, bytes[done]);
                count = 1;
            } else {
                std::memcpy(room.bytes, bytes.data() + done, count);
                APPEND_AT_HAND(at_hand, room, count);
            }
            for (size_t i = 0; i < count; ++i) APPEND(by_appends, bytes[done + i]);
            done += count;
            EXPECT_EQ(STATE_OF(at_hand, at_hand.block_position), STATE_OF(by_appends, by_appends.block_position))
                << "after byte " << done;
            if (::testing::Test::HasFailure()) return most_room;
        }
        CLOSE_ALL_FILES();
        EXPECT_EQ(at_hand.error_class, NO_FILE_ERROR);
        EXPECT_EQ(by_appends.error_class, NO_FILE_ERROR);
    }
    EXPECT_EQ(directory.GET("A.OUT"), bytes);
    EXPECT_EQ(directory.GET("B.OUT"), bytes);
    return most_room;
}

// Past the first 64 KiB, which go out block by block, the host gathers an
// output in 64 KiB chunks within room promised 1 MiB at a time: the rooms
// end where a chunk or a promise ends, and the output goes on past the
// second promise.
TEST(BytesAtHand, OutputAppendedAtHandLeavesTheFileAsAppendsDo) {
    const BYTES bytes = RANDOM_BYTES(CHUNK + (1u << 20) + 150000, 3);
    SCRATCH_DIRECTORY directory;
    for (size_t step : {size_t(1), size_t(100), size_t(511), size_t(512), size_t(513), size_t(5000), 4 * CHUNK}) {
        SCOPED_TRACE("steps of " + std::to_string(step));
        size_t most_room = EXPECT_APPENDS_AS_APPENDS(directory, bytes, step);
        EXPECT_GT(most_room, CHUNK / 2) << "the room at hand reaches over many blocks";
        if (HasFailure()) return;
    }
}

} // namespace
