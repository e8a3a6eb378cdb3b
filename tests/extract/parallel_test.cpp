// Runs of several threads (-T N), black box, against the run of one: over
// many files of every kind, in every mode, a run shows what one thread shows
// (standard output and error byte for byte, the status, the files left and
// their bytes and dates), and of files that give one name, the first in
// input order takes it, whichever is restored first. A large file is decoded
// in segments. When a run is killed with temporary files in progress in
// several threads, none is left; when the disk fills, each file is whole or
// reported and gone (or kept as far as it went, with --keep-broken); a
// file-size limit fails each file that passes it, as with one thread, a
// large one in segments too.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/extract/extract_fixtures.h"
#include "tests/extract/extract_run.h"
#include "tests/extract/held_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

const BYTES OLD = AS_BYTES("was there before");

// PREFIX, the number, SUFFIX (a string made so, not by +, which gcc 12 warns of
// falsely).
std::string NUMBERED(const char* prefix, size_t number, const char* suffix = "") {
    std::string name = prefix;
    name += std::to_string(number);
    return name += suffix;
}

// What a run leaves in a folder: each file's bytes, and whether it is dated
// by a date stamp (else it has the time of the run), by its path in the
// folder; a folder as itself.
struct LEFT {
    BYTES bytes;
    bool dated;
    bool folder;
    bool operator==(const LEFT&) const = default;
};
using TREE = std::map<std::string, LEFT>;

TREE TREE_OF(const std::string& path) {
    TREE tree;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        std::string name = fs::relative(entry.path(), path).generic_string();
        bool folder = entry.is_directory();
        tree[name] = {folder ? BYTES{} : READ_FILE(entry.path()), !folder && MODIFIED(entry.path()) < 946684800, folder};
    }
    return tree;
}

// Every kind of input, in a scratch directory, with out/ holding OLD: good
// files of 1 to 40,000 bytes, some dated; three files that store one name,
// the first the largest; one that stores OLD; damaged ones; a text that is
// not squeezed; a library; a file large enough to be decoded in segments;
// and a folder of more.
struct CORPUS : SCRATCH_DIRECTORY {
    std::vector<std::string> inputs;

    void ADD(const std::string& name, const BYTES& bytes) {
        PUT(name, bytes);
        inputs.push_back(name);
    }

    CORPUS() {
        for (int i = 0; i < 60; ++i) {
            size_t size = i == 0 ? 0 : size_t(1) << (i % 16);
            BYTES squeezed = SQUEEZE(RANDOM_BYTES(size, uint32_t(i), 20 + 7 * (i % 30)), NUMBERED("G", i, ".TXT"));
            ADD(NUMBERED("G", i, ".SQ"),
                i % 4 == 0 ? STAMPED(squeezed, DOS_DATE_OF(1987, 1 + i % 12, 1 + i % 28), DOS_TIME_OF(10, i, 0))
                           : squeezed);
        }
        ADD("SAME1.SQ", SQUEEZE(RANDOM_BYTES(900000, 31, 50), "SAME.TXT"));
        ADD("SAME2.SQ", SQUEEZE(AS_BYTES("the second"), "SAME.TXT"));
        ADD("SAME3.SQ", SQUEEZE(AS_BYTES("the third"), "same.txt"));
        ADD("OLD.SQ", SQUEEZE(AS_BYTES("not the old one"), "OLD"));
        BYTES good = SQUEEZE(RANDOM_BYTES(5000, 40, 30), "BROKEN.TXT");
        BYTES checksum_off = good;
        checksum_off[2] ^= 1;
        ADD("CHECKSUM.SQ", checksum_off);
        ADD("CUT.SQ", BYTES(good.begin(), good.end() - 100));
        ADD("TEXT.TXT", AS_BYTES("not squeezed at all\n"));
        ADD("EMPTY", {});
        LBR_LAYOUT library;
        for (int m = 0; m < 12; ++m)
            library.members.push_back({.name = NUMBERED("M", m, ".TQT"),
                                       .data = SQUEEZE(RANDOM_BYTES(3000 + 500 * size_t(m), uint32_t(50 + m), 40),
                                                       NUMBERED("M", m, ".TXT"))});
        library.members.push_back({.name = "PLAIN.DOC", .data = AS_BYTES("stored\r\n")});
        library.members[3].crc = 0x1234;
        ADD("LIB.LBR", BUILD_LBR(library));
        ADD("LARGE.SQ", STAMPED(SQUEEZE(RANDOM_BYTES(3500000, 60, 60), "LARGE.TXT"), DOS_DATE_OF(1990, 5, 6),
                                DOS_TIME_OF(7, 8, 10)));
        for (int i = 0; i < 8; ++i) {
            std::string folder = i < 4 ? "tree/a" : "tree/b/c";
            fs::create_directories(FULL_NAME(folder));
            PUT(folder + NUMBERED("/T", i, ".SQ"), SQUEEZE(RANDOM_BYTES(2000 * size_t(i), uint32_t(70 + i)),
                                                                  NUMBERED("T", i % 3, ".TXT")));
        }
        inputs.push_back("tree");
    }

