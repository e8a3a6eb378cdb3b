// Faults of the disk and the limits of a byte file: an output that cannot grow
// (a file-size limit on the run, which the program meets with SIGXFSZ at its
// default action, and a disk that fills up), the 65535-block limit of both
// files, the partial last block of an input, an input that cannot be read,
// and standard output that takes nothing. The output then holds exactly what
// reached the disk, never more than was restored.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "tests/cli/expect_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

std::string OUTPUT_FAULT(uint16_t code) {
    return RESTORED_CONSOLE("F") + FILE_REPORT("Device full", "A.TXT", code);
}

struct LIMIT_CASE {
    const char* label;
    size_t restored_bytes; // including the final 26
    long long file_size_limit;
    std::string console;
    size_t kept_bytes;
};

TEST(Faults, AnOutputThatCannotGrowKeepsWhatReachedTheDisk) {
    SKIP_ON_WINDOWS("a file-size limit, which Windows sets no process");
    const LIMIT_CASE cases[] = {
        {"last block at the close", 600, 512, OUTPUT_FAULT(1000), 512},
        {"nothing can be written", 10, 0, OUTPUT_FAULT(1000), 0},
        {"a full block, partly written", 1100, 700, OUTPUT_FAULT(1008), 700},
        {"a full block, not written at all", 1100, 512, OUTPUT_FAULT(1008), 512},
        {"the last block, partly written", 1100, 1030, OUTPUT_FAULT(1000), 1030},
        {"the limit beyond the output", 1100, 1100, RESTORED_CONSOLE("F"), 1100},
    };
    for (const LIMIT_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        BYTES data = RANDOM_BYTES(c.restored_bytes - 1, 11);
        directory.PUT("A.SQ", SQUEEZE(data, "F"));
        RUN_OPTIONS options;
        options.file_size_limit = c.file_size_limit;
        RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}, options);
        EXPECT_RUN(result, c.console, c.kept_bytes == c.restored_bytes ? 0 : 1);
        BYTES restored = JOINED(data, {26});
        EXPECT_EQ(directory.GET("A.TXT"), BYTES(restored.begin(), restored.begin() + long(c.kept_bytes)));
    }
}

// The disk is a file system of its own that holds the input and has room for
// 65,536 bytes (128 blocks) more: the block that does not fit fails in its
// own write (1008), or at the close when it is the last (1000).
TEST(Faults, AFullDiskKeepsWhatReachedIt) {
    const struct {
        const char* label;
        size_t restored_bytes; // including the final 26
        std::string console;
        size_t kept_bytes;
    } cases[] = {
        {"a full block that does not fit", 100000, OUTPUT_FAULT(1008), 65536},
        {"the last block, which does not fit", 65536 + 300, OUTPUT_FAULT(1000), 65536},
        {"room for every block", 65536, RESTORED_CONSOLE("F"), 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        BYTES data = RANDOM_BYTES(c.restored_bytes - 1, 15);
        BYTES squeezed = SQUEEZE(data, "F");
        SMALL_DISK disk(directory.path, (squeezed.size() + DISK_PAGE - 1) / DISK_PAGE * DISK_PAGE + 65536);
        if (!disk.mounted) GTEST_SKIP() << "a full disk needs a file system of its own, which only root may mount";
        directory.PUT("A.SQ", squeezed);
        EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}), c.console, c.kept_bytes == c.restored_bytes ? 0 : 1);
        BYTES restored = JOINED(data, {26});
        EXPECT_EQ(directory.GET("A.TXT"), BYTES(restored.begin(), restored.begin() + long(c.kept_bytes)));
        EXPECT_EQ(directory.GET("A.SQ"), squeezed);
    }
}

TEST(Faults, AnOutputStopsAtTheBlockLimitWithEveryByteBeforeIt) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(REPEATED('r', BYTES_LIMIT + 5000), "F"));
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}), OUTPUT_FAULT(1009), 1);
    EXPECT_EQ(std::filesystem::file_size(directory.FULL_NAME("A.TXT")), BYTES_LIMIT);
    EXPECT_EQ(directory.GET("A.TXT"), REPEATED('r', BYTES_LIMIT));
}

