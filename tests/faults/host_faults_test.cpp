// The host's file calls failing where a disk fails: whole restores of A.SQ
// into A.TXT inside this process, over the file calls of
// tests/faults/faulty_host.cpp. Each case gives the report, the exit status
// and the exact bytes left on the disk.
//
// An output's first 64 KiB go to the disk block by block. From there on its
// blocks gather into 64 KiB writes, but only into room promised beforehand:
// within the file-size limit, and reserved on the disk 1 MiB at a time. So a
// disk that fills, or a limit, stops the run at the block that does not fit
// (1008), as block by block writes do, instead of at the close (1000) after
// every byte was restored; an I/O error, which no promise foresees, stops it
// at the gathered write that meets it, and the output keeps what reached the
// disk, never a byte more. The restorer fills the room of a chunk many
// blocks at a time and leaves the byte that needs a write to the byte by
// byte path, so these stops come at the same byte as they would one block
// at a time: also where a chunk, or the room promised, ends.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include "tests/faults/faulty_host.h"
#include "tests/support/console_text.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

constexpr uint64_t KiB = 1024;
constexpr uint64_t PROMISE = 1024 * KiB;
const char* const ARGUMENTS[] = {"A.SQ", "A.TXT"};

// Lowers the file-size limit of this process for the life of the object.
struct FILE_SIZE_LIMIT {
    struct rlimit saved;
    explicit FILE_SIZE_LIMIT(long long limit) {
        getrlimit(RLIMIT_FSIZE, &saved);
        if (limit < 0) return;
        struct rlimit lowered = {rlim_t(limit), saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FILE_SIZE_LIMIT() { setrlimit(RLIMIT_FSIZE, &saved); }
};

struct FAULTY_RUN {
    WHOLE_RUN run;
    HOST_CALLS calls;
};

// A whole restore in the directory with the faults, and the file-size limit
// for the length of the run (the run ignores SIGXFSZ, as the program does).
FAULTY_RUN RUN_WITH_FAULTS(const SCRATCH_DIRECTORY& directory, const HOST_FAULTS& faults, long long limit = -1) {
    CURRENT_DIRECTORY inside(directory.path);
    FAULTY_RUN faulty;
    {
        FILE_SIZE_LIMIT lowered(limit);
        faulty.run = RUN_WHOLE_RESTORE(2, ARGUMENTS, [&] { SET_HOST_FAULTS(faults); });
    }
    faulty.calls = HOST_CALLS_MADE();
    SET_HOST_FAULTS({});
    return faulty;
}

struct WRITE_CASE {
    const char* label;
    size_t restored;  // the bytes that a run without the fault restores, its final 26 included
    HOST_FAULTS faults;
    long long file_size_limit;
    uint16_t code;    // of the Device full report, 0 for none
    size_t kept;      // the restored bytes that A.TXT holds afterwards
    int reservations; // of room on the disk
};

TEST(HostFaults, AFailedWriteLeavesWhatReachedTheDisk) {
    const WRITE_CASE cases[] = {
        {"no fault", 200000, {}, -1, 0, 200000, 1},
        {"an I/O error in a block written as it comes", 10000, {.write_error_at = 3000}, -1, 1008, 3000, 0},
        {"an I/O error in a gathered chunk", 200000, {.write_error_at = 100000}, -1, 1008, 100000, 1},
        {"an I/O error in the last gathered chunk, at the close", 100000, {.write_error_at = 80000}, -1, 1000, 80000, 1},
        {"the disk fills in a block written as it comes", 50000, {.room = 30100}, -1, 1008, 30100, 0},
        {"the disk fills where the output would gather", 100000, {.room = 90000}, -1, 1008, 90000, 1},
        {"the disk fills in the last block, at the close", 10000, {.room = 9900}, -1, 1000, 9900, 0},
        {"the file-size limit where the output would gather", 100000, {}, 90000, 1008, 90000, 0},
        {"an I/O error in a later gathered chunk", 400000, {.write_error_at = 300000}, -1, 1008, 300000, 1},
        {"the disk fills where the second promise would begin", 1200000, {.room = 64 * KiB + PROMISE + 3000}, -1,
         1008, 64 * KiB + PROMISE + 3000, 2},
        {"the file-size limit past the first promise", 1200000, {}, 64 * KiB + PROMISE + 5000, 1008,
         64 * KiB + PROMISE + 5000, 1},
        {"the length cannot be set at the close", 20 * 512, {.set_length_error = 2}, -1, 1000, 20 * 512, 0},
        {"the output cannot be closed", 10000, {.close_error = 1}, -1, 1000, 10000, 0},
    };
    for (const WRITE_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        const BYTES data = RANDOM_BYTES(c.restored - 1, unsigned(c.restored));
        const BYTES squeezed = SQUEEZE(data, "F");
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", squeezed);
        FAULTY_RUN faulty = RUN_WITH_FAULTS(directory, c.faults, c.file_size_limit);
        std::string report = c.code ? REPORT(FILE_ERROR("Device full", "A.TXT"), c.code) : "";
        EXPECT_EQ(MASK_LOCATION(faulty.run.console), HEADER_LINE("F") + START_LINE + report);
        EXPECT_EQ(faulty.run.status, c.code ? 1 : 0);
        BYTES restored = JOINED(data, {26});
        EXPECT_EQ(directory.GET("A.TXT"), BYTES(restored.begin(), restored.begin() + long(c.kept)));
        EXPECT_EQ(directory.GET("A.SQ"), squeezed);
        EXPECT_EQ(faulty.calls.reservations, c.reservations);
    }
}

// An existing output is emptied once the tree has loaded; when that fails,
// it keeps its bytes.
TEST(HostFaults, AnOutputThatCannotBeEmptiedKeepsItsBytes) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(AS_BYTES("new"), "F"));
    directory.PUT("A.TXT", AS_BYTES("the bytes that were there"));
    FAULTY_RUN faulty = RUN_WITH_FAULTS(directory, {.set_length_error = 1});
    EXPECT_EQ(MASK_LOCATION(faulty.run.console), HEADER_LINE("F") + FILE_REPORT("Device full", "A.TXT", 1003));
    EXPECT_EQ(faulty.run.status, 1);
    EXPECT_EQ(directory.GET("A.TXT"), AS_BYTES("the bytes that were there"));
}