    void FRESH_OUTPUT() const {
        fs::remove_all(FULL_NAME("out"));
        fs::create_directory(FULL_NAME("out"));
        PUT("out/OLD", OLD);
    }
};

struct SEEN {
    RUN_RESULT run;
    TREE left;
};

SEEN RUN_ON(const CORPUS& corpus, const std::vector<std::string>& options, const std::string& threads) {
    corpus.FRESH_OUTPUT();
    std::vector<std::string> arguments = {"-T", threads};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), corpus.inputs.begin(), corpus.inputs.end());
    RUN_RESULT run = RUN_SQEXTRACT(corpus, arguments);
    return {run, TREE_OF(corpus.FULL_NAME("out"))};
}

TEST(Parallel, ManyFilesShowWhatOneThreadShows) {
    const CORPUS corpus;
    const std::vector<std::string> modes[] = {
        {"-d", "out"},
        {"-d", "out", "-f", "-v"},
        {"-d", "out", "-n", "-v", "-L"},
        {"-d", "out", "--keep-broken", "-q"},
        {"-d", "out", "-r", "--into-folders", "-v"},
        {"-d", "out", "-r", "-f", "--text"},
        {"-t", "-v"},
        {"-l"},
        {"-c"},
        {"-c", "--text", "-v"},
    };
    for (const std::vector<std::string>& mode : modes) {
        std::string shown;
        for (const std::string& option : mode) shown += option + " ";
        SCOPED_TRACE(shown);
        const SEEN one = RUN_ON(corpus, mode, "1");
        EXPECT_NE(one.run.status, 0) << "the corpus holds damaged files";
        for (const char* threads : {"2", "8"}) {
            SCOPED_TRACE(std::string("-T ") + threads);
            const SEEN many = RUN_ON(corpus, mode, threads);
            EXPECT_EXTRACT(many.run, one.run.out, one.run.err, one.run.status);
            EXPECT_TRUE(many.left == one.left) << many.left.size() << " files left where one thread left "
                                               << one.left.size();
        }
    }
}

// A.SQ takes long, B.SQ and C.SQ little: with two threads B is restored
// while A is, and is done first, but A is first in input order, so A takes
// the name and B is the later file of the run that gives it.
TEST(Parallel, TheFirstFileInInputOrderTakesTheNameWhicheverIsRestoredFirst) {
    SCRATCH_DIRECTORY directory;
    const BYTES first = RANDOM_BYTES(1500000, 80, 40);
    directory.PUT("A.SQ", SQUEEZE(first, "X.TXT"));
    directory.PUT("B.SQ", SQUEEZE(AS_BYTES("the second"), "X.TXT"));
    directory.PUT("C.SQ", SQUEEZE(AS_BYTES("the third"), "X.TXT"));
    const std::string out_x = IN_DIRECTORY("out", "X.TXT");
    for (const char* option : {"-v", "-f"}) {
        SCOPED_TRACE(option);
        fs::remove_all(directory.FULL_NAME("out"));
        const bool verbose = std::string(option) == "-v";
        std::string restored = verbose ? "A.SQ -> " + out_x + ": 1500000 bytes, checksum ok\n" : "";
        std::string summary = verbose ? "sqextract: 1 restored, 2 skipped, 0 failed\n" : "";
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-T", "2", option, "-d", "out", "A.SQ", "B.SQ", "C.SQ"}), "",
                       restored + PROBLEM_LINE("B.SQ", out_x + " was restored from A.SQ in this run, not replaced") +
                           PROBLEM_LINE("C.SQ", out_x + " was restored from A.SQ in this run, not replaced") + summary,
                       2);
        EXPECT_EQ(directory.GET("out/X.TXT"), first);
    }
}

