// What a run leaves in the output directory: an existing name is never
// replaced without -f (a warning), nor a file that the run wrote or one of
// its inputs even with it, and no link is followed; a file that fails leaves
// nothing (with --keep-broken, what was restored of it), also when the disk
// takes no more (a file-size limit, a full disk); inputs and directories
// that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "tests/extract/extract_run.h"
#include "tests/support/reference_decoder.h"
#include "tests/support/squeezed_file.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

const BYTES TEXT = RANDOM_BYTES(3000, 21, 40);
const BYTES SQUEEZED = SQUEEZE(TEXT, "X.TXT");
const BYTES OLD = AS_BYTES("a file that must stay as it is");
const std::string OUT_X = IN_DIRECTORY("out", "X.TXT");
const std::string EXISTS = PROBLEM_LINE("A.SQ", OUT_X + " exists, not replaced (-f replaces it)");

// The scratch directory holds A.SQ, OUTSIDE and the output directory out/.
struct OUTPUT_DIRECTORY : SCRATCH_DIRECTORY {
    OUTPUT_DIRECTORY() {
        PUT("A.SQ", SQUEEZED);
        PUT("OUTSIDE", OLD);
        fs::create_directory(FULL_NAME("out"));
    }
    std::vector<std::string> OUT_NAMES() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FULL_NAME("out"))) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(Files, AnExistingNameIsNotReplacedWithoutF) {
    const struct {
        const char* label;
        void (*make)(const OUTPUT_DIRECTORY&);
        std::string replaced_err; // with -f
        bool replaced;            // with -f, X.TXT is then the restored file
        FOR_HOSTS hosts;
    } cases[] = {
        {"a file", [](const OUTPUT_DIRECTORY& d) { d.PUT("out/X.TXT", OLD); }, "", true, FOR_HOSTS::BOTH},
        {"a link to a file outside", [](const OUTPUT_DIRECTORY& d) { fs::create_symlink("../OUTSIDE", d.FULL_NAME("out/X.TXT")); }, "", true, FOR_HOSTS::POSIX},
        {"a link to nothing", [](const OUTPUT_DIRECTORY& d) { fs::create_symlink("../NONE", d.FULL_NAME("out/X.TXT")); }, "", true, FOR_HOSTS::POSIX},
        {"a directory", [](const OUTPUT_DIRECTORY& d) { fs::create_directory(d.FULL_NAME("out/X.TXT")); },
         PROBLEM_LINE("A.SQ", "cannot create " + OUT_X + ": Is a directory"), false, FOR_HOSTS::BOTH},
    };
    for (const auto& c : cases)
        for (bool replace : {false, true}) {
            if (!RUNS_HERE(c.hosts, c.label, "symbolic links")) break;
            SCOPED_TRACE(std::string(c.label) + (replace ? " with -f" : ""));
            OUTPUT_DIRECTORY directory;
            c.make(directory);
            auto before = fs::symlink_status(directory.FULL_NAME("out/X.TXT")).type();
            std::vector<std::string> arguments = {"-d", "out", "A.SQ"};
            if (replace) arguments.insert(arguments.begin(), "-f");
            RUN_RESULT result = RUN_SQEXTRACT(directory, arguments);
            bool replaced = replace && c.replaced;
            EXPECT_EXTRACT(result, "", replace ? c.replaced_err : EXISTS, replaced ? 0 : replace ? 1 : 2);
            EXPECT_EQ(directory.OUT_NAMES(), std::vector<std::string>{"X.TXT"});
            if (replaced) {
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.FULL_NAME("out/X.TXT"))));
                EXPECT_EQ(directory.GET("out/X.TXT"), TEXT);
            } else {
                EXPECT_EQ(fs::symlink_status(directory.FULL_NAME("out/X.TXT")).type(), before);
            }
            EXPECT_EQ(directory.GET("OUTSIDE"), OLD) << "nothing outside the directory changes";
            EXPECT_FALSE(directory.HAS("NONE"));
        }
}

