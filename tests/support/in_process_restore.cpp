// The in-process restore.
#include "tests/support/in_process_restore.h"

#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "tests/support/console_text.h"
#include "tests/support/in_process.h"

namespace {

const char* const ARGUMENTS[] = {"A.SQ", "A.TXT"};

// Opening at the end makes tellg give the size. A missing file returns false and leaves the bytes
// alone, which tells no output from an empty one.
bool READ_IF_THERE(const std::string& path, BYTES& bytes) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    bytes.resize(size_t(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
}

} // namespace

RESTORE_OUTCOME RESTORE_IN_PROCESS(const std::string& directory, const BYTES& input) {
    RESTORE_OUTCOME outcome;
    {
        // The block closes the stream before the run opens A.SQ.
        std::ofstream file(directory + "/A.SQ", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        if (!file.flush()) throw std::runtime_error("cannot write A.SQ in " + directory);
    }
    {
        // The names in ARGUMENTS are relative, so the run must take place inside the directory.
        CURRENT_DIRECTORY inside(directory);
        WHOLE_RUN run = RUN_WHOLE_RESTORE(2, ARGUMENTS);
        outcome.status = run.status;
        outcome.console = MASK_LOCATION(run.console);
    }
    outcome.output_made = READ_IF_THERE(directory + "/A.TXT", outcome.output);
    // Read back after the run, so the outcome shows what the run left of its input.
    READ_IF_THERE(directory + "/A.SQ", outcome.input);
    // An A.TXT left behind would set output_made for a later run that makes none.
    unlink((directory + "/A.TXT").c_str());
    unlink((directory + "/A.SQ").c_str());
    return outcome;
}
