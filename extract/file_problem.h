// A problem with one FILE of the run: reported as one line on standard error,
// and the run goes on with the next FILE. A warning counts for the exit
// status only when there is no error. The pieces of the file's restore throw
// it, and the run catches it; it never passes through the decoder.
#pragma once
#include <string>

struct file_problem {
    std::string what;
    bool warning = false;
};