// A later file of the run that gives a name that the run wrote is skipped,
// with -f too, and the message names the input that the name came from;
// -n skips only names that were there before the run, silently.
TEST(Files, AFileWrittenByTheRunIsNeverReplacedByALaterOne) {
    const BYTES other = AS_BYTES("the second");
    const std::string written =
        PROBLEM_LINE("B.SQ", OUT_X + " was restored from A.SQ in this run, not replaced");
    for (const char* option : {"", "-f", "-n"}) {
        SCOPED_TRACE(option);
        OUTPUT_DIRECTORY directory;
        directory.PUT("B.SQ", SQUEEZE(other, "X.TXT"));
        directory.PUT("out/OLD", OLD);
        directory.PUT("C.SQ", SQUEEZE(other, "OLD"));
        std::vector<std::string> arguments = {"-d", "out", "A.SQ", "B.SQ", "C.SQ"};
        if (*option) arguments.push_back(option);
        std::string old =
            *option ? "" : PROBLEM_LINE("C.SQ", IN_DIRECTORY("out", "OLD") + " exists, not replaced (-f replaces it)");
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "", written + old, 2);
        EXPECT_EQ(directory.OUT_NAMES(), (std::vector<std::string>{"OLD", "X.TXT"}));
        EXPECT_EQ(directory.GET("out/X.TXT"), TEXT);
        EXPECT_EQ(directory.GET("out/OLD"), std::string(option) == "-f" ? other : OLD);
    }
}

// A.SQ's stored name is the name of B.SQ, an input still to come, and C.SQ's
// is its own: -f replaces neither, a warning each. L.SQ is a link named as
// an input, and A2.SQ's stored name is L.SQ: the link is not replaced, and
// L.SQ is still restored after it.
TEST(Files, NoInputOfTheRunIsReplaced) {
    SCRATCH_DIRECTORY directory;
    const BYTES b_text = AS_BYTES("B's own text");
    directory.PUT("A.SQ", SQUEEZE(TEXT, "B.SQ"));
    directory.PUT("B.SQ", SQUEEZE(b_text, "B.TXT"));
    directory.PUT("C.SQ", SQUEEZE(TEXT, "C.SQ"));
    const BYTES a = directory.GET("A.SQ"), b = directory.GET("B.SQ"), c = directory.GET("C.SQ");
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-f", "A.SQ", "B.SQ", "C.SQ"}), "",
                   PROBLEM_LINE("A.SQ", "B.SQ is an input of this run, not replaced") +
                       PROBLEM_LINE("C.SQ", "C.SQ is an input of this run, not replaced"),
                   2);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A.SQ", "B.SQ", "B.TXT", "C.SQ"}));
    EXPECT_EQ((std::vector<BYTES>{directory.GET("A.SQ"), directory.GET("B.SQ"), directory.GET("C.SQ")}),
              (std::vector<BYTES>{a, b, c}));
    EXPECT_EQ(directory.GET("B.TXT"), b_text);
    if (!RUNS_HERE(FOR_HOSTS::POSIX, "a link named as an input", "symbolic links")) return;
    fs::create_directory(directory.FULL_NAME("real"));
    directory.PUT("real/L.SQ", SQUEEZE(AS_BYTES("through the link"), "L.TXT"));
    fs::create_symlink("real/L.SQ", directory.FULL_NAME("L.SQ"));
    directory.PUT("A2.SQ", SQUEEZE(TEXT, "L.SQ"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-f", "A2.SQ", "L.SQ"}), "",
                   PROBLEM_LINE("A2.SQ", "L.SQ is an input of this run, not replaced"), 2);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(directory.FULL_NAME("L.SQ"))));
    EXPECT_EQ(directory.GET("L.TXT"), AS_BYTES("through the link"));
}

struct FAILING_FILE {
    const char* label;
    BYTES input;
    std::string problem;
    bool warning;
    BYTES kept;        // what --keep-broken keeps
    bool keeps = true; // the header was read, so there is something to keep
};

BYTES CHECKSUM_OFF(BYTES squeezed) {
    squeezed[2] = uint8_t(squeezed[2] + 1);
    return squeezed;
}

BYTES CUT(const BYTES& bytes, size_t drop) { return BYTES(bytes.begin(), bytes.end() - long(drop)); }

