// The command line of sqextract:
//   sqextract [-t | -l | -c] [-d DIR] [-f] [-L] [-v] [--text] [--keep-broken] [--] FILE...
//   sqextract --help | --version
// Options may stand before or between the files, and short options may be
// joined (-fv, -dDIR); "--" ends them, and "-" is standard input.
#pragma once
#include <string>
#include <vector>

enum class MODE { EXTRACT, TEST, LIST, CONCATENATE };

struct SETTINGS {
    MODE mode = MODE::EXTRACT;
    std::string directory = "."; // -d
    bool directory_given = false;
    bool replace = false;     // -f
    bool lower_case = false;  // -L
    bool verbose = false;     // -v
    bool text = false;        // --text
    bool keep_broken = false; // --keep-broken
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// What is wrong with a command line, in a few words.
struct USAGE_ERROR {
    std::string what;
};

// The settings of the arguments after the program's name; a command line
// that asks for no help or version and is not usable throws USAGE_ERROR.
SETTINGS READ_COMMAND_LINE(int count, const char* const* arguments);

extern const char USAGE_TEXT[];
