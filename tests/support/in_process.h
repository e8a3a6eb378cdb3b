// Runs inside the test process: the end of the process becomes an exception,
// caught where the run was started (tests/support/end_of_run.cpp, or a test
// program's own end), and standard output can be captured.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct RUN_ENDED {
    uint8_t status;
};

// Runs body with standard output going to a capture file; gives what was written.
std::string CAPTURE_STANDARD_OUTPUT(const std::function<void()>& body);

// What a whole run inside this process showed and how it ended.
struct WHOLE_RUN {
    int status = -1;
    std::string console;
};

// A whole run as the program makes it, in the current directory: every state
// reset, the process started (DOS_START_PROCESS: SIGXFSZ ignored from then
// on), the command arguments given, RESTORE_FILE and END_RUN with standard
// output captured, up to the end of the process. at_start runs right before
// the restore, inside the capture.
WHOLE_RUN RUN_WHOLE_RESTORE(int count, const char* const* arguments, const std::function<void()>& at_start = {});

// Starts a run on IN.SQ of the directory as a run does up to its restoring
// loop: every state reset, the console opened, IN.SQ opened as IN_FILE and OUT
// created as OUT_FILE, and the header read; what the header shows is dropped.
void START_RUN_ON(const std::string& directory);

// Changes into a directory for the life of the object.
struct CURRENT_DIRECTORY {
    int previous;
    explicit CURRENT_DIRECTORY(const std::string& path);
    ~CURRENT_DIRECTORY();
};