TEST(Files, AFailingFileLeavesNothingOrWhatWasRestored) {
    const BYTES cut = CUT(SQUEEZED, 40);
    const FAILING_FILE cases[] = {
        {"cut in the data", cut, "input ends before the end code", false, REFERENCE_RESTORE(cut).output},
        {"cut in the header", BYTES(SQUEEZED.begin(), SQUEEZED.begin() + 12), "input ends in the header", false, {}, false},
        {"a checksum that differs", CHECKSUM_OFF(SQUEEZED), "checksum mismatch", false, TEXT},
        {"the end code as a run count", SQUEEZE_FOLDED({'Q', 'Q', 0x90}, "X.TXT", 'Q' + 'Q'),
         "end code where a run count belongs", false, AS_BYTES("QQ")},
        {"a node count of 257", SQUEEZED_FILE("X.TXT", 257, {}), "invalid decode tree size", false, {}, false},
        {"a child of 256", SQUEEZED_FILE("X.TXT", {{256, LEAF(256)}}, {0}), "invalid decode tree", false, {}, false},
        {"another magic", {0x76, 0xFE, 0, 0}, "not a squeezed file or library, skipped", true, {}, false},
        {"one byte", {0x76}, "not a squeezed file or library, skipped", true, {}, false},
    };
    for (const FAILING_FILE& c : cases)
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (keep ? ", --keep-broken" : ""));
            SCRATCH_DIRECTORY directory;
            directory.PUT("A.SQ", c.input);
            std::vector<std::string> arguments = {"A.SQ"};
            if (keep) arguments.push_back("--keep-broken");
            bool kept = keep && c.keeps;
            std::string problem = c.problem + (kept ? "; " + std::to_string(c.kept.size()) + " bytes kept as X.TXT" : "");
            EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "", PROBLEM_LINE("A.SQ", problem), c.warning ? 2 : 1);
            const std::vector<std::string> names = kept ? std::vector<std::string>{"A.SQ", "X.TXT"}
                                                        : std::vector<std::string>{"A.SQ"};
            EXPECT_EQ(directory.NAMES(), names);
            if (kept) {
                EXPECT_EQ(directory.GET("X.TXT"), c.kept);
            }
        }
}

// A real file-size limit, with the default action of SIGXFSZ as a shell
// leaves it: the write fails, and the run says so and goes on.
TEST(Files, AnOutputThatCannotGrowLeavesNothing) {
    SKIP_ON_WINDOWS("a file-size limit, which Windows sets no process");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep-broken" : "");
        OUTPUT_DIRECTORY directory;
        directory.PUT("SMALL.SQ", SQUEEZE(AS_BYTES("fits"), "SMALL"));
        RUN_OPTIONS limited;
        limited.file_size_limit = 1000;
        std::vector<std::string> arguments = {"-d", "out", "A.SQ", "SMALL.SQ"};
        if (keep) arguments.push_back("--keep-broken");
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments, limited), "",
                       PROBLEM_LINE("A.SQ", std::string("cannot write out/X.TXT: File too large") +
                                                (keep ? "; 1000 bytes kept as out/X.TXT" : "")),
                       1);
        const std::vector<std::string> names = keep ? std::vector<std::string>{"SMALL", "X.TXT"}
                                                    : std::vector<std::string>{"SMALL"};
        EXPECT_EQ(directory.OUT_NAMES(), names);
        if (keep) {
            EXPECT_EQ(directory.GET("out/X.TXT"), BYTES(TEXT.begin(), TEXT.begin() + 1000));
        }
        EXPECT_EQ(directory.GET("out/SMALL"), AS_BYTES("fits"));
    }
}

