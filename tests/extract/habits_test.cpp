// What users of gzip and unzip expect: --text only on files that look like
// text, -n, -q, -k, a standard output that fails, folders among the FILEs
// and -r, an output directory made when missing, standard input that is a
// terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/extract/extract_fixtures.h"
#include "tests/extract/extract_run.h"
#include "tests/support/squeezed_file.h"
#include "tools/lbr_builder.h"
#include "tools/squeezer.h"

namespace {

namespace fs = std::filesystem;

using FILES = std::map<std::string, BYTES>;

FILES FILES_IN(const SCRATCH_DIRECTORY& directory, const std::string& folder) {
    FILES files;
    for (const auto& entry : fs::recursive_directory_iterator(directory.FULL_NAME(folder)))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), directory.FULL_NAME(folder)).string()] = READ_FILE(entry.path());
    return files;
}

// A file is text when its first 64 KiB before the first 0x1A hold no NUL
// and at most one control byte in sixteen (TAB, LF, FF and CR aside).
TEST(Habits, TextChangesOnlyFilesThatLookLikeText) {
    BYTES controls = AS_BYTES("abcdefghijklmno\x01");
    BYTES many_controls = JOINED(controls, AS_BYTES("\x02\r\n"));
    const struct {
        const char* label;
        BYTES data;
        bool text;
    } cases[] = {
        {"a text with its end and padding", AS_BYTES("line one\r\nline two\r\n\x1A\x1A\x1A"), true},
        {"one control byte in sixteen", JOINED(controls, AS_BYTES(std::string("\r\n\x1A\0\0", 5))), true},
        {"more control bytes than that", many_controls, false},
        {"a NUL", AS_BYTES(std::string("text\r\n\0more\r\n\x1A", 14)), false},
        {"a NUL only after the end", AS_BYTES(std::string("text\r\n\x1A\0\0", 9)), true},
        {"a NUL after the first 64 KiB", JOINED(REPEATED('t', 65536), AS_BYTES(std::string("\r\n\0\r\n", 5))), true},
        {"empty", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SCRATCH_DIRECTORY directory;
        directory.PUT("T.SQ", SQUEEZE(c.data, "T.TXT"));
        BYTES text;
        for (size_t at = 0; at < c.data.size() && c.data[at] != 0x1A; ++at)
            if (!(c.data[at] == '\r' && at + 1 < c.data.size() && c.data[at + 1] == '\n')) text.push_back(c.data[at]);
        const BYTES& expected = c.text ? text : c.data;
        std::string line = "T.SQ -> T.TXT: " + std::to_string(expected.size()) + " bytes, checksum ok" +
                           (c.text ? "" : "; not text, left as it was") + "\n";
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--text", "-v", "T.SQ"}), "", line, 0);
        EXPECT_EQ(FIRST_DIFFERENCE(directory.GET("T.TXT"), expected), "");
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-c", "--text", "T.SQ"}), AS_TEXT(expected), "", 0);
    }
}

// -n skips a name that exists without a word, and -v says so; -k is
// accepted and changes nothing; -q leaves out the warnings and keeps their
// status, and the errors.
TEST(Habits, NoClobberKeepAndQuiet) {
    SCRATCH_DIRECTORY directory;
    const BYTES old = AS_BYTES("old"), text = AS_BYTES("new text");
    directory.PUT("A.SQ", SQUEEZE(text, "X.TXT"));
    directory.PUT("X.TXT", old);
    directory.PUT("NOT.SQ", AS_BYTES("plain"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-n", "A.SQ"}), "", "", 0);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--no-clobber", "-v", "A.SQ"}), "",
                   PROBLEM_LINE("A.SQ", "X.TXT exists, skipped"), 0);
    EXPECT_EQ(directory.GET("X.TXT"), old);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-q", "A.SQ", "NOT.SQ"}), "", "", 2);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--quiet", "NOT.SQ", "NONE.SQ"}), "",
                   PROBLEM_LINE("NONE.SQ", "cannot open: No such file or directory"), 1);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-fk", "A.SQ"}), "", "", 0);
    EXPECT_EQ(directory.GET("X.TXT"), text);
    EXPECT_EQ(directory.NAMES(), (std::vector<std::string>{"A.SQ", "NOT.SQ", "X.TXT"}));
}

// Standard output that does not take the table, the help, the version or
// the restored bytes: an error with the system's reason.
TEST(Habits, AStandardOutputThatFailsIsAnError) {
    SKIP_ON_WINDOWS("/dev/full, which Windows has no device of");
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(AS_BYTES("restored"), "X.TXT"));
    RUN_OPTIONS full;
    full.standard_output = "/dev/full";
    const std::string failed = "sqextract: cannot write standard output: No space left on device\n";
    for (std::vector<std::string> arguments : {std::vector<std::string>{"-l", "A.SQ"}, {"--help"}, {"--version"}})
        EXPECT_EXTRACT(RUN_SQEXTRACT(directory, arguments, full), "", failed, 1);
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-c", "A.SQ", "A.SQ"}, full), "",
                   PROBLEM_LINE("A.SQ", "cannot write standard output: No space left on device") +
                       PROBLEM_LINE("A.SQ", "cannot write standard output: No space left on device"),
                   1);
    EXPECT_EQ(directory.NAMES(), std::vector<std::string>{"A.SQ"});
}

