// The run: every problem of a FILE is one line on standard error,
// "sqextract: FILE: what happened", and the run goes on with the next FILE.
// Listing prints its table on standard output as the files come; -v prints
// one line per good file on standard error.
#include "extract/run.h"

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/file_driver.h"
#include "extract/file_problem.h"
#include "extract/host_files.h"
#include "extract/settings.h"

namespace {

std::string shown_input(const std::string& path) { return path == "-" ? "stdin" : path; }

// The columns of the table of -l: length, checksum, date, time, name, input.
std::string list_row(const char* length, const char* check, const char* date, const char* time,
                     const std::string& name, const std::string& input) {
    char start[128];
    std::snprintf(start, sizeof start, "%12s  %-5s  %-10s  %-8s  ", length, check, date, time);
    std::string row = start + name;
    if (name.size() < 12) row.append(12 - name.size(), ' ');
    return row + "  " + input + "\n";
}

std::string file_row(const file_result& result, const std::string& path) {
    char length[24], date[16] = "-", time[16] = "";
    std::snprintf(length, sizeof length, "%" PRIu64, result.length);
    if (const std::optional<sq_date_stamp>& stamp = result.stamp) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", stamp->year, stamp->month, stamp->day);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", stamp->hour, stamp->minute, stamp->second);
    }
    return list_row(length, result.checksum_ok ? "ok" : "bad", date, time, result.name, shown_input(path));
}

std::string total_row(uint64_t bytes, size_t files) {
    char row[128];
    std::snprintf(row, sizeof row, "%12" PRIu64 "  %-5s  %-10s  %-8s  %zu file%s\n", bytes, "", "", "", files,
                  files == 1 ? "" : "s");
    return row;
}

struct run {
    const run_settings& settings;
    host_file standard_output = host_standard_output();
    host_file standard_error = host_standard_error();
    host_directory directory;
    std::optional<host_signal_guard> signals_guarded;
    std::vector<host_file_id> inputs; // what -f must not replace
    bool errors = false, warnings = false;
    uint64_t listed_bytes = 0;
    size_t listed_files = 0;

    explicit run(const run_settings& settings) : settings(settings) {}
    ~run() { host_close_directory(directory); }
    run(const run&) = delete;
    run& operator=(const run&) = delete;

    void report(const std::string& path, const file_problem& problem) {
        (problem.warning ? warnings : errors) = true;
        host_write_text(standard_error, "sqextract: " + shown_input(path) + ": " + problem.what + "\n");
    }

    void show_good_file(const std::string& path, const file_result& result) {
        std::string line = shown_input(path);
        if (settings.mode == run_mode::test) line += ": OK";
        else
            line += " -> " +
                    (settings.mode == run_mode::extract ? path_shown(settings, result.name) : "standard output") +
                    ": " + std::to_string(result.length) + " bytes, checksum ok";
        host_write_text(standard_error, line + "\n");
    }

    void one_file(file_restorer& restorer, const std::string& path) {
        try {
            file_result result = restorer.restore(path);
            if (settings.mode == run_mode::list) {
                host_write_text(standard_output, file_row(result, path));
                listed_bytes += result.length;
                ++listed_files;
            }
            if (!result.checksum_ok) report(path, {"checksum mismatch"});
            else if (settings.verbose && settings.mode != run_mode::list) show_good_file(path, result);
            if (!result.warning.empty()) report(path, {result.warning, true});
        } catch (const file_problem& problem) {
            report(path, problem);
        }
    }

    // The output directory, held for the whole run; -f needs to know which
    // files are this run's inputs.
    bool start_directory() {
        if (!host_open_directory(settings.directory, directory)) {
            host_write_text(standard_error, "sqextract: " + settings.directory +
                                                ": cannot open the directory: " + host_problem(directory.failure) +
                                                "\n");
            return false;
        }
        signals_guarded.emplace();
        host_file_id id;
        if (settings.replace)
            for (const std::string& path : settings.files)
                if (host_identify_input(path, id)) inputs.push_back(id);
        return true;
    }

    int all_files() {
        bool to_directory = settings.mode == run_mode::extract;
        if (to_directory && !start_directory()) return 1;
        file_restorer restorer(settings, to_directory ? &directory : nullptr, inputs);
        if (settings.mode == run_mode::list)
            host_write_text(standard_output, list_row("length", "check", "date", "time", "name", "input"));
        for (const std::string& path : settings.files) one_file(restorer, path);
        if (settings.mode == run_mode::list) host_write_text(standard_output, total_row(listed_bytes, listed_files));
        signals_guarded.reset();
        return errors ? 1 : warnings ? 2 : 0;
    }
};

} // namespace

int run_sqextract(int count, const char* const* arguments, const run_tuning& tuning) {
    host_file standard_output = host_standard_output(), standard_error = host_standard_error();
    run_settings settings;
    try {
        settings = read_command_line(count, arguments, tuning);
    } catch (const usage_error& usage) {
        host_write_text(standard_error,
                        "sqextract: " + usage.what + "\nTry 'sqextract --help' for more information.\n");
        return 1;
    }
    if (settings.help) host_write_text(standard_output, usage_text);
    else if (settings.version) host_write_text(standard_output, "sqextract " SQRESTORE_VERSION "\n");
    else return run(settings).all_files();
    return 0;
}
