// Reading a name at open: drive, base name, extension, device words, faults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/byte_files.h"

namespace {

// One name and what reading it must leave in the block. In a row with an error code, only the code
// and its class are compared, so the drive 1 given for "A:" has no effect.
struct NAME_CASE {
    const char* given;
    uint16_t error_code; // 0 when the name is good
    uint8_t drive;
    const char* base;      // 8 characters
    const char* extension; // 3 characters
    DEVICE_KIND device;
};

// Puts a fresh block through set-up, assignment and the read at open, in that order; a fault comes
// back in the block's error fields.
FILE_BLOCK NAMED(const std::string& name) {
    FILE_BLOCK file{};
    SET_UP_FILE(file, false);
    // The length goes along with the pointer, so the empty name is passed as length 0 and must end
    // in 1005.
    ASSIGN_NAME(file, reinterpret_cast<const uint8_t*>(name.data()), uint16_t(name.size()));
    READ_NAME_AT_OPEN(file);
    return file;
}

TEST(FileNames, ReadsDriveBaseAndExtension) {
    const NAME_CASE cases[] = {
        {"a:foo.sq", 0, 1, "foo     ", "sq ", DISK_FILE},
        {"B:X.Y", 0, 2, "X       ", "Y  ", DISK_FILE},
        {"FOO", 0, 0, "FOO     ", "   ", DISK_FILE},
        {"FOO.", 0, 0, "FOO     ", "   ", DISK_FILE},
        {"FOO.SQ.X", 0, 0, "FOO     ", "SQ ", DISK_FILE},
        {"AB:FOO", 0, 0, "AB      ", "   ", DISK_FILE},
        {"ABCDEFGH.SQQ", 0, 0, "ABCDEFGH", "SQQ", DISK_FILE},
        {"FOO   ", 0, 0, "FOO     ", "   ", DISK_FILE}, // trailing blanks are dropped
        {"user", 0, 0, "user    ", "   ", CONSOLE_DEVICE},
        {"User.Sq", 0, 0, "User    ", "Sq ", CONSOLE_DEVICE},
        {"B:USER", 0, 2, "USER    ", "   ", CONSOLE_DEVICE},
        {"LINE", 0, 0, "LINE    ", "   ", LINE_DEVICE},
        {"lInE.x", 0, 0, "lInE    ", "x  ", LINE_DEVICE},
        {"USERS", 0, 0, "USERS   ", "   ", DISK_FILE},
        {"USE", 0, 0, "USE     ", "   ", DISK_FILE},
        {"FOO.SQQQ", 1002, 0, "", "", DISK_FILE},
        {"USER.SQQQ", 1002, 0, "", "", CONSOLE_DEVICE},
        {"ABCDEFGHI", 1005, 0, "", "", DISK_FILE},
        {"", 1005, 0, "", "", DISK_FILE},
        {".SQ", 1005, 0, "", "", DISK_FILE},
        {"A:", 1005, 1, "", "", DISK_FILE},
        {"ABCDEFGHIJ.KLMNOPQRSTU", 1007, 0, "", "", DISK_FILE}, // 22 characters
    };
    for (const NAME_CASE& c : cases) {
        SCOPED_TRACE(c.given);
        FILE_BLOCK file = NAMED(c.given);
        EXPECT_EQ(file.error_code, c.error_code);
        if (c.error_code != 0) {
            EXPECT_EQ(file.error_class, FILE_NAME);
            continue;
        }
        EXPECT_EQ(file.error_class, NO_FILE_ERROR);
        EXPECT_EQ(file.control_block.drive, c.drive);
        // The explicit lengths bring the padding into the comparison: "foo" must come back as
        // "foo" and five blanks, its case kept as typed.
        EXPECT_EQ(std::string(file.control_block.name, 8), c.base);
        EXPECT_EQ(std::string(file.control_block.extension, 3), c.extension);
        EXPECT_EQ(file.device_kind, c.device);
        // Only a disk file is expected to have fill_ahead set; USER and LINE, with or without a
        // drive or extension, must have it clear.
        EXPECT_EQ(file.fill_ahead, c.device == DISK_FILE);
    }
}

TEST(FileNames, KeepsTwentyOneCharactersOfALongNameForTheReport) {
    FILE_BLOCK file = NAMED("ABCDEFGHIJ.KLMNOPQRSTU");
    EXPECT_TRUE(file.name_too_long);
    // Of the 22 characters given, the last, U, is dropped, and name_too_long records that.
    EXPECT_EQ(std::string(file.name, file.name_length), "ABCDEFGHIJ.KLMNOPQRST");
    FILE_BLOCK exact = NAMED("ABCDEFGHIJ.KLMNOPQRST");
    EXPECT_FALSE(exact.name_too_long);
    // The extension, at ten characters, is too long as well, yet the code is 1005 and not 1002:
    // the base name's fault takes precedence.
    EXPECT_EQ(exact.error_code, 1005); // 21 characters are kept; the base name is then too long
}

} // namespace
