// A problem with one FILE of the run: reported as one line on standard error,
// and the run goes on with the next FILE. A warning counts for the exit
// status only when there is no error.
#pragma once
#include <string>

struct FILE_PROBLEM {
    std::string what;
    bool warning = false;
};
