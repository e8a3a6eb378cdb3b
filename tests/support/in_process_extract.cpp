// The in-process run of sqextract and its expected outcome.
#include "tests/support/in_process_extract.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "extract/run.h"
#include "tests/support/console_text.h"
#include "tests/support/program_run.h"

namespace {

// A standard descriptor sent to a file of its own while the object lives.
struct CAPTURE {
    // saved is -1 once the descriptor has been put back; file is the capture file, already without
    // a name.
    int descriptor, saved, file;
    explicit CAPTURE(int which) : descriptor(which), saved(dup(which)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sqextract-capture-XXXXXX").string();
        file = mkstemp(pattern.data());
        if (file < 0) throw std::runtime_error("cannot make a capture file");
        unlink(pattern.c_str());
        dup2(file, descriptor);
    }
    ~CAPTURE() { PUT_BACK(); }
    // Both TEXT and the destructor call this, so a second call must do nothing. Otherwise it would
    // use a descriptor number that is closed or has since been given to another file.
    void PUT_BACK() {
        if (saved < 0) return;
        dup2(saved, descriptor);
        close(saved);
        saved = -1;
    }
    // This closes the capture file, so it can be called only once for an object.
    std::string TEXT() {
        PUT_BACK();
        std::string text;
        char chunk[65536];
        ssize_t n;
        // pread takes its own position, so the offset left at the end by the writing does not
        // matter.
        for (off_t at = 0; (n = pread(file, chunk, sizeof chunk, at)) > 0; at += n) text.append(chunk, size_t(n));
        close(file);
        return text;
    }
};

// No problem means no line at all, since a good run is expected to leave standard error empty.
std::string LINE(const std::string& problem) { return problem.empty() ? "" : "sqextract: A.SQ: " + problem + "\n"; }

std::string RUN_DIFFERENCES(const char* way, const EXTRACT_RUN& run, const std::string& out, const std::string& err,
                            int status) {
    // An empty text means equal. The message gives only the size of the output, which may be large
    // and binary, but standard error in full.
    if (run.out == out && run.err == err && run.status == status) return "";
    return std::string(way) + ": status " + std::to_string(run.status) + ", " + std::to_string(run.out.size()) +
           " bytes out, " + (run.err.empty() ? "nothing on standard error\n" : run.err);
}

} // namespace

EXTRACT_RUN RUN_SQEXTRACT_IN_PROCESS(const std::vector<std::string>& arguments, const run_tuning& tuning) {
    // The pointers lead into the caller's strings, which stay unchanged during the run. Only the
    // arguments are passed, with no program name in front.
    std::vector<const char*> words;
    for (const std::string& argument : arguments) words.push_back(argument.c_str());
    EXTRACT_RUN run;
    // If the run throws, the destructors put both descriptors back, so later messages of the test
    // reach their usual places.
    CAPTURE out(STDOUT_FILENO), err(STDERR_FILENO);
    run.status = run_sqextract(int(words.size()), words.data(), tuning);
    run.out = out.TEXT();
    run.err = err.TEXT();
    return run;
}