// With the file-size limit each file that passes it fails, whichever thread
// writes it, as with one thread.
TEST(Parallel, AFileSizeLimitFailsTheFilesThatPassIt) {
    SKIP_ON_WINDOWS("a file-size limit, which Windows sets no process");
    SCRATCH_DIRECTORY directory;
    std::vector<std::string> arguments = {"-d", "out", "--keep-broken"};
    for (int i = 0; i < 24; ++i) {
        std::string name = NUMBERED("F", i, ".SQ");
        directory.PUT(name, SQUEEZE(RANDOM_BYTES(i % 2 ? 3000 : 9000, uint32_t(i)), NUMBERED("F", i)));
        arguments.push_back(name);
    }
    RUN_OPTIONS limited;
    limited.file_size_limit = 5000;
    std::vector<std::string> one = {"-T", "1"}, many = {"-T", "6"};
    one.insert(one.end(), arguments.begin(), arguments.end());
    many.insert(many.end(), arguments.begin(), arguments.end());
    RUN_RESULT first = RUN_SQEXTRACT(directory, one, limited);
    TREE left = TREE_OF(directory.FULL_NAME("out"));
    EXPECT_EQ(left.size(), 24u);
    EXPECT_NE(first.err.find("F0.SQ: cannot write " + IN_DIRECTORY("out", "F0") + ": File too large; 5000 bytes"),
              std::string::npos)
        << first.err;
    fs::remove_all(directory.FULL_NAME("out"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, many, limited), first.out, first.err, first.status);
    EXPECT_TRUE(TREE_OF(directory.FULL_NAME("out")) == left);
}

// A large file decoded in segments, its pieces written behind, fails at the
// limit as with one thread; the next large file goes through the same
// buffers and fails there too, and a small one between them is whole.
TEST(Parallel, AFileSizeLimitFailsALargeFileInSegments) {
    SKIP_ON_WINDOWS("a file-size limit, which Windows sets no process");
    SCRATCH_DIRECTORY directory;
    BYTES runs;
    for (uint8_t part = 0; runs.size() < 3000000; ++part)
        runs = JOINED(runs, JOINED(RANDOM_BYTES(5000, part), REPEATED(part, 300)));
    directory.PUT("A.SQ", SQUEEZE(runs, "A"));
    directory.PUT("B.SQ", SQUEEZE(RANDOM_BYTES(3000, 2), "B"));
    directory.PUT("C.SQ", SQUEEZE(RANDOM_BYTES(3000000, 3), "C"));
    RUN_OPTIONS limited;
    limited.file_size_limit = 1000000;
    const std::vector<std::string> files = {"-d", "out", "--keep-broken", "A.SQ", "B.SQ", "C.SQ"};
    std::vector<std::string> one = {"-T", "1"}, many = {"-T", "4"};
    one.insert(one.end(), files.begin(), files.end());
    many.insert(many.end(), files.begin(), files.end());
    RUN_RESULT first = RUN_SQEXTRACT(directory, one, limited);
    const TREE left = TREE_OF(directory.FULL_NAME("out"));
    EXPECT_EQ(left.size(), 3u);
    EXPECT_NE(first.err.find("C.SQ: cannot write " + IN_DIRECTORY("out", "C") + ": File too large; 1000000 bytes"),
              std::string::npos)
        << first.err;
    fs::remove_all(directory.FULL_NAME("out"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, many, limited), first.out, first.err, first.status);
    EXPECT_TRUE(TREE_OF(directory.FULL_NAME("out")) == left);
}

