// Answers typed at a real terminal: the program runs in a tmux pane, keys are
// sent to it, and the screen is read. The terminal's echo and editing show the
// answer, Enter leads to the start of the next line with no blank line, and
// the terminal's settings are the same afterwards, also when the run stops.
// Without tmux the tests are skipped; every wait ends after ten seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "tests/support/program_run.h"
#include "tools/squeezer.h"

namespace {

std::string OUTPUT_OF(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    pclose(pipe);
    return text;
}

int PANES = 0;

// One tmux server of its own, with one pane that runs the program from a shell
// that notes the terminal's settings before and after it and its exit status.
struct TERMINAL {
    std::string server = "sqrestore-test-" + std::to_string(getpid()) + "-" + std::to_string(++PANES);
    const SCRATCH_DIRECTORY& directory;

    explicit TERMINAL(const SCRATCH_DIRECTORY& in) : directory(in) {
        directory.PUT("pane.sh", AS_BYTES("trap true INT\nstty -g > ../before.stty\n" + std::string(SQRESTORE_PROGRAM) +
                                          "\necho \"[exit $?]\"\nstty -g > ../after.stty\nsleep 60\n"));
        std::system(("tmux -L " + server + " new-session -d -x 100 -y 20 -c " + directory.FULL_NAME("RUN") +
                     " bash ../pane.sh")
                        .c_str());
    }
    ~TERMINAL() { std::system(("tmux -L " + server + " kill-server 2>/dev/null").c_str()); }

    // Keys typed ahead, before the program has set the terminal up for its line,
    // are echoed under the shell's settings; a person types after the prompt.
    void TYPE(const std::string& keys) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::system(("tmux -L " + server + " send-keys " + keys).c_str());
    }
    std::string SCREEN() { return OUTPUT_OF("tmux -L " + server + " capture-pane -p"); }
    // The screen once it shows the text, or as it stands after ten seconds. A
    // screen drops the blanks at the end of a line.
    std::string SCREEN_WITH(const std::string& text) {
        std::string screen;
        for (int i = 0; i < 200; ++i) {
            screen = SCREEN();
            if (screen.find(text) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return screen;
    }
};

// True once the file is there, false when ten seconds have passed without it.
bool APPEARS(const SCRATCH_DIRECTORY& directory, const std::string& name) {
    for (int i = 0; i < 500 && !directory.HAS(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return directory.HAS(name);
}

// The lines of a screen, trailing blank lines dropped.
std::string SHOWN(std::string screen) {
    while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
    return screen + "\n";
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed: no terminal to type at";
    }
};

struct TERMINAL_DIRECTORY : SCRATCH_DIRECTORY {
    TERMINAL_DIRECTORY() {
        std::system(("mkdir " + FULL_NAME("RUN")).c_str());
        PUT("RUN/A.SQ", SQUEEZE(AS_BYTES("typed\n"), "TYPED.TXT"));
    }
    bool SETTINGS_KEPT() const { return HAS("before.stty") && GET("before.stty") == GET("after.stty"); }
};

TEST_F(Terminal, AnswersShowAsTypedWithBackspaceAndEachLineStartsAtTheMargin) {
    TERMINAL_DIRECTORY directory;
    TERMINAL terminal(directory);
    terminal.SCREEN_WITH("IN_FILE:");
    terminal.TYPE("A.SQX BSpace Enter");
    terminal.SCREEN_WITH("OUT_FILE:");
    terminal.TYPE("OUT.TXQ BSpace T Enter");
    std::string screen = terminal.SCREEN_WITH("[exit");
    EXPECT_EQ(SHOWN(screen), "IN_FILE: A.SQ\n"
                             "OUT_FILE: OUT.TXT\n"
                             "File: TYPED.TXT      ->\n"
                             "Tree loaded sucessfully. Un-squeezing begins...\n"
                             "[exit 0]\n");
    EXPECT_EQ(directory.GET("RUN/OUT.TXT"), AS_BYTES("typed\n\x1A"));
    ASSERT_TRUE(APPEARS(directory, "after.stty"));
    EXPECT_TRUE(directory.SETTINGS_KEPT());
}

TEST_F(Terminal, OneAnswerMayHoldBothNames) {
    TERMINAL_DIRECTORY directory;
    TERMINAL terminal(directory);
    terminal.SCREEN_WITH("IN_FILE:");
    terminal.TYPE("'A.SQ B.TXT' Enter");
    EXPECT_EQ(SHOWN(terminal.SCREEN_WITH("[exit")), "IN_FILE: A.SQ B.TXT\n"
                                                    "File: TYPED.TXT      ->\n"
                                                    "Tree loaded sucessfully. Un-squeezing begins...\n"
                                                    "[exit 0]\n");
    EXPECT_EQ(directory.GET("RUN/B.TXT"), AS_BYTES("typed\n\x1A"));
}

TEST_F(Terminal, TheSettingsComeBackWhenTheRunStops) {
    TERMINAL_DIRECTORY directory;
    {
        TERMINAL terminal(directory);
        terminal.SCREEN_WITH("IN_FILE:");
        terminal.TYPE("C-d");
        std::string screen = terminal.SCREEN_WITH("[exit");
        EXPECT_EQ(SHOWN(screen).substr(0, 65), "IN_FILE:\n? Error: Operation error in file USER\n  Error Code 1107\n");
        EXPECT_NE(screen.find("[exit 1]"), std::string::npos);
        ASSERT_TRUE(APPEARS(directory, "after.stty"));
        EXPECT_TRUE(directory.SETTINGS_KEPT());
    }
    std::system(("rm " + directory.FULL_NAME("after.stty")).c_str());
    TERMINAL terminal(directory);
    terminal.SCREEN_WITH("IN_FILE:");
    terminal.TYPE("A.S");
    terminal.SCREEN_WITH("A.S");
    terminal.TYPE("C-c");
    std::string screen = terminal.SCREEN_WITH("[exit");
    EXPECT_NE(screen.find("IN_FILE: A.S[exit 130]"), std::string::npos) << screen;
    ASSERT_TRUE(APPEARS(directory, "after.stty"));
    EXPECT_TRUE(directory.SETTINGS_KEPT());
}

} // namespace
