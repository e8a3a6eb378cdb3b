// The host's file services: which host file a control block names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/dos_files.h"
#include "tests/support/in_process.h"
#include "tests/support/program_run.h"

namespace {

DOS_FCB CONTROL_BLOCK(const char* base, const char* extension) {
    DOS_FCB fcb{};
    std::memset(fcb.name, ' ', 8);
    std::memset(fcb.extension, ' ', 3);
    std::memcpy(fcb.name, base, std::strlen(base));
    std::memcpy(fcb.extension, extension, std::strlen(extension));
    return fcb;
}

TEST(DosFiles, OpensTheExactNameFirstThenTheOneMatchIgnoringCase) {
    SCRATCH_DIRECTORY directory;
    directory.PUT("Mixed.Sq", AS_BYTES("123"));
    directory.PUT("TWIN", {});
    directory.PUT("twin", {});
    std::filesystem::create_directory(directory.FULL_NAME("a.sq"));
    directory.PUT("A.SQ", AS_BYTES("file"));
    CURRENT_DIRECTORY inside(directory.path);
    DOS_FCB found = CONTROL_BLOCK("MIXED", "SQ");
    ASSERT_EQ(DOS_OPEN_FILE(found), 0);
    EXPECT_EQ(found.file_size, 3u);
    DOS_CLOSE_FILE(found);
    DOS_FCB twin = CONTROL_BLOCK("Twin", "");
    EXPECT_EQ(DOS_OPEN_FILE(twin), DOS_FAILED) << "two matches are not guessed between";
    // The exact name is a directory; it matches itself ignoring case too, so
    // the file in other case is not taken for it.
    DOS_FCB directory_name = CONTROL_BLOCK("a", "sq");
    EXPECT_EQ(DOS_OPEN_FILE(directory_name), DOS_FAILED);
}

} // namespace