// A disk of 64 KiB that eight files of 20,000 bytes fill together, in any
// order: each file is restored whole and said nothing of, or it is reported
// full and left out, or with --keep-broken kept as far as it went, as its
// line says; nothing else is left.
TEST(Parallel, AFullDiskKeepsEachFileWholeOrReported) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep-broken" : "");
        SCRATCH_DIRECTORY directory;
        std::vector<std::string> arguments = {"-T", "4", "-d", "out"};
        if (keep) arguments.push_back("--keep-broken");
        std::map<std::string, BYTES> originals;
        for (int i = 0; i < 8; ++i) {
            std::string name = NUMBERED("F", i);
            originals[name] = RANDOM_BYTES(20000, uint32_t(90 + i));
            directory.PUT(name + ".SQ", SQUEEZE(originals[name], name));
            arguments.push_back(name + ".SQ");
        }
        fs::create_directory(directory.FULL_NAME("out"));
        SMALL_DISK disk(directory.FULL_NAME("out"), 65536);
        if (!disk.mounted) GTEST_SKIP() << "a full disk needs a file system of its own, which only root may mount";
        RUN_RESULT run = RUN_SQEXTRACT(directory, arguments);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 1);
        const TREE left = TREE_OF(directory.FULL_NAME("out"));
        size_t reported = 0;
        for (const auto& [name, original] : originals) {
            const std::string out_name = IN_DIRECTORY("out", name), line = PROBLEM_LINE(name + ".SQ", "cannot write " +
                                                                             out_name + ": No space left on device");
            size_t at = run.err.find(line.substr(0, line.size() - 1));
            auto kept = left.find(name);
            if (at == std::string::npos) {
                EXPECT_TRUE(kept != left.end() && kept->second.bytes == original) << name << " is whole";
                continue;
            }
            ++reported;
            std::string rest = run.err.substr(at + line.size() - 1, run.err.find('\n', at) - (at + line.size() - 1));
            if (!keep) {
                EXPECT_EQ(rest, "");
                EXPECT_TRUE(kept == left.end()) << name << " is left out";
                continue;
            }
            ASSERT_TRUE(kept != left.end()) << name << " is kept";
            EXPECT_EQ(rest, "; " + std::to_string(kept->second.bytes.size()) + " bytes kept as " + out_name);
            EXPECT_EQ(kept->second.bytes, BYTES(original.begin(), original.begin() + long(kept->second.bytes.size())));
        }
        EXPECT_GT(reported, 0u);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), long(reported)) << run.err;
        for (const auto& [name, file] : left) EXPECT_TRUE(originals.count(name)) << name << " is none of the files";
    }
}

// Four named pipes, each given half a squeezed file, so that four threads
// each hold a temporary file while they wait for the rest, after A.SQ is
// restored whole: the signal ends the run in its default way, every
// temporary file goes, and the directory holds what it held and A.SQ's file.
TEST(Parallel, ASignalLeavesNoTemporaryFileOfAnyThread) {
    SKIP_ON_WINDOWS("named pipes made by mkfifo");
    constexpr int pipes = 4;
    std::vector<BYTES> held;
    for (int k = 0; k < pipes; ++k) held.push_back(SQUEEZE(RANDOM_BYTES(300000, uint32_t(k)), NUMBERED("H", k)));
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP})
        for (bool named : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signal_number)) + (named ? ", named temporary files" : ""));
            SCRATCH_DIRECTORY directory, logs;
            directory.PUT("A.SQ", SQUEEZE(AS_BYTES("restored before the signal"), "FIRST.TXT"));
            fs::create_directory(directory.FULL_NAME("out"));
            directory.PUT("out/OLD", OLD);
            std::vector<std::string> arguments = {"-T", "4", "-d", "out", "A.SQ"};
            for (int k = 0; k < pipes; ++k) {
                std::string name = NUMBERED("P", k);
                ASSERT_EQ(mkfifo(directory.FULL_NAME(name).c_str(), 0600), 0);
                arguments.push_back(name);
            }
            HELD_RUN run = START_HELD(directory, logs, arguments, named);
            close(run.input);
            std::vector<int> writers;
            for (int k = 0; k < pipes; ++k) {
                // The run opens the pipes in turn: each is opened for writing once it is read.
                std::string path = directory.FULL_NAME(NUMBERED("P", k));
                int writer = -1;
                for (int wait = 0; writer < 0 && wait < 1000; ++wait) {
                    writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ASSERT_GE(writer, 0) << "the run opens P" << k;
                fcntl(writer, F_SETFL, 0);
                size_t half = held[size_t(k)].size() / 2;
                ASSERT_EQ(write(writer, held[size_t(k)].data(), half), ssize_t(half));
                writers.push_back(writer);
            }
            bool in_progress = WAIT_FOR_FILES_IN(run.child, fs::canonical(directory.FULL_NAME("out")), pipes, "FIRST.TXT");
            kill(run.child, signal_number);
            int status = 0;
            waitpid(run.child, &status, 0);
            for (int writer : writers) close(writer);
            ASSERT_TRUE(in_progress) << "four temporary files at once";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
            EXPECT_EQ(NAMES_IN(directory.FULL_NAME("out")), (std::vector<std::string>{"FIRST.TXT", "OLD"}));
            EXPECT_EQ(directory.GET("out/OLD"), OLD);
            EXPECT_EQ(logs.GET("ERRORS"), BYTES{});
        }
}

} // namespace