// Reads of the input: one that fails is Hard data (1011), and the output
// keeps what was restored from the bytes before the block that could not be
// read; an input that shrinks or grows while it is read gives the bytes that
// its reads find, as a file of that size would.
TEST(HostFaults, AReadThatFailsOrFindsTheInputChanged) {
    const BYTES squeezed = SQUEEZE(RANDOM_BYTES(70000, 21, 200), "F");
    ASSERT_GT(squeezed.size(), 66 * KiB);
    ASSERT_NE(squeezed.size() % 512, 0u);
    const size_t grown_from = squeezed.size() - squeezed.size() % 512; // a size that ends a block
    auto prefix = [&](size_t length) { return BYTES(squeezed.begin(), squeezed.begin() + long(length)); };
    const std::string hard_data = FILE_REPORT("Hard data", "A.SQ", 1011);
    const std::string cut = FILE_REPORT("Operation", "A.SQ", 1107);
    const struct {
        const char* label;
        BYTES at_open;       // A.SQ when the run starts
        uint64_t read_error_at;
        BYTES changed;       // A.SQ from the read of its second 64 KiB on, when not empty
        std::string console; // what the reference's result does not say
        BYTES output;
    } cases[] = {
        {"an I/O error in the first read", squeezed, 0, {}, hard_data, {}},
        {"an I/O error in a later read", squeezed, 64 * KiB, {}, START_LINE + hard_data,
         REFERENCE_RESTORE(prefix(64 * KiB - 1)).output},
        {"the input shrinks", squeezed, NOWHERE, prefix(66000), START_LINE + cut, REFERENCE_RESTORE(prefix(66000)).output},
        {"the input grows to a partial block", prefix(grown_from), NOWHERE, squeezed, START_LINE,
         REFERENCE_RESTORE(squeezed).output},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", c.at_open);
        HOST_FAULTS faults;
        faults.read_error_at = c.read_error_at;
        if (!c.changed.empty()) {
            faults.change_at = 64 * KiB;
            faults.change = [&] { directory.PUT("A.SQ", c.changed); };
        }
        FAULTY_RUN faulty = RUN_WITH_FAULTS(directory, faults);
        bool shown = c.read_error_at != 0;
        EXPECT_EQ(MASK_LOCATION(faulty.run.console), (shown ? HEADER_LINE("F") : "") + c.console);
        EXPECT_EQ(faulty.run.status, c.console.find("? Error: ") == std::string::npos ? 0 : 1);
        if (shown) EXPECT_EQ(directory.GET("A.TXT"), c.output);
        else EXPECT_FALSE(directory.HAS("A.TXT"));
    }
}

// A read that fails further on: at the start of a later chunk, and inside a
// block, so that the chunk holds the block before the failure whole and the
// block of the failure in part. The read of the last byte before the block
// that cannot be read is the one that stops the run, as a read of that block
// fails.
TEST(HostFaults, AReadThatFailsInALaterChunk) {
    const BYTES squeezed = SQUEEZE(RANDOM_BYTES(300000, 22, 200), "F");
    ASSERT_GT(squeezed.size(), 4 * 64 * KiB);
    auto restored_from = [&](size_t length) {
        return REFERENCE_RESTORE(BYTES(squeezed.begin(), squeezed.begin() + long(length))).output;
    };
    const struct {
        uint64_t read_error_at;
        size_t readable; // the bytes before the first block that cannot be read
    } cases[] = {{3 * 64 * KiB, 3 * 64 * KiB}, {3 * 64 * KiB + 1000, 3 * 64 * KiB + 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read_error_at);
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", squeezed);
        FAULTY_RUN faulty = RUN_WITH_FAULTS(directory, {.read_error_at = c.read_error_at});
        EXPECT_EQ(MASK_LOCATION(faulty.run.console),
                  HEADER_LINE("F") + START_LINE + FILE_REPORT("Hard data", "A.SQ", 1011));
        EXPECT_EQ(faulty.run.status, 1);
        EXPECT_EQ(directory.GET("A.TXT"), restored_from(c.readable - 1));
    }
}

} // namespace