// A tree without leaves walks through the whole input. Its last block is
// block 65534 from 33,553,409 bytes on; the look for the block after it finds
// block 65535, the limit. The same limit where the table decoder takes the
// input many blocks at a time: codes of 50 zero bits over the sparse input of
// zeros, so 33 MB restore to 5 MB; the input at hand ends before the byte
// whose read needs block 65535, and that read stops the run after exactly the
// bytes that the reference decoder restores.
TEST(Faults, AnInputStopsAtTheBlockLimit) {
    std::vector<NODE> chain;
    for (int16_t i = 1; i < 50; ++i) chain.push_back({i, LEAF('o')});
    chain.push_back({LEAF('z'), LEAF(256)});
    const BYTES headers[] = {SQUEEZED_FILE("F", {{0, 0}}), SQUEEZED_FILE("F", chain)};
    const struct {
        uint32_t size;
        std::string report;
    } cases[] = {
        {65534u * 512, FILE_REPORT("Operation", "A.SQ", 1107)},
        {65534u * 512 + 1, FILE_REPORT("Device full", "A.SQ", 1009)},
        {BYTES_LIMIT, FILE_REPORT("Device full", "A.SQ", 1009)},
        {BYTES_LIMIT + 4096, FILE_REPORT("Device full", "A.SQ", 1009)},
    };
    for (const BYTES& header : headers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(header.size()) + "-byte header, " + std::to_string(c.size) + " bytes");
            SCRATCH_DIRECTORY directory;
            directory.PUT("A.SQ", header);
            std::filesystem::resize_file(directory.FULL_NAME("A.SQ"), c.size); // sparse
            BYTES input = header;
            input.resize(c.size);
            REFERENCE_RESULT expected = REFERENCE_RESTORE(input);
            EXPECT_EQ(expected.output.empty(), &header == &headers[0]);
            EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}), RESTORED_CONSOLE("F") + c.report, 1);
            EXPECT_EQ(directory.GET("A.TXT"), expected.output);
        }
}

// Without an end symbol every bit of the input is decoded, so the output shows
// that each byte of a partial last block was taken from its place.
TEST(Faults, TheLastPartialBlockOfAnInputIsReadWhole) {
    for (size_t size : {511, 512, 513, 1023, 1024, 1025, 1536}) {
        SCOPED_TRACE(size);
        BYTES header = SQUEEZED_FILE("F", {{LEAF('0'), LEAF('1')}});
        BYTES input = JOINED(header, RANDOM_BYTES(size - header.size(), unsigned(size)));
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", input);
        REFERENCE_RESULT expected = REFERENCE_RESTORE(input);
        ASSERT_EQ(expected.output.size(), 8 * (size - header.size()));
        EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}),
                   RESTORED_CONSOLE("F") + FILE_REPORT("Operation", "A.SQ", 1107), 1);
        EXPECT_EQ(directory.GET("A.TXT"), expected.output);
    }
}

// A read that fails is no end of the input. The memory file of a process is
// one that fails: its first bytes are addresses that the process does not
// map, so the first read of the program's own memory gives an I/O error.
TEST(Faults, AnInputThatCannotBeReadIsHardData) {
    SCRATCH_DIRECTORY directory;
    ASSERT_EQ(symlink("/proc/self/mem", directory.FULL_NAME("A.SQ").c_str()), 0);
    EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}), FILE_REPORT("Hard data", "A.SQ", 1011), 1);
    EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
}

struct CONSOLE_CASE {
    const char* label;
    RUN_OPTIONS options;
    FOR_HOSTS hosts = FOR_HOSTS::BOTH;
    const char* reason = "";
};

// Standard output that takes nothing: started without it, a full disk, and a
// reader that has gone away, with SIGPIPE at its default and ignored.
std::vector<CONSOLE_CASE> CONSOLES_THAT_TAKE_NOTHING() {
    CONSOLE_CASE none{"no console", {}}, full{"standard output on /dev/full", {}},
        unread{"a reader that has gone away", {}}, ignored{"a reader that has gone away, SIGPIPE ignored", {}};
    none.options.without_console = true;
    // Wine started so runs the program with descriptors of its own in their
    // place, and loses its exit status.
    none.hosts = FOR_HOSTS::POSIX;
    none.reason = "standard input and output closed, which Wine cannot start a Windows program with";
    full.options.standard_output = "/dev/full";
    unread.options.output_unread = ignored.options.output_unread = true;
    ignored.options.sigpipe_ignored = true;
    return {none, full, unread, ignored};
}