// The files that permission bits keep an unprivileged user from are the
// POSIX host's; on Windows the run names only the others, as itself.
// The output directory is a file system of its own with room for 65,536
// bytes: the restore that does not fit leaves nothing, so the next file has
// room again; with --keep-broken it keeps the 65,536 bytes, and the next has
// no room for a byte of its own. That is the order of one thread (-T 1);
// with more, files that fill the disk together share its room in any order
// (tests/extract/parallel_test.cpp).
TEST(Files, AFullDiskLeavesNothing) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep-broken" : "");
        OUTPUT_DIRECTORY directory;
        const BYTES big = RANDOM_BYTES(200000, 22);
        directory.PUT("BIG.SQ", SQUEEZE(big, "X.TXT"));
        directory.PUT("SMALL.SQ", SQUEEZE(AS_BYTES("fits"), "SMALL"));
        SMALL_DISK disk(directory.FULL_NAME("out"), 65536);
        if (!disk.mounted) GTEST_SKIP() << "a full disk needs a file system of its own, which only root may mount";
        std::vector<std::string> arguments = {"-T", "1", "-d", "out", "BIG.SQ", "SMALL.SQ"};
        if (keep) arguments.push_back("--keep-broken");
        const std::string full = ": No space left on device";
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments), "",
                       PROBLEM_LINE("BIG.SQ", "cannot write " + OUT_X + full +
                                                  (keep ? "; 65536 bytes kept as " + OUT_X : "")) +
                           (keep ? PROBLEM_LINE("SMALL.SQ", "cannot write " + IN_DIRECTORY("out", "SMALL") + full +
                                                                "; 0 bytes kept as " + IN_DIRECTORY("out", "SMALL"))
                                 : ""),
                       1);
        const std::vector<std::string> names = keep ? std::vector<std::string>{"SMALL", "X.TXT"}
                                                    : std::vector<std::string>{"SMALL"};
        EXPECT_EQ(directory.OUT_NAMES(), names);
        EXPECT_EQ(directory.GET("out/SMALL"), keep ? BYTES{} : AS_BYTES("fits"));
        if (keep) {
            EXPECT_EQ(directory.GET("out/X.TXT"), BYTES(big.begin(), big.begin() + 65536));
        }
    }
}

TEST(Files, InputsAndDirectoriesThatCannotBeUsed) {
    SCRATCH_DIRECTORY directory;
    ASSERT_EQ(chmod(directory.path.c_str(), 0755), 0);
    directory.PUT("A.SQ", SQUEEZED);
    directory.PUT("LOCKED.SQ", SQUEEZED);
    fs::create_directory(directory.FULL_NAME("ro"));
    fs::create_directory(directory.FULL_NAME("dir.sq"));
    ASSERT_EQ(chmod(directory.FULL_NAME("LOCKED.SQ").c_str(), 0), 0);
    ASSERT_EQ(chmod(directory.FULL_NAME("ro").c_str(), 0555), 0);
    const std::string others = PROBLEM_LINE("NONE.SQ", "cannot open: No such file or directory") +
                               PROBLEM_LINE("dir.sq", "is a directory, skipped");
    if (RUNS_HERE(FOR_HOSTS::POSIX, "a directory and an input that may not be used", "permission bits")) {
        RUN_OPTIONS unprivileged;
        unprivileged.unprivileged = true;
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "ro", "A.SQ", "LOCKED.SQ", "NONE.SQ", "dir.sq"}, unprivileged),
                       "",
                       PROBLEM_LINE("A.SQ", "cannot create a temporary file in ro: Permission denied") +
                           PROBLEM_LINE("LOCKED.SQ", "cannot open: Permission denied") + others,
                       1);
    } else {
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "ro", "NONE.SQ", "dir.sq"}), "", others, 1);
    }
    EXPECT_EQ(fs::directory_iterator(directory.FULL_NAME("ro")), fs::directory_iterator());
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "A.SQ", "A.SQ"}), "",
                   "sqextract: A.SQ: cannot open the directory: Not a directory\n", 1);
    const std::string under_a_file = TESTED_ON_WINDOWS ? "A.SQ\\sub" : "A.SQ/sub";
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", under_a_file, "A.SQ"}), "",
                   "sqextract: " + under_a_file + ": cannot make the directory: " +
                       (TESTED_ON_WINDOWS ? "No such file or directory" : "Not a directory") + "\n",
                   1);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A.SQ", "LOCKED.SQ", "dir.sq", "ro"}));
}

} // namespace
