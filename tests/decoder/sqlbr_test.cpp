// sqlbr, the builder as a command, run in a fresh directory; its libraries
// read back through the face.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>

#include "tests/decoder/library_walk.h"
#include "tests/support/program_run.h"
#include "tests/support/squeezed_file.h"

namespace {

RUN_RESULT run_sqlbr(const SCRATCH_DIRECTORY& directory, const std::vector<std::string>& arguments) {
    RUN_OPTIONS options;
    options.program = SQLBR_PROGRAM;
    return RUN_PROGRAM(directory, arguments, options);
}

// Sets the file's modification time to a local time.
void date_file(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900, local.tm_mon = month - 1, local.tm_mday = day;
    local.tm_hour = hour, local.tm_min = minute, local.tm_sec = second, local.tm_isdst = -1;
    timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Sqlbr, MembersUnderTheirNamesWithCrcsAndDates) {
    SCRATCH_DIRECTORY directory;
    const BYTES text = AS_BYTES("A text\r\nof two lines\r\n"), data = RANDOM_BYTES(1000, 9);
    directory.PUT("readme.txt", text);
    directory.PUT("DATA.BIN", data);
    directory.PUT("MAKEFILE", {});
    date_file(directory.FULL_NAME("readme.txt"), 1987, 6, 15, 12, 34, 56);
    RUN_RESULT run = run_sqlbr(directory, {"--entries", "40", "OUT.LBR", "readme.txt", "DATA.BIN", "MAKEFILE"});
    ASSERT_EQ(run.err, "");
    ASSERT_EQ(run.status, 0);
    library_seen library = walk_library(directory.GET("OUT.LBR"));
    ASSERT_EQ(library.recognised, SQ_LBR_LIBRARY);
    EXPECT_EQ(library.directory.sectors, 10u);
    EXPECT_EQ(library.directory_crc, SQ_CRC_OK);
    ASSERT_EQ(library.members.size(), 3u);
    const char* names[] = {"README.TXT", "DATA.BIN", "MAKEFILE"};
    const BYTES* contents[] = {&text, &data, nullptr};
    for (size_t i = 0; i < 3; ++i) {
        const member_seen& member = library.members[i];
        EXPECT_EQ(std::string(member.entry.name, member.entry.name_length), names[i]);
        EXPECT_EQ(member.entry.problems, 0u);
        EXPECT_EQ(member.bytes, contents[i] ? *contents[i] : BYTES());
        EXPECT_EQ(member.crc, contents[i] ? SQ_CRC_OK : SQ_CRC_NOT_RECORDED);
        EXPECT_EQ(member.entry.dated, 1);
    }
    const sq_date_stamp& date = library.members[0].entry.date;
    EXPECT_EQ((std::vector<int>{date.year, date.month, date.day, date.hour, date.minute, date.second}),
              (std::vector<int>{1987, 6, 15, 12, 34, 56}));
}

TEST(Sqlbr, RefusesWhatItCannotBuild) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("longername.txt", {'a'});
    directory.PUT("A.B.C", {'a'});
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"OUT.LBR", "longername.txt"}, 1, "sqlbr: longername.txt is not an 8.3 name\n"},
        {{"OUT.LBR", "A.B.C"}, 1, "sqlbr: A.B.C is not an 8.3 name\n"},
        {{"OUT.LBR", "NONE.TXT"}, 1, "sqlbr: cannot read NONE.TXT\n"},
        {{"OUT.LBR"}, 2, "usage: sqlbr [--entries N] OUTPUT.LBR FILE...\n"},
    };
    for (const auto& c : cases) {
        RUN_RESULT run = run_sqlbr(directory, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(directory.HAS("OUT.LBR")) << c.err;
    }
}

} // namespace