TEST(Habits, StandardInputThatIsATerminalIsRefused) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(AS_BYTES("restored"), "X.TXT"));
    RUN_OPTIONS terminal;
    terminal.terminal_input = true;
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-t", "-", "A.SQ"}, terminal), "",
                   PROBLEM_LINE("stdin", "is a terminal, not read"), 1);
}

TEST(Habits, TheOutputDirectoryIsMadeWithItsParents) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("A.SQ", SQUEEZE(AS_BYTES("restored"), "X.TXT"));
    std::string deep = "new/deeper/out";
    if (TESTED_ON_WINDOWS) deep = "new\\deeper\\out";
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-v", "-d", deep, "A.SQ"}), "",
                   "A.SQ -> " + IN_DIRECTORY(deep, "X.TXT") + ": 8 bytes, checksum ok\n", 0);
    EXPECT_EQ(directory.GET("new/deeper/out/X.TXT"), AS_BYTES("restored"));
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-t", "-d", "other", "A.SQ"}), "", "", 0);
    EXPECT_FALSE(directory.HAS("other")) << "-t writes nothing";
}

// old/ holds squeezed files in folders, a library, a file that is not
// squeezed, an empty folder, and links that the walk does not follow.
struct OLD_TREE : SCRATCH_DIRECTORY {
    OLD_TREE() {
        for (const char* folder : {"old/a", "old/b/c", "old/empty", "elsewhere"})
            fs::create_directories(FULL_NAME(folder));
        PUT("old/a/X.SQ", SQUEEZE(AS_BYTES("x"), "X.TXT"));
        PUT("old/a/Y.SQ", SQUEEZE(AS_BYTES("y"), "Y.TXT"));
        PUT("old/b/c/Z.SQ", SQUEEZE(AS_BYTES("z"), "Z.TXT"));
        PUT("old/NOTE.TXT", AS_BYTES("not squeezed"));
        LBR_LAYOUT library;
        library.members = {{.name = "M.TQT", .data = SQUEEZE(AS_BYTES("member"), "M.TXT")}};
        PUT("old/b/LIB.LBR", BUILD_LBR(library));
        PUT("elsewhere/W.SQ", SQUEEZE(AS_BYTES("w"), "W.TXT"));
        if (!TESTED_ON_WINDOWS) {
            fs::create_directory_symlink("../elsewhere", FULL_NAME("old/linked"));
            fs::create_symlink("../elsewhere/W.SQ", FULL_NAME("old/a/W.SQ"));
        }
    }
};

TEST(Habits, AFolderIsSkippedWithoutR) {
    OLD_TREE directory;
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-d", "out", "old", "old/a/X.SQ"}), "",
                   PROBLEM_LINE("old", "is a directory, skipped"), 2);
    EXPECT_EQ(FILES_IN(directory, "out"), (FILES{{"X.TXT", AS_BYTES("x")}}));
}

// Each file of the walk goes into the same folder under DIR, the named
// folder's own last name first; entries in the byte order of their names;
// what is not squeezed is skipped without a word unless -v.
TEST(Habits, RecursiveWalksFoldersIntoTheSameFoldersUnderDir) {
    OLD_TREE directory;
    const FILES restored = {{"old/a/X.TXT", AS_BYTES("x")},
                            {"old/a/Y.TXT", AS_BYTES("y")},
                            {"old/b/c/Z.TXT", AS_BYTES("z")},
                            {"old/b/M.TXT", AS_BYTES("member")}};
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-r", "-d", "out", "old/"}), "", "", 0);
    EXPECT_EQ(FILES_IN(directory, "out"), restored);
    fs::remove_all(directory.FULL_NAME("out"));
    auto out = [](const std::string& path) { return IN_DIRECTORY("out", path); };
    const char* separator = TESTED_ON_WINDOWS ? "\\" : "/";
    auto in = [&](std::string path) {
        for (size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
            path.replace(at, 1, separator);
        return path;
    };
    std::string links = TESTED_ON_WINDOWS ? "" : PROBLEM_LINE(in("old/a/W.SQ"), "is a symbolic link, not followed");
    std::string linked = TESTED_ON_WINDOWS ? "" : PROBLEM_LINE(in("old/linked"), "is a symbolic link, not followed");
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"--recursive", "-v", "-d", "out", "old"}), "",
                   PROBLEM_LINE(in("old/NOTE.TXT"), "not a squeezed file or library, skipped") + links +
                       in("old/a/X.SQ") + " -> " + out(in("old/a/X.TXT")) + ": 1 bytes, checksum ok\n" +
                       in("old/a/Y.SQ") + " -> " + out(in("old/a/Y.TXT")) + ": 1 bytes, checksum ok\n" +
                       in("old/b/LIB.LBR") + "(M.TQT) -> " + out(in("old/b/M.TXT")) + ": 6 bytes, checksum ok\n" +
                       in("old/b/c/Z.SQ") + " -> " + out(in("old/b/c/Z.TXT")) + ": 1 bytes, checksum ok\n" + linked +
                       "sqextract: 4 restored, " + (TESTED_ON_WINDOWS ? "1" : "3") + " skipped, 0 failed\n",
                   0);
    EXPECT_EQ(FILES_IN(directory, "out"), restored);
    EXPECT_FALSE(directory.HAS("out/old/empty")) << "a folder is made for a file that goes there";
    EXPECT_FALSE(directory.HAS("out/old/linked"));
}

