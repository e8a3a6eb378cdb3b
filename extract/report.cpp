// The lines of the report, and its counts.
#include "extract/report.h"

#include "extract/shown_name.h"

// Each outcome of a file updates the counts and flags first, and only then do -q and -v decide
// whether its line is written. So the exit status is the same however little is shown.
std::string shown_file(const std::string& path) { return path == "-" ? "stdin" : shown_name(path); }

std::string problem_line(const std::string& label, const std::string& what) {
    return "sqextract: " + label + ": " + what + "\n";
}

void run_report::line(const std::string& text) { host_write_text(standard_error_, text); }

void run_report::stopped(const std::string& label, const file_problem& problem) {
    // Tested before the warning flag: a quiet problem adds to the skipped count but leaves the
    // exit status alone.
    if (problem.quiet) return skipped_quietly(label, problem.what);
    if (problem.warning) {
        ++skipped_;
        warnings_ = true;
        if (settings_.quiet) return;
    } else {
        ++failed_;
        errors_ = true;
    }
    line(problem_line(label, problem.what));
}

// Adds to no count, because the file goes on and is counted by its own outcome.
void run_report::warning(const std::string& label, const std::string& what) {
    warnings_ = true;
    if (!settings_.quiet) line(problem_line(label, what));
}

void run_report::error(const std::string& text) {
    errors_ = true;
    line(text);
}

void run_report::skipped_quietly(const std::string& label, const std::string& what) {
    ++skipped_;
    if (settings_.verbose) line(problem_line(label, what));
}

void run_report::done(const std::string& text) {
    ++done_;
    if (settings_.verbose && !text.empty()) line(text + "\n");
}

bool run_report::print(const std::string& text) {
    // After one failure nothing more is tried, so the error below is told once.
    if (output_failed_) return false;
    if (host_write_text(standard_output_, text)) return true;
    output_failed_ = true;
    error("sqextract: cannot write standard output: " + host_problem(standard_output_.failure) + "\n");
    return false;
}

void run_report::finish() {
    // One file restored and one skipped make 2 and get a summary; a single file makes 1 and gets
    // none.
    if (!settings_.verbose || settings_.mode == run_mode::list || done_ + skipped_ + failed_ < 2) return;
    const char* done = settings_.mode == run_mode::test ? " tested, " : " restored, ";
    line("sqextract: " + std::to_string(done_) + done + std::to_string(skipped_) + " skipped, " +
         std::to_string(failed_) + " failed\n");
}
