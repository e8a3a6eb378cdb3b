// The command line of sqextract, inside the test process. (The safe name and
// the date stamp are libsqdecode's, tested in tests/decoder/.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/command_line.h"

namespace {

std::string READ(std::vector<const char*> arguments) {
    try {
        run_settings s = read_command_line(int(arguments.size()), arguments.data());
        const char* modes[] = {"extract", "test", "list", "concatenate"};
        std::string text = modes[int(s.mode)];
        if (s.directory_given) text += " -d " + s.directory;
        for (auto [on, name] : {std::pair{s.replace, " -f"}, {s.lower_case, " -L"}, {s.verbose, " -v"},
                                {s.text, " --text"}, {s.keep_broken, " --keep-broken"}, {s.help, " --help"},
                                {s.version, " --version"}})
            if (on) text += name;
        for (const std::string& file : s.files) text += " [" + file + "]";
        return text;
    } catch (const usage_error& usage) {
        return "usage: " + usage.what;
    }
}

TEST(CommandLine, OptionsBeforeAndBetweenFiles) {
    const struct {
        std::vector<const char*> arguments;
        const char* settings;
    } cases[] = {
        {{"A.SQ"}, "extract [A.SQ]"},
        {{"-t", "A.SQ", "-v", "B.SQ"}, "test -v [A.SQ] [B.SQ]"},
        {{"-fLv", "-dOUT", "A.SQ"}, "extract -d OUT -f -L -v [A.SQ]"},
        {{"-vd", "OUT", "A.SQ"}, "extract -d OUT -v [A.SQ]"},
        {{"-l", "-l", "--text", "--keep-broken", "A.SQ"}, "list --text --keep-broken [A.SQ]"},
        {{"-c", "-", "--", "-t", "--", "-"}, "concatenate [-] [-t] [--] [-]"},
        {{"--help"}, "extract --help"},
        {{"--version", "A.SQ"}, "extract --version [A.SQ]"},
        {{}, "usage: no FILE given"},
        {{"-v", "--"}, "usage: no FILE given"},
        {{"-t", "A", "-c"}, "usage: only one of -t, -l and -c may be given"},
        {{"-lc", "A"}, "usage: only one of -t, -l and -c may be given"},
        {{"A", "-d"}, "usage: -d needs a directory"},
        {{"-x", "A"}, "usage: unknown option -x"},
        {{"-tz", "A"}, "usage: unknown option -z"},
        {{"--txt", "A"}, "usage: unknown option --txt"},
        {{"--directory=OUT", "A"}, "usage: unknown option --directory=OUT"},
    };
    for (const auto& c : cases) EXPECT_EQ(READ(c.arguments), c.settings);
}

} // namespace
