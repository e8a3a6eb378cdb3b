// The command line of sqextract and the wildcards of -m, inside the test
// process. (The safe name, the date stamp and the text rule are
// libsqdecode's, tested in tests/decoder/.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/member_pattern.h"

namespace {

// Runs the parser in this process and spells the settings it gives back as one line: the mode
// first, then the options in an order fixed here, the member patterns, the threads and the files.
// An expected line therefore does not depend on the order in which the options were given. A
// refused command line becomes a line too, so one table can hold both outcomes. The arguments
// start with the first real one, without a program name, and may be empty.
std::string READ(std::vector<const char*> arguments) {
    try {
        run_settings s = read_command_line(int(arguments.size()), arguments.data());
        // The mode's number is the index here, so the words must stand in the order of the
        // enumerators.
        const char* modes[] = {"extract", "test", "list", "concatenate"};
        std::string text = modes[int(s.mode)];
        // The flag is asked, not whether the name is empty: "--directory=" gives an empty
        // directory and must still show, as "-d " with nothing after it.
        if (s.directory_given) text += " -d " + s.directory;
        // The first pair is spelled out to give the list its element type, which the braces after
        // it take.
        for (auto [on, name] : {std::pair{s.replace, " -f"}, {s.no_clobber, " -n"}, {s.lower_case, " -L"},
                                {s.recursive, " -r"}, {s.verbose, " -v"}, {s.quiet, " -q"},
                                {s.into_folders, " --into-folders"}, {s.text, " --text"},
                                {s.keep_broken, " --keep-broken"}, {s.help, " --help"}, {s.version, " --version"}})
            if (on) text += name;
        for (const std::string& pattern : s.member_patterns) text += " -m " + pattern;
        // A negative number stands for no -T and prints nothing; 0 is a value in its own right and
        // shows as "-T 0".
        if (s.threads >= 0) text += " -T " + std::to_string(s.threads);
        // The brackets tell a file from an option in the line: after "--", a "-t" is the file
        // [-t].
        for (const std::string& file : s.files) text += " [" + file + "]";
        return text;
    } catch (const usage_error& usage) {
        return "usage: " + usage.what;
    }
}

// READ prints nothing for -k and --keep, so their rows show only that they are accepted. A mode
// given twice is accepted, two different modes are not; a later -T replaces an earlier one; -d
// takes even "--" as its value; and --help needs no FILE.
TEST(CommandLine, OptionsBeforeAndBetweenFiles) {
    const struct {
        std::vector<const char*> arguments;
        const char* settings;
    } cases[] = {
        {{"A.SQ"}, "extract [A.SQ]"},
        {{"-t", "A.SQ", "-v", "B.SQ"}, "test -v [A.SQ] [B.SQ]"},
        {{"-fLv", "-dOUT", "A.SQ"}, "extract -d OUT -f -L -v [A.SQ]"},
        {{"-vd", "OUT", "A.SQ"}, "extract -d OUT -v [A.SQ]"},
        {{"-l", "-l", "--text", "--keep-broken", "A.SQ"}, "list --text --keep-broken [A.SQ]"},
        {{"-c", "-", "--", "-t", "--", "-"}, "concatenate [-] [-t] [--] [-]"},
        {{"--help"}, "extract --help"},
        {{"--version", "A.SQ"}, "extract --version [A.SQ]"},
        {{}, "usage: no FILE given"},
        {{"-v", "--"}, "usage: no FILE given"},
        {{"-t", "A", "-c"}, "usage: only one of -t, -l and -c may be given"},
        {{"-lc", "A"}, "usage: only one of -t, -l and -c may be given"},
        {{"A", "-d"}, "usage: -d needs a directory"},
        {{"-x", "A"}, "usage: unknown option -x"},
        {{"-tz", "A"}, "usage: unknown option -z"},
        {{"--txt", "A"}, "usage: unknown option --txt"},
        {{"--test", "--list", "A"}, "usage: only one of -t, -l and -c may be given"},
        {{"-fn", "A"}, "usage: only one of -f and -n may be given"},
        {{"--force=yes", "A"}, "usage: --force takes no value"},
        {{"A", "--member"}, "usage: --member needs a pattern"},
        // -T: a number of threads from 0 to 64, in every form of a value.
        {{"-T4", "A", "-T", "0"}, "extract -T 0 [A]"},
        {{"--threads=64", "A", "-vT", "12"}, "extract -v -T 12 [A]"},
        {{"--threads", "007", "A"}, "extract -T 7 [A]"},
        {{"-T", "65", "A"}, "usage: -T takes a number of threads from 0 to 64"},
        {{"-T-1", "A"}, "usage: -T takes a number of threads from 0 to 64"},
        {{"--threads=", "A"}, "usage: --threads takes a number of threads from 0 to 64"},
        {{"-T", "99999999999999999999", "A"}, "usage: -T takes a number of threads from 0 to 64"},
        {{"A", "-T"}, "usage: -T needs a number of threads"},
        // Every long option, and the values of -d and -m in each of their forms.
        {{"--directory=OUT", "--member=*.TQT", "-m", "A*", "-mB?", "--member", "[CD]*", "A"},
         "extract -d OUT -m *.TQT -m A* -m B? -m [CD]* [A]"},
        {{"--directory", "OUT", "--force", "--lower", "--recursive", "--verbose", "--quiet", "--into-folders",
          "--keep", "A"},
         "extract -d OUT -f -L -r -v -q --into-folders [A]"},
        {{"--no-clobber", "--stdout", "-k", "A"}, "concatenate -n [A]"},
        {{"--test", "-r", "A"}, "test -r [A]"},
        {{"--list", "-h"}, "list --help"},
        {{"-nrqk", "-d", "--", "A"}, "extract -d -- -n -r -q [A]"},
        {{"--directory=", "A"}, "extract -d  [A]"},
    };
    // An expectation that fails does not stop the loop, and its message shows both lines, which is
    // enough to find the row.
    for (const auto& c : cases) EXPECT_EQ(READ(c.arguments), c.settings);
}

// Shell wildcards in any case against NAME.EXT; a "*" that a later failure
// sends back takes one byte more, so patterns of many stars stay linear in
// the tries of each star.
TEST(MemberPattern, ShellWildcardsInAnyCase) {
    // A pattern must cover the whole name: "*.t?t" fails on GUIDE.TQT.BAK because .BAK is left
    // over. In a set, a "]" that comes first, or first after "!", is a member, and so is a "-" at
    // the end. A "[" that is never closed stands for itself, and a backslash is a plain character.
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*", "", true},
        {"*", "GUIDE.TXT", true},
        {"*.t?t", "GUIDE.TXT", true},
        {"*.t?t", "GUIDE.TQT.BAK", false},
        {"G*E.*", "GUIDE.TQT", true},
        {"g*e", "GUIDE.TQT", false},
        {"??", "A", false},
        {"?", "", false},
        {"", "", true},
        {"", "A", false},
        {"*A*A*A*B", "AAAAAAAAAAAA", false},
        {"*A*A*A*B", "AXAXAXB", true},
        {"[a-c]*", "BOOK", true},
        {"[a-c]*", "DOOR", false},
        {"[!a-c]*", "DOOR", true},
        {"[^a-c]*", "APPLE", false},
        {"[]]X", "]X", true},
        {"[!]]X", "]X", false},
        {"[a-]", "-", true},
        {"[ab", "[ab", true},
        {"[ab", "a", false},
        {"READ\\x", "READ\\X", true},
    };
    // The comparison alone would report only true against false, so the message adds the pattern
    // and the name.
    for (const auto& c : cases)
        EXPECT_EQ(pattern_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
    // No patterns at all choose every member.
    EXPECT_TRUE(member_chosen({}, "ANY.THING"));
    // One match among the patterns is enough: "a.tqt" fails *.COM and passes *.TQT.
    EXPECT_TRUE(member_chosen({"*.COM", "*.TQT"}, "a.tqt"));
    EXPECT_FALSE(member_chosen({"*.COM", "*.TQT"}, "a.txt"));
}

} // namespace
