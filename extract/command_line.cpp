// Reads the command line of sqextract into its settings. Each long option
// stands for a letter, its short option's or one of its own, so that both
// are set in one place.
#include "extract/command_line.h"

#include <string_view>

// Nothing ties this text to the option tables below, so an option added or changed there has to be
// changed here by hand.
const char usage_text[] =
    "Usage: sqextract [-t | -l | -c] [-d DIR] [-f | -n] [-L] [-r] [-v] [-q] [-m PATTERN]...\n"
    "                 [-T N] [--into-folders] [--text] [--keep-broken] [--] FILE...\n"
    "       sqextract --help | --version\n"
    "Restores files compressed in the squeezed format, and the members of CP/M\n"
    "libraries (.LBR), under their stored names.\n"
    "\n"
    "  -d, --directory=DIR   restore into DIR, made when missing (default: the\n"
    "                        current directory)\n"
    "  -f, --force           replace files that exist\n"
    "  -n, --no-clobber      skip names that exist, without a warning\n"
    "  -L, --lower           turn the letters of stored names to lower case\n"
    "  -r, --recursive       restore the files of folders among the FILEs, each\n"
    "                        into the same folder under DIR\n"
    "  -m, --member=PATTERN  only the library members whose names match PATTERN\n"
    "                        (wildcards * ? [...], any case; may be repeated)\n"
    "      --into-folders    the members of each library into a folder named after it\n"
    "  -v, --verbose         one line per file on standard error, and a summary\n"
    "  -q, --quiet           no warnings\n"
    "  -t, --test            test: restore and check every FILE, write nothing\n"
    "  -l, --list            list every file and member: sizes, ratio, checks,\n"
    "                        date, name\n"
    "  -c, --stdout          write the restored bytes to standard output\n"
    "      --text            for files that look like text: end the data at the\n"
    "                        first byte 0x1A and turn CR LF into LF\n"
    "      --keep-broken     keep what was restored of a file that fails\n"
    "  -T, --threads=N       restore up to N files at once, and a large file on N\n"
    "                        threads (default: the processors but one, 2 to 8;\n"
    "                        0: all of them, at most 64); what is restored and\n"
    "                        said is the same for every N\n"
    "  -k, --keep            accepted for gzip's habit: no FILE is ever removed\n"
    "  -h, --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "FILE is any path; - is standard input. Exit status: 0 when every FILE was\n"
    "restored, 1 after an error, 2 when the only problems were warnings (a file\n"
    "that is not squeezed, a name that exists).\n";

namespace {

// The letters of the long options that have no short one.
constexpr char into_folders_letter = 'F', text_letter = 'X', keep_broken_letter = 'K', version_letter = 'V';

struct long_option {
    std::string_view name;
    char letter;
};

// Names are matched whole, so a shortened name is unknown. Each letter here needs either a case in
// reader::set or a place in takes_value; reader::set silently ignores a letter that it has no case
// for.
constexpr long_option long_options[] = {
    {"test", 't'},           {"list", 'l'},         {"stdout", 'c'},       {"directory", 'd'},
    {"force", 'f'},          {"no-clobber", 'n'},   {"lower", 'L'},        {"recursive", 'r'},
    {"member", 'm'},         {"verbose", 'v'},      {"quiet", 'q'},        {"keep", 'k'},
    {"help", 'h'},           {"threads", 'T'},      {"into-folders", into_folders_letter},
    {"text", text_letter},   {"keep-broken", keep_broken_letter},          {"version", version_letter},
};

// Decides for long and short options alike whether a letter goes to set_value or to set. A new
// letter with a value also needs its own branch in needed_value and set_value, whose last branches
// would otherwise treat it as -T and as -d.
bool takes_value(char letter) { return letter == 'd' || letter == 'm' || letter == 'T'; }

const char* needed_value(char letter) {
    return letter == 'd' ? " needs a directory" : letter == 'm' ? " needs a pattern" : " needs a number of threads";
}

// The number of -T, 0 to most_threads, in decimal digits alone.
int thread_count(std::string_view value, std::string_view shown) {
    int count = 0;
    for (char digit : value) {
        // The limit is checked after each digit, so a long row of digits stops the loop before the
        // count can overflow. Leading zeros are allowed; a sign or a space is refused, as -1 marks
        // failure.
        if (digit < '0' || digit > '9' || (count = 10 * count + (digit - '0')) > int(most_threads)) count = -1;
        if (count < 0) break;
    }
    // An empty value, as from --threads=, leaves the count at 0, which would pass for a real
    // request for 0 threads without this test.
    if (value.empty() || count < 0)
        throw usage_error{std::string(shown) + " takes a number of threads from 0 to " + std::to_string(most_threads)};
    return count;
}

// Gathers the settings word by word. The methods that may use up a following word return the index
// of the last one used, and the loop in read_command_line goes on from there.
struct reader {
    run_settings settings;
    bool mode_given = false;

    void set_mode(run_mode chosen) {
        // Repeating the same mode is allowed, but a second, different one is an error. mode_given
        // keeps the first mode option from being compared with the mode that the settings start
        // with.
        if (mode_given && settings.mode != chosen) throw usage_error{"only one of -t, -l and -c may be given"};
        settings.mode = chosen;
        mode_given = true;
    }