// Console text never ends a run nor finds its way into a file. Started with
// no standard input and output, the program shows nothing, and the files it
// opens do not take their descriptors; when standard output takes nothing,
// the console bytes are dropped. Either way the run ends as it would have,
// with the output holding the restored bytes alone.
TEST(Faults, ARunWithoutAConsoleEndsAsItWouldHave) {
    const BYTES squeezed = SQUEEZE(RANDOM_BYTES(3000, 12, 60), "F");
    for (const CONSOLE_CASE& console : CONSOLES_THAT_TAKE_NOTHING())
        for (size_t length : {squeezed.size(), squeezed.size() / 2, size_t(40)}) {
            if (!RUNS_HERE(console.hosts, console.label, console.reason)) break;
            SCOPED_TRACE(std::string(console.label) + ", " + std::to_string(length) + " bytes");
            BYTES input(squeezed.begin(), squeezed.begin() + long(length));
            REFERENCE_RESULT expected = REFERENCE_RESTORE(input);
            SCRATCH_DIRECTORY directory;
            directory.PUT("A.SQ", input);
            EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}, console.options), "",
                       expected.stop == REFERENCE_STOP::NORMAL ? 0 : 1);
            EXPECT_EQ(directory.GET("A.TXT"), expected.output);
            EXPECT_EQ(directory.GET("A.SQ"), input);
        }
}

// Restored bytes sent to USER are what the run makes: standard output that
// does not take them stops the run with Device full (1008) and status 1, the
// report written as far as standard output takes it, which here is nothing.
// A reader that has gone away ends the run by SIGPIPE, as it ends any program
// that writes a stream, unless SIGPIPE is ignored; Windows has no SIGPIPE,
// and there the write fails. Short restores are written at the close, long
// ones also while restoring.
TEST(Faults, RestoredBytesThatStandardOutputDoesNotTakeStopTheRun) {
    for (size_t restored : {3000, 200000}) {
        const BYTES squeezed = SQUEEZE(RANDOM_BYTES(restored - 1, 13, 60), "F");
        for (const CONSOLE_CASE& console : CONSOLES_THAT_TAKE_NOTHING()) {
            if (console.options.without_console) continue;
            SCOPED_TRACE(std::string(console.label) + ", " + std::to_string(restored) + " bytes");
            SCRATCH_DIRECTORY directory;
            directory.PUT("A.SQ", squeezed);
            RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "USER"}, console.options);
            bool killed = console.options.output_unread && !console.options.sigpipe_ignored && !TESTED_ON_WINDOWS;
            EXPECT_RUN(result, "", killed ? -1 : 1);
            EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
        }
    }
}

// Standard output redirected to a file that meets the file-size limit holds
// exactly what reached it: the console lines and the restored bytes up to the
// limit. The rest, the report included, finds no room.
TEST(Faults, RestoredBytesToAFileAtItsSizeLimit) {
    SKIP_ON_WINDOWS("a file-size limit, which Windows sets no process");
    for (size_t restored : {3000, 200000}) {
        SCOPED_TRACE(restored);
        const BYTES data = RANDOM_BYTES(restored - 1, 14, 60);
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", SQUEEZE(data, "F"));
        RUN_OPTIONS options;
        options.standard_output = "SHOWN.TXT";
        options.file_size_limit = (long long)(restored / 2);
        EXPECT_RUN(RUN_PROGRAM(directory, {"A.SQ", "USER"}, options), "", 1);
        BYTES shown = JOINED(AS_BYTES(RESTORED_CONSOLE("F")), JOINED(data, {26}));
        EXPECT_EQ(directory.GET("SHOWN.TXT"), BYTES(shown.begin(), shown.begin() + options.file_size_limit));
    }
}

} // namespace