// A link in DIR where a folder of the walk goes is not followed: the files
// of that folder fail, nothing is made outside DIR, and the others go on.
TEST(Habits, ALinkWhereAFolderGoesIsNotFollowed) {
    SKIP_ON_WINDOWS("symbolic links, which the tests make on POSIX");
    OLD_TREE directory;
    fs::create_directories(directory.FULL_NAME("out/old"));
    fs::create_directory_symlink("../../elsewhere", directory.FULL_NAME("out/old/a"));
    const std::string refused = "cannot make the folder out/old/a: Not a directory";
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-r", "-d", "out", "old"}), "",
                   PROBLEM_LINE("old/a/X.SQ", refused) + PROBLEM_LINE("old/a/Y.SQ", refused), 1);
    EXPECT_EQ(FILES_IN(directory, "elsewhere"), (FILES{{"W.SQ", directory.GET("elsewhere/W.SQ")}}));
    EXPECT_EQ(directory.GET("out/old/b/c/Z.TXT"), AS_BYTES("z"));
}

// The folder "." has no name of its own: its files go into DIR's folders;
// -r -f replaces no file of the walk, even one still to come.
TEST(Habits, RecursiveIntoTheFoldersWalked) {
    OLD_TREE directory;
    directory.PUT("old/a/X.SQ", SQUEEZE(AS_BYTES("x"), "Y.SQ"));
    const BYTES y = directory.GET("old/a/Y.SQ");
    RUN_RESULT result = RUN_SQEXTRACT(directory, {"-r", "-f", "."});
    EXPECT_EXTRACT(result, "",
                   PROBLEM_LINE(TESTED_ON_WINDOWS ? ".\\old\\a\\X.SQ" : "./old/a/X.SQ",
                                IN_DIRECTORY(TESTED_ON_WINDOWS ? "old\\a" : "old/a", "Y.SQ") +
                                    " is an input of this run, not replaced"),
                   2);
    EXPECT_EQ(directory.GET("old/a/Y.SQ"), y);
    EXPECT_EQ(directory.GET("old/a/Y.TXT"), AS_BYTES("y"));
    EXPECT_EQ(directory.GET("old/b/M.TXT"), AS_BYTES("member"));
    EXPECT_EQ(directory.GET("elsewhere/W.TXT"), AS_BYTES("w"));
}

// The output directory inside the folder walked: the walk comes to it after
// the run wrote there, and what the run wrote (a library, from a whole
// library squeezed) is not read again.
TEST(Habits, RecursiveMeetsWhatTheRunWrote) {
    SCRATCH_DIRECTORY directory;
    fs::create_directory(directory.FULL_NAME("in"));
    LBR_LAYOUT layout;
    layout.members = {{.name = "M.TXT", .data = AS_BYTES("member")}};
    const BYTES library = BUILD_LBR(layout);
    directory.PUT("in/A.LQR", SQUEEZE(library, "A.LBR"));
    const std::string out = TESTED_ON_WINDOWS ? "in\\out" : "in/out";
    EXPECT_EXTRACT(RUN_SQEXTRACT(directory, {"-r", "-v", "-d", out, "in"}), "",
                   (TESTED_ON_WINDOWS ? "in\\A.LQR -> " : "in/A.LQR -> ") + IN_DIRECTORY(out, "in") +
                       (TESTED_ON_WINDOWS ? "\\" : "/") + "A.LBR: " + std::to_string(library.size()) +
                       " bytes, checksum ok\n" +
                       PROBLEM_LINE(IN_DIRECTORY(TESTED_ON_WINDOWS ? "in\\out\\in" : "in/out/in", "A.LBR"),
                                    "was restored by this run, not read") +
                       "sqextract: 1 restored, 1 skipped, 0 failed\n",
                   0);
    EXPECT_EQ(FILES_IN(directory, "in/out"), (FILES{{"in/A.LBR", library}}));
}

} // namespace