    void set_value(char letter, std::string_view value, std::string_view shown) {
        if (letter == 'm') {
            // Patterns add up over repeated -m, while for -T and -d the last value given wins.
            settings.member_patterns.emplace_back(value);
        } else if (letter == 'T') {
            settings.threads = thread_count(value, shown);
        } else {
            settings.directory = value;
            // Kept apart from the path, so that a directory named on the command line can be told
            // from the default even when both are the same.
            settings.directory_given = true;
        }
    }

    void set(char letter) {
        switch (letter) {
        case 't': set_mode(run_mode::test); break;
        case 'l': set_mode(run_mode::list); break;
        case 'c': set_mode(run_mode::concatenate); break;
        case 'f': settings.replace = true; break;
        case 'n': settings.no_clobber = true; break;
        case 'L': settings.lower_case = true; break;
        case 'r': settings.recursive = true; break;
        case 'v': settings.verbose = true; break;
        case 'q': settings.quiet = true; break;
        case 'k': break;
        case 'h': settings.help = true; break;
        case into_folders_letter: settings.into_folders = true; break;
        case text_letter: settings.text = true; break;
        case keep_broken_letter: settings.keep_broken = true; break;
        case version_letter: settings.version = true; break;
        }
    }

    // A value from the rest of the word, else from the next word; gives the
    // index of the last word used.
    int value(char letter, std::string_view rest, int at, int count, const char* const* arguments,
              std::string_view shown) {
        // For -dout the rest is "out"; for a bare -d the next word is the value whatever it looks
        // like, even "--" or another option.
        if (!rest.empty()) set_value(letter, rest, shown);
        else if (++at < count) set_value(letter, arguments[at], shown);
        else throw usage_error{std::string(shown) + needed_value(letter)};
        return at;
    }

    int long_word(std::string_view word, int at, int count, const char* const* arguments) {
        // The name ends at the first equals sign, so --directory=a=b gives the value "a=b".
        // Without a sign, find gives npos and the whole word is the name.
        std::string_view name = word.substr(2), given = name.substr(0, name.find('='));
        for (const long_option& option : long_options) {
            if (option.name != given) continue;
            // True for --directory= as well: the empty value is then passed on as it is, and the
            // next word is not taken in its place.
            bool has_value = given.size() < name.size();
            if (takes_value(option.letter) && !has_value)
                return value(option.letter, "", at, count, arguments, word);
            if (takes_value(option.letter)) {
                set_value(option.letter, name.substr(given.size() + 1), "--" + std::string(given));
                return at;
            }
            if (has_value) throw usage_error{"--" + std::string(given) + " takes no value"};
            set(option.letter);
            return at;
        }
        throw usage_error{"unknown option " + std::string(word)};
    }

    // Letters of options joined in one word; -d, -m and -T take the rest of
    // the word, or else the next word.
    int short_word(std::string_view word, int at, int count, const char* const* arguments) {
        // The letters that stand for long options alone (F, X, K, V) are left out, so that -X is
        // an unknown option and not another way to write --text.
        static constexpr std::string_view letters = "tlcfnLrvqkhdmT";
        for (size_t i = 1; i < word.size(); ++i) {
            char letter = word[i];
            if (letters.find(letter) == std::string_view::npos)
                throw usage_error{std::string("unknown option -") + letter};
            // A letter with a value ends the word: -vdout sets verbose and then the directory
            // "out", but -dv restores into a directory "v".
            if (takes_value(letter))
                return value(letter, word.substr(i + 1), at, count, arguments, std::string("-") + letter);
            set(letter);
        }
        return at;
    }
};

} // namespace

// Reading starts at index 0, so the arguments must not include the program's own name. Options and
// FILEs may be mixed in any order, and the FILEs keep theirs. A wrong command line leaves by a
// thrown usage_error.
run_settings read_command_line(int count, const char* const* arguments, const run_tuning& tuning) {
    reader reader;
    reader.settings.tuning = tuning;
    bool options_ended = false;
    for (int at = 0; at < count; ++at) {
        std::string_view word = arguments[at];
        // A lone "-" is shorter than two characters and so counts as a FILE, as does an empty
        // word; after "--" every word does, even one that begins with a dash.
        if (options_ended || word.size() < 2 || word[0] != '-') reader.settings.files.emplace_back(word);
        else if (word == "--") options_ended = true;
        else if (word.starts_with("--")) at = reader.long_word(word, at, count, arguments);
        else at = reader.short_word(word, at, count, arguments);
    }
    const run_settings& settings = reader.settings;
    // Help and version return before the checks below, so that they need no FILE. The words were
    // all read by then, so an unknown option beside --help still throws.
    if (settings.help || settings.version) return settings;
    if (settings.files.empty()) throw usage_error{"no FILE given"};
    // Checked only after the last word, so the order of -f and -n makes no difference and neither
    // overrides the other.
    if (settings.replace && settings.no_clobber) throw usage_error{"only one of -f and -n may be given"};
    return settings;
}
