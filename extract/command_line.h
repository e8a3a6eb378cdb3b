// The command line of sqextract:
//   sqextract [-t | -l | -c] [-d DIR] [-f | -n] [-L] [-r] [-v] [-q] [-m PATTERN]...
//             [-T N] [--into-folders] [--text] [--keep-broken] [--] FILE...
//   sqextract --help | --version
// Every short option has a long one (-t --test, -d DIR --directory=DIR, ...);
// a long option's value follows its "=" or comes as the next word. Options
// may stand before or between the files, and short options may be joined
// (-fv, -dDIR); "--" ends them, and "-" is standard input.
#pragma once
#include <string>

#include "extract/settings.h"

// What is wrong with a command line, in a few words.
struct usage_error {
    std::string what;
};

// The settings of the arguments after the program's name, with `tuning`; a
// command line that asks for no help or version and is not usable throws
// usage_error.
run_settings read_command_line(int count, const char* const* arguments, const run_tuning& tuning = {});

extern const char usage_text[];
