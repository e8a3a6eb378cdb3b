// The capture of standard output and the start of a run inside the test
// process; the end of the process is in tests/support/end_of_run.cpp.
#include "tests/support/in_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "platform/dos_console.h"
#include "platform/process.h"
#include "restore/driver.h"
#include "restore/header.h"
#include "services/byte_files.h"
#include "services/console.h"

std::string CAPTURE_STANDARD_OUTPUT(const std::function<void()>& body) {
    // mkstemp writes the name it chose over the X's, so the string must be writable, and unlink
    // below removes the real file. Its data last until the descriptor is closed.
    std::string pattern = (std::filesystem::temp_directory_path() / "sqrestore-capture-XXXXXX").string();
    int capture = mkstemp(pattern.data());
    if (capture < 0) throw std::runtime_error("cannot make a capture file");
    unlink(pattern.c_str());
    int saved = dup(STDOUT_FILENO);
    dup2(capture, STDOUT_FILENO);
    auto put_back = [&] {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    };
    try {
        body();
        // The flush must come before the descriptor is put back; text still buffered would
        // otherwise go to the real standard output. The path for exceptions keeps the same order.
        DOS_FLUSH_STANDARD_OUTPUT();
    } catch (...) {
        DOS_FLUSH_STANDARD_OUTPUT();
        put_back();
        close(capture);
        throw;
    }
    put_back();
    std::string text;
    char chunk[4096];
    ssize_t n;
    // Both descriptors share one file offset, which the writing left at the end, so reading needs
    // a return to the start.
    lseek(capture, 0, SEEK_SET);
    while ((n = read(capture, chunk, sizeof chunk)) > 0) text.append(chunk, size_t(n));
    close(capture);
    return text;
}

WHOLE_RUN RUN_WHOLE_RESTORE(int count, const char* const* arguments, const std::function<void()>& at_start) {
    RESET_RUN_STATE();
    DOS_START_PROCESS();
    DOS_SET_COMMAND_ARGUMENTS(count, arguments);
    WHOLE_RUN run;
    // RUN_ENDED is caught inside the captured body. If it left the body, the capture would pass it
    // on and the console text would be lost. Other exceptions do pass through.
    run.console = CAPTURE_STANDARD_OUTPUT([&] {
        if (at_start) at_start();
        try {
            RESTORE_FILE();
            END_RUN();
        } catch (RUN_ENDED ended) {
            run.status = ended.status;
        }
    });
    return run;
}

void START_RUN_ON(const std::string& directory) {
    CURRENT_DIRECTORY inside(directory);
    RESET_RUN_STATE();
    CAPTURE_STANDARD_OUTPUT([] {
        OPEN_CONSOLE();
        SET_UP_FILE(IN_FILE, false);
        SET_UP_FILE(OUT_FILE, false);
        ASSIGN_NAME(IN_FILE, reinterpret_cast<const uint8_t*>("IN.SQ"), 5);
        ASSIGN_NAME(OUT_FILE, reinterpret_cast<const uint8_t*>("OUT"), 3);
        READ_HEADER();
    });
}

// The old directory is held as a descriptor, so the way back does not depend on its path.
CURRENT_DIRECTORY::CURRENT_DIRECTORY(const std::string& path) : previous(open(".", O_RDONLY | O_DIRECTORY)) {
    if (chdir(path.c_str()) != 0) throw std::runtime_error("cannot change into " + path);
}

CURRENT_DIRECTORY::~CURRENT_DIRECTORY() {
    // A destructor must not throw, and going on in the wrong directory would mislead every later
    // test.
    if (fchdir(previous) != 0) std::abort();
    close(previous);
}
