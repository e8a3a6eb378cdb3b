// What a run tells: every problem is one line on standard error,
// "sqextract: FILE: what happened" (a member of a library named as
// LIB.LBR(NAME.EXT)), every name in it shown safely; -q leaves out the
// warnings, -v adds a line for each file done well and a summary at the
// end. Standard output takes the table of -l and the help; a write there
// that fails is an error, told once with the system's reason. The report
// counts what the exit status and the summary say.
#pragma once
#include <cstddef>
#include <string>

#include "extract/file_problem.h"
#include "extract/host_files.h"
#include "extract/settings.h"

class run_report {
public:
    explicit run_report(const run_settings& settings) : settings_(settings) {}

    // The file (or member) `label` did not go through: a warning skips it,
    // an error fails it.
    void stopped(const std::string& label, const file_problem& problem);
    // A warning about a file that goes on.
    void warning(const std::string& label, const std::string& what);
    // An error of the run itself, not of one file: `text` is the line's.
    void error(const std::string& text);
    // A file skipped without a warning (-n, a file of a folder under -r
    // that is not squeezed): -v says `what`.
    void skipped_quietly(const std::string& label, const std::string& what);
    // A file done well: -v shows `line`, a line of names already shown.
    void done(const std::string& line);

    // Text for standard output; false once a write there has failed.
    bool print(const std::string& text);
    // -v: the summary of a run of more than one file.
    void finish();
    // 0, 1 after an error, 2 after warnings alone.
    int status() const { return errors_ ? 1 : warnings_ ? 2 : 0; }

private:
    void line(const std::string& text);

    const run_settings& settings_;
    host_file standard_output_ = host_standard_output();
    host_file standard_error_ = host_standard_error();
    bool errors_ = false, warnings_ = false, output_failed_ = false;
    size_t done_ = 0, skipped_ = 0, failed_ = 0;
};

// "sqextract: LABEL: what"
std::string problem_line(const std::string& label, const std::string& what);
// FILE as messages show it: "stdin" for "-", the bytes shown safely.
std::string shown_file(const std::string& path);
