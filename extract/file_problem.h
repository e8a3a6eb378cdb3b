// A problem with one FILE of the run, or one member of a library: reported
// as one line on standard error, and the run goes on with the next. A
// warning counts for the exit status only when there is no error; a quiet
// one (a name that -n skips) does not count, and only -v shows it. The
// pieces of the file's restore throw it, and the run catches it; it never
// passes through the decoder.
#pragma once
#include <string>

struct file_problem {
    std::string what;
    bool warning = false;
    bool quiet = false;
};