EXPECTED_EXTRACT EXPECTED_FROM_SQRESTORE(const BYTES& input, const RESTORE_OUTCOME& sqrestore, bool end_as_count) {
    EXPECTED_EXTRACT expected;
    auto shown = [&](const char* text) { return sqrestore.console.find(text) != std::string::npos; };
    // The start line follows the header and the tree, so its presence tells a stop in the data
    // from one before them.
    expected.header_read = shown(START_LINE.c_str());
    expected.status = 1;
    if (expected.header_read && sqrestore.status == 0) {
        // On a normal end sqrestore's output holds one byte more at its end than sqextract is to
        // give, so that byte is left out here and from the sum. The output must not be empty.
        expected.restored.assign(sqrestore.output.begin(), sqrestore.output.end() - 1);
        // The sum wraps at 65536, as the stored one does: 300 bytes of 255 add up to 76500 and
        // leave 10964. The stored sum is in bytes 2 and 3, low byte first.
        uint16_t sum = 0;
        for (uint8_t byte : expected.restored) sum = uint16_t(sum + byte);
        // The console does not show this case, so the caller has to tell it. It comes before the
        // checksum, which is then not reported.
        if (end_as_count) expected.problem = "end code where a run count belongs";
        else if (sum != uint16_t(input[2] | input[3] << 8)) expected.problem = "checksum mismatch";
        else expected.status = 0;
    } else if (expected.header_read) {
        // After a stop in the data the whole output counts; no last byte is dropped as after a
        // normal end.
        expected.restored = sqrestore.output;
        expected.problem = "input ends before the end code";
    } else if (input.size() < 2 || shown("Error - file is not a squeezed file")) {
        // An input of fewer than two bytes comes here whatever sqrestore reported. This is the one
        // case with status 2.
        expected.problem = "not a squeezed file or library, skipped";
        expected.status = 2;
    } else if (shown("Error - File has invalid decode tree size")) {
        // The size message must be looked for first: the text of the next test is also its
        // beginning, so in the other order a bad size would pass as a bad tree.
        expected.problem = "invalid decode tree size";
    } else if (shown("Error - File has invalid decode tree")) {
        expected.problem = "invalid decode tree";
    } else {
        expected.problem = "input ends in the header";
    }
    return expected;
}

std::string DIFFERENCES_ON_STANDARD_OUTPUT(const std::vector<std::string>& files_before, const std::string& before,
                                           const EXPECTED_EXTRACT& expected, const run_tuning& tuning,
                                           const std::vector<std::string>& options) {
    std::vector<std::string> arguments = options;
    arguments.push_back("-c");
    arguments.insert(arguments.end(), files_before.begin(), files_before.end());
    arguments.push_back("A.SQ");
    // The restored bytes are expected on standard output also when a problem is reported, after
    // the text of the files that come before A.SQ.
    return RUN_DIFFERENCES("to standard output", RUN_SQEXTRACT_IN_PROCESS(arguments, tuning),
                           before + AS_TEXT(expected.restored), LINE(expected.problem), expected.status);
}

std::string DIFFERENCES_INTO_A_DIRECTORY(const EXPECTED_EXTRACT& expected, bool replace, bool keep_broken,
                                         const run_tuning& tuning, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = options;
    // The directory "out" must exist and be empty, because every entry found in it afterwards
    // counts as made by this run.
    arguments.insert(arguments.end(), {"-d", "out", "A.SQ"});
    if (replace) arguments.push_back("-f");
    if (keep_broken) arguments.push_back("--keep-broken");
    EXTRACT_RUN run = RUN_SQEXTRACT_IN_PROCESS(arguments, tuning);
    std::vector<std::filesystem::path> made;
    for (const auto& entry : std::filesystem::directory_iterator("out")) made.push_back(entry.path());
    // A broken file stays only if asked for and if its header was read; a stop before that leaves
    // nothing to keep.
    bool kept = keep_broken && expected.header_read && expected.status == 1;
    std::string problem = expected.problem;
    // The name is taken from the directory as found, so the message is checked against the real
    // file: "checksum mismatch; 120 bytes kept as " and its path. Without exactly one file there
    // is no name to add, and the count below reports it.
    if (kept && made.size() == 1)
        problem += "; " + std::to_string(expected.restored.size()) + " bytes kept as " + made[0].string();
    std::string differences = RUN_DIFFERENCES("into a directory", run, "", LINE(problem), expected.status);
    // One file is expected after a good run or for a kept broken one, otherwise none. The contents
    // are compared only when the count is right.
    if (made.size() != (expected.status == 0 || kept ? 1u : 0u))
        differences += std::to_string(made.size()) + " files made in the directory\n";
    else if (!made.empty() && READ_FILE(made[0]) != expected.restored)
        differences += "the file made holds other bytes\n";
    // The directory is emptied so that the next call can count its own files.
    for (const std::filesystem::path& path : made) std::filesystem::remove(path);
    return differences;
}
