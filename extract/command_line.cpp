// Reads the command line of sqextract into its settings.
#include "extract/command_line.h"

#include <string_view>

const char USAGE_TEXT[] =
    "Usage: sqextract [-t | -l | -c] [-d DIR] [-f] [-L] [-v] [--text] [--keep-broken] [--] FILE...\n"
    "       sqextract --help | --version\n"
    "Restores files compressed in the squeezed format under their stored names.\n"
    "\n"
    "  -d DIR         restore into DIR, which must exist (default: the current directory)\n"
    "  -f             replace files that exist\n"
    "  -L             turn the letters of stored names to lower case\n"
    "  -v             one line per file on standard error\n"
    "  -t             test: restore and check every FILE, write nothing\n"
    "  -l             list every FILE: length, checksum, date stamp, name\n"
    "  -c             write the restored bytes to standard output\n"
    "  --text         end the data at its first byte 0x1A and turn CR LF into LF\n"
    "  --keep-broken  keep what was restored of a file that fails\n"
    "  --help         show this help\n"
    "  --version      show the version\n"
    "\n"
    "FILE is any path; - is standard input. Exit status: 0 when every FILE was\n"
    "restored, 1 after an error, 2 when the only problems were warnings.\n";

namespace {

struct READER {
    SETTINGS settings;
    bool mode_given = false;

    void SET_MODE(MODE mode) {
        if (mode_given && settings.mode != mode) throw USAGE_ERROR{"only one of -t, -l and -c may be given"};
        settings.mode = mode;
        mode_given = true;
    }

    void LONG_OPTION(std::string_view word) {
        if (word == "--text") settings.text = true;
        else if (word == "--keep-broken") settings.keep_broken = true;
        else if (word == "--help") settings.help = true;
        else if (word == "--version") settings.version = true;
        else throw USAGE_ERROR{"unknown option " + std::string(word)};
    }

    // Letters of options joined in one word; -d takes the rest of the word,
    // or else the next word. Gives the index of the last word used.
    int SHORT_OPTIONS(std::string_view word, int at, int count, const char* const* arguments) {
        for (size_t letter = 1; letter < word.size(); ++letter) {
            switch (word[letter]) {
            case 't': SET_MODE(MODE::TEST); break;
            case 'l': SET_MODE(MODE::LIST); break;
            case 'c': SET_MODE(MODE::CONCATENATE); break;
            case 'f': settings.replace = true; break;
            case 'L': settings.lower_case = true; break;
            case 'v': settings.verbose = true; break;
            case 'd':
                if (letter + 1 < word.size()) settings.directory = word.substr(letter + 1);
                else if (++at < count) settings.directory = arguments[at];
                else throw USAGE_ERROR{"-d needs a directory"};
                settings.directory_given = true;
                return at;
            default: throw USAGE_ERROR{std::string("unknown option -") + word[letter]};
            }
        }
        return at;
    }
};

} // namespace

SETTINGS READ_COMMAND_LINE(int count, const char* const* arguments) {
    READER reader;
    bool options_ended = false;
    for (int at = 0; at < count; ++at) {
        std::string_view word = arguments[at];
        if (options_ended || word.size() < 2 || word[0] != '-') reader.settings.files.emplace_back(word);
        else if (word == "--") options_ended = true;
        else if (word.starts_with("--")) reader.LONG_OPTION(word);
        else at = reader.SHORT_OPTIONS(word, at, count, arguments);
    }
    const SETTINGS& settings = reader.settings;
    if (!settings.help && !settings.version && settings.files.empty()) throw USAGE_ERROR{"no FILE given"};
    return settings;
}
