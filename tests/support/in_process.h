// Runs inside the test process: the end of the process becomes an exception,
// caught where the run was started, and standard output can be captured.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct RUN_ENDED {
    uint8_t status;
};

// Runs body with standard output going to a capture file; gives what was written.
std::string CAPTURE_STANDARD_OUTPUT(const std::function<void()>& body);

// Changes into a directory for the life of the object.
struct CURRENT_DIRECTORY {
    int previous;
    explicit CURRENT_DIRECTORY(const std::string& path);
    ~CURRENT_DIRECTORY();
};
