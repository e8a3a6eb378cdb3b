// The expected outcome of a run, and the differences from it.
#include "tests/support/expected_outcome.h"

#include "tests/support/console_text.h"

namespace {

// The report that ends a run of A.SQ into A.TXT with this stop; the source is
// read once for each stop.
const std::string& REPORT_OF(REFERENCE_STOP stop) {
    // The order must be that of REFERENCE_STOP, because the stop's number is the index. The names
    // in STOP_NAME follow the same order, so a new stop needs an entry at the same place in both.
    static const std::string reports[] = {
        "",
        REPORT("Error - file is not a squeezed file", 1),
        REPORT("Error - File has invalid decode tree size", 2),
        REPORT("Error - File has invalid decode tree", 3),
        FILE_REPORT("Operation", "A.SQ", 1107),
        FILE_REPORT("Device full", "A.SQ", 1009),
        FILE_REPORT("Device full", "A.TXT", 1009),
    };
    return reports[int(stop)];
}

std::string SHOWN(const BYTES& bytes) {
    std::string text = std::to_string(bytes.size()) + " bytes:";
    // At most 40 values are shown, in decimal, to keep messages short; the size in front still
    // tells apart contents that differ only further on.
    for (size_t i = 0; i < bytes.size() && i < 40; ++i) text.append(" ").append(std::to_string(bytes[i]));
    if (bytes.size() > 40) text.append(" ...");
    return text;
}

} // namespace

RESTORE_OUTCOME EXPECTED_OUTCOME(const BYTES& input, const REFERENCE_RESULT& reference) {
    RESTORE_OUTCOME outcome;
    // The pieces are joined in the order in which a run shows them. A run that stops in the header
    // may lack the start line, or both lines, before its report.
    if (reference.name_shown) outcome.console += HEADER_LINE(reference.shown_name);
    if (reference.tree_loaded) outcome.console += START_LINE;
    outcome.console += REPORT_OF(reference.stop);
    outcome.status = reference.stop == REFERENCE_STOP::NORMAL ? 0 : 1;
    // A.TXT is expected after every stop, also when nothing was restored; it is then an empty
    // file.
    outcome.output_made = true;
    outcome.output = reference.output;
    outcome.input = input;
    return outcome;
}

const char* STOP_NAME(REFERENCE_STOP stop) {
    static const char* const names[] = {
        "normal end",          "1 not a squeezed file", "2 bad tree size",    "3 bad tree",
        "1107 read past the end", "1009 input limit",   "1009 output limit",
    };
    return names[int(stop)];
}

std::string DIFFERENCES(const RESTORE_OUTCOME& got, const RESTORE_OUTCOME& expected) {
    std::string text;
    if (got.console != expected.console)
        text += "console:\n" + got.console + "expected console:\n" + expected.console;
    // Status -1 here means that no end of the run was recorded, as that is the value an outcome
    // starts with.
    if (got.status != expected.status)
        text += "status " + std::to_string(got.status) + ", expected " + std::to_string(expected.status) + "\n";
    if (got.output_made != expected.output_made) text += got.output_made ? "A.TXT made\n" : "no A.TXT\n";
    if (got.output != expected.output) text += "A.TXT " + SHOWN(got.output) + "\nexpected " + SHOWN(expected.output) + "\n";
    // EXPECTED_OUTCOME puts the original input here, so a difference means that the run changed
    // its own source file.
    if (got.input != expected.input) text += "A.SQ changed to " + SHOWN(got.input) + "\n";
    return text;
}
