// Reads the command line of sqextract into its settings.
#include "extract/command_line.h"

#include <string_view>

const char usage_text[] =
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

struct reader {
    run_settings settings;
    bool mode_given = false;

    void set_mode(run_mode chosen) {
        if (mode_given && settings.mode != chosen) throw usage_error{"only one of -t, -l and -c may be given"};
        settings.mode = chosen;
        mode_given = true;
    }

    void long_option(std::string_view word) {
        if (word == "--text") settings.text = true;
        else if (word == "--keep-broken") settings.keep_broken = true;
        else if (word == "--help") settings.help = true;
        else if (word == "--version") settings.version = true;
        else throw usage_error{"unknown option " + std::string(word)};
    }

    // Letters of options joined in one word; -d takes the rest of the word,
    // or else the next word. Gives the index of the last word used.
    int short_options(std::string_view word, int at, int count, const char* const* arguments) {
        for (size_t letter = 1; letter < word.size(); ++letter) {
            switch (word[letter]) {
            case 't': set_mode(run_mode::test); break;
            case 'l': set_mode(run_mode::list); break;
            case 'c': set_mode(run_mode::concatenate); break;
            case 'f': settings.replace = true; break;
            case 'L': settings.lower_case = true; break;
            case 'v': settings.verbose = true; break;
            case 'd':
                if (letter + 1 < word.size()) settings.directory = word.substr(letter + 1);
                else if (++at < count) settings.directory = arguments[at];
                else throw usage_error{"-d needs a directory"};
                settings.directory_given = true;
                return at;
            default: throw usage_error{std::string("unknown option -") + word[letter]};
            }
        }
        return at;
    }
};

} // namespace

run_settings read_command_line(int count, const char* const* arguments, const run_tuning& tuning) {
    reader reader;
    reader.settings.tuning = tuning;
    bool options_ended = false;
    for (int at = 0; at < count; ++at) {
        std::string_view word = arguments[at];
        if (options_ended || word.size() < 2 || word[0] != '-') reader.settings.files.emplace_back(word);
        else if (word == "--") options_ended = true;
        else if (word.starts_with("--")) reader.long_option(word);
        else at = reader.short_options(word, at, count, arguments);
    }
    const run_settings& settings = reader.settings;
    if (!settings.help && !settings.version && settings.files.empty()) throw usage_error{"no FILE given"};
    return settings;
}
