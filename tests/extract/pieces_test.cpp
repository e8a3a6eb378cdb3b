// The pieces of sqextract with rules of their own, inside the test process:
// the safe name of a stored name, the date stamp, and the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/date_stamp.h"
#include "extract/safe_name.h"

namespace {

std::string SAFE(const std::string& stored, const std::string& input = "IN.SQ", bool lower_case = false) {
    STORED_NAME_PART part;
    for (char c : stored) part.TAKE(uint8_t(c));
    return SAFE_NAME(part, input, lower_case);
}

TEST(SafeName, KeepsOnlyAPlainLastPartOfTheStoredName) {
    const struct {
        const char* label;
        std::string stored, expected;
    } cases[] = {
        {"a plain name", "GUIDE.TXT", "GUIDE.TXT"},
        {"a drive", "B:GUIDE.TXT", "GUIDE.TXT"},
        {"a DOS path", "\\DOCS\\..\\GUIDE.TXT", "GUIDE.TXT"},
        {"a path that climbs", "../../etc/passwd", "passwd"},
        {"an absolute path", "/etc/cron.d/job", "job"},
        {"bit 7 of letters, as CP/M sets it", "G\xD5ID\xC5.T\xD8T", "GUIDE.TXT"},
        {"bit 7 that makes a separator", "X\xAFY", "Y"},
        {"control bytes and DEL", "A\x01\tB\x7F\x1B" "C", "ABC"},
        {"blanks and dots at both ends", " ..hidden. . ", "hidden"},
        {"blanks and dots inside", "MY FILE.OLD.TXT", "MY FILE.OLD.TXT"},
        {"a control byte between dots", ".\x01.", "IN"},
        {"nothing left", "", "IN"},
        {"only dots", "..", "IN"},
        {"only a path", "DIR/", "IN"},
        {"a path to dots", "A/..", "IN"},
    };
    for (const auto& c : cases) EXPECT_EQ(SAFE(c.stored), c.expected) << c.label;
}

TEST(SafeName, LowerCaseTurnsOnlyLetters) {
    EXPECT_EQ(SAFE("Read Me-1.TXT", "IN.SQ", true), "read me-1.txt");
    EXPECT_EQ(SAFE("", "DIR/NOTES.SQ", true), "NOTES") << "the input's own name keeps its case";
}

TEST(SafeName, WithNothingLeftTheInputNamesTheFile) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"NOTES.SQ", "NOTES"}, {"dir/notes.sQ", "notes"}, {"dir/sub/", "sub.out"}, {"A.TQT", "A.TQT.out"},
        {"-", "stdin.out"},    {".sq", ".sq.out"},        {"..sq", "..sq.out"},   {"/", ".out"},
        {"X.SQ.sq", "X.SQ"},
    };
    for (const auto& c : cases) EXPECT_EQ(SAFE("", c.input), c.expected) << c.input;
}

TEST(SafeName, AStoredNameOfAnyLengthIsRead) {
    std::string very_long(100000, 'N');
    EXPECT_EQ(SAFE(very_long + "/SHORT"), "SHORT");
    EXPECT_EQ(SAFE(very_long).size(), 4096u) << "a last part no file system takes is kept 4096 bytes far";
}

std::vector<uint8_t> STAMP(uint16_t date, uint16_t time, int check_off = 0) {
    uint16_t words[4] = {0xFF77, date, time, uint16_t(0xFF77 + date + time + check_off)};
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[size_t(i)] = uint8_t(words[i / 2] >> (8 * (i % 2)));
    return bytes;
}

std::vector<uint8_t> CUT_SHORT(std::vector<uint8_t> bytes) {
    bytes.pop_back();
    return bytes;
}

constexpr uint16_t DATE(int year, int month, int day) { return uint16_t((year - 1980) << 9 | month << 5 | day); }
constexpr uint16_t TIME(int hour, int minute, int second) { return uint16_t(hour << 11 | minute << 5 | second / 2); }

TEST(DateStamp, CountsOnlyWithItsCheckWordAndADateAClockShows) {
    DATE_STAMP stamp = READ_DATE_STAMP(STAMP(DATE(1987, 3, 14), TIME(12, 30, 58)).data(), 8);
    ASSERT_TRUE(stamp.present);
    EXPECT_EQ((std::vector<int>{stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second}),
              (std::vector<int>{1987, 3, 14, 12, 30, 58}));
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        bool present;
    } cases[] = {
        {"the last day DOS has", STAMP(DATE(2107, 12, 31), TIME(23, 59, 58)), true},
        {"a leap day", STAMP(DATE(2000, 2, 29), 0), true},
        {"no leap day", STAMP(DATE(1981, 2, 29), 0), false},
        {"April 31", STAMP(DATE(1990, 4, 31), 0), false},
        {"month 0", STAMP(DATE(1990, 0, 1), 0), false},
        {"month 13", STAMP(DATE(1990, 13, 1), 0), false},
        {"day 0", STAMP(DATE(1990, 1, 0), 0), false},
        {"hour 24", STAMP(DATE(1990, 1, 1), TIME(24, 0, 0)), false},
        {"minute 60", STAMP(DATE(1990, 1, 1), TIME(0, 60, 0)), false},
        {"second 60", STAMP(DATE(1990, 1, 1), TIME(0, 0, 60)), false},
        {"a check word off by one", STAMP(DATE(1990, 1, 1), 0, 1), false},
        {"another first word", {0x76, 0xFF, 0x21, 0x14, 0, 0, 0x98, 0x13}, false},
        {"cut short", CUT_SHORT(STAMP(DATE(1990, 1, 1), 0)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(READ_DATE_STAMP(c.bytes.data(), c.bytes.size()).present, c.present) << c.label;
}

std::string READ(std::vector<const char*> arguments) {
    try {
        SETTINGS s = READ_COMMAND_LINE(int(arguments.size()), arguments.data());
        const char* modes[] = {"extract", "test", "list", "concatenate"};
        std::string text = modes[int(s.mode)];
        if (s.directory_given) text += " -d " + s.directory;
        for (auto [on, name] : {std::pair{s.replace, " -f"}, {s.lower_case, " -L"}, {s.verbose, " -v"},
                                {s.text, " --text"}, {s.keep_broken, " --keep-broken"}, {s.help, " --help"},
                                {s.version, " --version"}})
            if (on) text += name;
        for (const std::string& file : s.files) text += " [" + file + "]";
        return text;
    } catch (const USAGE_ERROR& usage) {
        return "usage: " + usage.what;
    }
}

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
        {{"--directory=OUT", "A"}, "usage: unknown option --directory=OUT"},
    };
    for (const auto& c : cases) EXPECT_EQ(READ(c.arguments), c.settings);
}

} // namespace
