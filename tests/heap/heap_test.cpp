// The program's own dynamic memory: whole runs inside this process with every
// allocation counted, from the reset of the run's state to the end of the
// process. Each run takes exactly one block, the 130 bytes of the parameter
// text, and gives it back when the names have been read; a run that stops
// while asking for a name ends with it still taken. A large input takes no
// more than a small one, and runs in a few MiB. A heap that has no room for
// the block stops the run before anything is opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_console.h"
#include "tests/heap/counting_allocator.h"
#include "tests/support/console_text.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

// Counting stops before the exception that carries the end is made.
void DOS_END_PROCESS(uint8_t status) {
    STOP_COUNTING();
    DOS_FLUSH_STANDARD_OUTPUT();
    throw RUN_ENDED{status};
}

namespace {

struct RUN_OF_HEAP {
    int status;
    HEAP_USE use;
    std::string console;
};

// Moves a standard descriptor to another file for the life of the object.
struct REDIRECTED {
    int descriptor, saved;
    REDIRECTED(int which, int to) : descriptor(which), saved(dup(which)) {
        if (to == which) return; // the descriptor was free and the file took it
        dup2(to, which);
        close(to);
    }
    ~REDIRECTED() {
        dup2(saved, descriptor);
        close(saved);
    }
};

int PIPE_HOLDING(const std::string& text) {
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], text.data(), text.size()) != ssize_t(text.size())) std::abort();
    close(ends[1]);
    return ends[0];
}

RUN_OF_HEAP RUN_COUNTED(const SCRATCH_DIRECTORY& directory, std::vector<const char*> arguments,
                        const std::string& answers, bool refuse_blocks = false) {
    CURRENT_DIRECTORY inside(directory.path);
    REDIRECTED in(STDIN_FILENO, PIPE_HOLDING(answers));
    WHOLE_RUN whole = RUN_WHOLE_RESTORE(int(arguments.size()), arguments.data(), [&] {
        START_COUNTING();
        if (refuse_blocks) REFUSE_BLOCKS();
    });
    return {whole.status, STOP_COUNTING(), whole.console};
}

struct HEAP_CASE {
    const char* label;
    BYTES input;
    std::vector<const char*> arguments;
    std::string answers;
    int status;
    int blocks_given_back;
};

TEST(Heap, TheOnlyBlockTakenIsTheParameterText) {
    const BYTES small = SQUEEZE(BYTES{'h', 'e', 'a', 'p'}, "SMALL");
    const BYTES large = SQUEEZE(JOINED(RANDOM_BYTES(300000, 5), REPEATED('r', 2000000)), "LARGE");
    const HEAP_CASE cases[] = {
        {"a small restore", small, {"A.SQ", "A.TXT"}, "", 0, 1},
        {"a restore of 2.3 MB", large, {"A.SQ", "A.TXT"}, "", 0, 1},
        {"both names asked at the console", small, {}, "A.SQ\n\nA.TXT\n", 0, 1},
        {"output to the console", small, {"A.SQ", "USER"}, "", 0, 1},
        {"a stop inside the data", BYTES(large.begin(), large.begin() + 200000), {"A.SQ", "A.TXT"}, "", 1, 1},
        {"a stop in the header", BYTES{0x76, 0x00}, {"A.SQ", "A.TXT"}, "", 1, 1},
        {"no such input", small, {"NONE.SQ", "A.TXT"}, "", 1, 1},
        {"the console ends before a name", small, {"A.SQ"}, "", 1, 0},
    };
    for (const HEAP_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        directory.PUT("A.SQ", c.input);
        RUN_OF_HEAP run = RUN_COUNTED(directory, c.arguments, c.answers);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.use.blocks_taken, 1);
        EXPECT_EQ(run.use.bytes_taken, 130u);
        EXPECT_EQ(run.use.blocks_given_back, c.blocks_given_back);
    }
}

TEST(Heap, AHeapWithNoRoomForTheParameterTextStopsTheRun) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(BYTES{'h'}, "H"));
    RUN_OF_HEAP run = RUN_COUNTED(directory, {"A.SQ", "A.TXT"}, "", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(MASK_LOCATION(run.console), REPORT("No Room in Heap", 2001));
    EXPECT_EQ(run.use.blocks_taken, 0);
    EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
}

// What the count means to a user: a restore whose input and output are many
// times larger than the address space it is given (RLIMIT_AS) runs to its
// end, exactly.
TEST(Heap, ALargeRestoreRunsInAFewMebibytes) {
    SCRATCH_DIRECTORY directory;
    const BYTES data = JOINED(RANDOM_BYTES(6000000, 7), REPEATED('r', 10000000));
    directory.PUT("A.SQ", SQUEEZE(data, "LARGE"));
    RUN_OPTIONS options;
    options.address_space_limit = 4 << 20;
    RUN_RESULT result = RUN_PROGRAM(directory, {"A.SQ", "A.TXT"}, options);
    EXPECT_EQ(result.out, HEADER_LINE("LARGE") + START_LINE);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(directory.GET("A.TXT"), JOINED(data, {26}));
}

} // namespace
