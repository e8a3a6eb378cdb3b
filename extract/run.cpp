// The run: every problem of a FILE is one line on standard error,
// "sqextract: FILE: what happened", and the run goes on with the next FILE.
// Listing prints its table on standard output as the files come; -v prints
// one line per good file on standard error.
#include "extract/run.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/file_driver.h"
#include "extract/file_problem.h"
#include "extract/host_files.h"

namespace {

void WRITE_TEXT(const HOST_HANDLE& to, const std::string& text) { HOST_WRITE(to, text.data(), text.size()); }

std::string SHOWN_INPUT(const std::string& path) { return path == "-" ? "stdin" : path; }

// The columns of the table of -l: length, checksum, date, time, name, input.
std::string LIST_ROW(const char* length, const char* check, const char* date, const char* time,
                     const std::string& name, const std::string& input) {
    char start[128];
    std::snprintf(start, sizeof start, "%12s  %-5s  %-10s  %-8s  ", length, check, date, time);
    std::string row = start + name;
    if (name.size() < 12) row.append(12 - name.size(), ' ');
    return row + "  " + input + "\n";
}

std::string FILE_ROW(const FILE_RESULT& result, const std::string& path) {
    char length[24], date[16] = "-", time[16] = "";
    std::snprintf(length, sizeof length, "%" PRIu64, result.length);
    const DATE_STAMP& stamp = result.stamp;
    if (stamp.present) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", stamp.year, stamp.month, stamp.day);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", stamp.hour, stamp.minute, stamp.second);
    }
    return LIST_ROW(length, result.checksum_ok ? "ok" : "bad", date, time, result.name, SHOWN_INPUT(path));
}

std::string TOTAL_ROW(uint64_t bytes, size_t files) {
    char row[128];
    std::snprintf(row, sizeof row, "%12" PRIu64 "  %-5s  %-10s  %-8s  %zu file%s\n", bytes, "", "", "", files,
                  files == 1 ? "" : "s");
    return row;
}

struct RUN {
    const SETTINGS& settings;
    std::vector<HOST_FILE_ID> inputs; // what -f must not replace
    bool errors = false, warnings = false;
    uint64_t listed_bytes = 0;
    size_t listed_files = 0;

    explicit RUN(const SETTINGS& settings) : settings(settings) {}

    void PROBLEM(const std::string& path, const FILE_PROBLEM& problem) {
        (problem.warning ? warnings : errors) = true;
        WRITE_TEXT(HOST_STANDARD_ERROR, "sqextract: " + SHOWN_INPUT(path) + ": " + problem.what + "\n");
    }

    void SHOW_GOOD_FILE(const std::string& path, const FILE_RESULT& result) {
        std::string line = SHOWN_INPUT(path);
        if (settings.mode == MODE::TEST) line += ": OK";
        else
            line += " -> " + (settings.mode == MODE::EXTRACT ? PATH_SHOWN(settings, result.name) : "standard output") +
                    ": " + std::to_string(result.length) + " bytes, checksum ok";
        WRITE_TEXT(HOST_STANDARD_ERROR, line + "\n");
    }

    void ONE_FILE(const std::string& path) {
        try {
            FILE_RESULT result = RESTORE_ONE_FILE(path, settings, inputs);
            if (settings.mode == MODE::LIST) {
                WRITE_TEXT(HOST_STANDARD_OUTPUT, FILE_ROW(result, path));
                listed_bytes += result.length;
                ++listed_files;
            }
            if (!result.checksum_ok) PROBLEM(path, {"checksum mismatch"});
            else if (settings.verbose && settings.mode != MODE::LIST) SHOW_GOOD_FILE(path, result);
            if (!result.warning.empty()) PROBLEM(path, {result.warning, true});
        } catch (const FILE_PROBLEM& problem) {
            PROBLEM(path, problem);
        }
    }

    // The output directory, held for the whole run; -f needs to know which
    // files are this run's inputs.
    bool START_DIRECTORY() {
        if (!HOST_OPEN_DIRECTORY(settings.directory)) {
            WRITE_TEXT(HOST_STANDARD_ERROR,
                       "sqextract: " + settings.directory + ": cannot open the directory: " + HOST_PROBLEM() + "\n");
            return false;
        }
        HOST_GUARD_SIGNALS();
        HOST_FILE_ID id;
        if (settings.replace)
            for (const std::string& path : settings.files)
                if (HOST_IDENTIFY_INPUT(path, id)) inputs.push_back(id);
        return true;
    }

    int ALL_FILES() {
        bool to_directory = settings.mode == MODE::EXTRACT;
        if (to_directory && !START_DIRECTORY()) return 1;
        if (settings.mode == MODE::LIST)
            WRITE_TEXT(HOST_STANDARD_OUTPUT, LIST_ROW("length", "check", "date", "time", "name", "input"));
        for (const std::string& path : settings.files) ONE_FILE(path);
        if (settings.mode == MODE::LIST) WRITE_TEXT(HOST_STANDARD_OUTPUT, TOTAL_ROW(listed_bytes, listed_files));
        if (to_directory) {
            HOST_RELEASE_SIGNALS();
            HOST_CLOSE_DIRECTORY();
        }
        return errors ? 1 : warnings ? 2 : 0;
    }
};

} // namespace

int SQEXTRACT(int count, const char* const* arguments) {
    SETTINGS settings;
    try {
        settings = READ_COMMAND_LINE(count, arguments);
    } catch (const USAGE_ERROR& usage) {
        WRITE_TEXT(HOST_STANDARD_ERROR,
                   "sqextract: " + usage.what + "\nTry 'sqextract --help' for more information.\n");
        return 1;
    }
    if (settings.help) WRITE_TEXT(HOST_STANDARD_OUTPUT, USAGE_TEXT);
    else if (settings.version) WRITE_TEXT(HOST_STANDARD_OUTPUT, "sqextract " SQRESTORE_VERSION "\n");
    else return RUN(settings).ALL_FILES();
    return 0;
}
