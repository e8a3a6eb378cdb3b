// The run: each FILE is opened and judged by its content. A library (its
// first entry a library's, by libsqdecode's rule) is read at the places of
// its members, so one that comes as a stream (a pipe, standard input) is
// first copied into a temporary file; anything else is restored as a
// squeezed file as it streams in. A folder is walked under -r. Every problem
// of a file is one line on standard error and the run goes on; -l prints
// its table once every file is done.
#include "extract/run.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/file_driver.h"
#include "extract/file_problem.h"
#include "extract/folder_walk.h"
#include "extract/host_files.h"
#include "extract/library_directory.h"
#include "extract/list_table.h"
#include "extract/member_pattern.h"
#include "extract/output_folders.h"
#include "extract/report.h"
#include "extract/run_ledger.h"
#include "extract/shown_name.h"

namespace {

struct input_closer {
    host_file& file;
    ~input_closer() { host_close_input(file); }
};

bool ends_in_lbr(const std::string& name) {
    if (name.size() < 4 || name[name.size() - 4] != '.') return false;
    const char* end = name.c_str() + name.size() - 3;
    return (end[0] | 0x20) == 'l' && (end[1] | 0x20) == 'b' && (end[2] | 0x20) == 'r';
}

// The folder of a library's members under --into-folders: the library's
// name without its final ".lbr", or with ".d" added when it has none, made
// safe as a stored name is.
std::string library_folder(const std::string& path) {
    std::string name = path == "-" ? "stdin" : last_name(path);
    if (ends_in_lbr(name)) name.resize(name.size() - 4);
    else name += ".d";
    char safe[SQ_SAFE_NAME_MAX];
    size_t length = sq_safe_name_of(reinterpret_cast<const unsigned char*>(name.data()), name.size(), "library.d",
                                    host_name_rules(), 0, safe, sizeof safe);
    return std::string(safe, length);
}

// How messages name a member: LIB.LBR(NAME.EXT), or LIB.LBR(#N) when its
// name is blank.
std::string member_label(const std::string& path, const sq_lbr_entry& entry) {
    std::string name(entry.name, entry.name_length);
    std::string label = shown_file(path);
    if (name.empty()) label.append("(#").append(std::to_string(entry.number));
    else label.append("(").append(shown_name(name));
    return label + ")";
}

// The path whose last part names a member when nothing else does: its name
// in the directory, or the library's name and its place there.
std::string member_fallback(const std::string& path, const sq_lbr_entry& entry) {
    for (size_t i = 0; i < entry.name_length; ++i)
        if (static_cast<unsigned char>(entry.name[i]) >= 0x20 && entry.name[i] != 0x7F)
            return std::string(entry.name, entry.name_length);
    return (path == "-" ? "stdin" : path) + "." + std::to_string(entry.number);
}

// Under -r with -f, every file of the folders walked is an input of the run.
struct input_collector final : walk_visitor {
    run_ledger& ledger;
    explicit input_collector(run_ledger& ledger) : ledger(ledger) {}
    void file(const std::string& path, const std::vector<std::string>&) override { ledger.add_input(path); }
    void passed_by(const std::string&, host_entry_kind) override {}
    void unreadable(const std::string&, host_failure) override {}
};

struct run final : walk_visitor {
    const run_settings& settings;
    run_report report;
    run_ledger ledger;
    output_folders folders;
    std::optional<host_signal_guard> signals_guarded;
    file_restorer restorer;
    list_table table;

    explicit run(const run_settings& settings)
        : settings(settings), report(settings), folders(settings), restorer(settings, ledger) {}

    std::string done_line(const std::string& label, const file_result& result) const {
        if (settings.mode == run_mode::test) return label + ": OK";
        std::string line = label + " -> " + (settings.mode == run_mode::extract ? result.shown : "standard output") +
                           ": " + std::to_string(result.length) + " bytes, " +
                           (result.kind == SQ_MEMBER_SQUEEZED ? "checksum ok" : "as stored");
        return result.passed_as_binary ? line + "; not text, left as it was" : line;
    }

    // One file or member, whose input the restorer's input is started on.
    void one_item(const restore_source& source, const std::vector<std::string>& parts) {
        try {
            const output_place* place = settings.mode == run_mode::extract ? &folders.place(parts) : nullptr;
            file_result result = restorer.restore(source, place);
            if (settings.mode == run_mode::list) table.add(result, source.label);
            if (!result.checksum_ok) report.stopped(source.label, {"checksum mismatch"});
            else if (result.crc == SQ_CRC_MISMATCH) report.stopped(source.label, {"CRC mismatch"});
            else report.done(settings.mode == run_mode::list ? "" : done_line(source.label, result));
            for (const std::string& warning : result.warnings) report.warning(source.label, warning);
        } catch (const file_problem& problem) {
            report.stopped(source.label, problem);
        }
    }

    void one_member(host_file& file, library_directory& directory, const sq_lbr_entry& entry,
                    const std::string& path, const std::vector<std::string>& parts) {
        restore_source source{member_label(path, entry), path, member_fallback(path, entry), &entry, ""};
        if (unsigned with = directory.overlapping(entry.number); with != SQ_LBR_NO_OVERLAP)
            report.warning(source.label, "overlaps " +
                                             (with == 0 ? std::string("the directory")
                                                        : member_label(path, directory.entry(with))) +
                                             "; read as it lies");
        if (entry.problems & SQ_LBR_BAD_PAD) return report.stopped(source.label, {sq_lbr_problem_text(SQ_LBR_BAD_PAD)});
        if (entry.problems & SQ_LBR_PAST_END) source.damage = sq_lbr_problem_text(SQ_LBR_PAST_END);
        restorer.input().start_member(file, entry.offset, entry.present, entry.size);
        one_item(source, parts);
    }

    // The library's directory is checked first, then each active member
    // that -m chooses is restored in the directory's order.
    void one_library(host_file& file, uint64_t size, int recognised, const sq_lbr_directory& found,
                     const std::string& path, const std::vector<std::string>& parts) {
        std::string label = shown_file(path);
        if (recognised == SQ_LBR_DIRECTORY_PAST_END)
            return report.stopped(label, {"library directory runs past the end of the file"});
        library_directory directory(file, size, found);
        if (directory.crc() == SQ_CRC_MISMATCH) report.warning(label, "directory CRC mismatch");
        directory.find_overlaps();
        std::vector<std::string> member_parts = parts;
        if (settings.into_folders) member_parts.push_back(library_folder(path));
        for (unsigned number = 1; number < directory.entries(); ++number) {
            sq_lbr_entry entry = directory.entry(number);
            bool chosen = member_chosen(settings.member_patterns, std::string_view(entry.name, entry.name_length));
            if (entry.state == SQ_LBR_ACTIVE && chosen) one_member(file, directory, entry, path, member_parts);
        }
    }

    // A library that comes as a stream is held in a temporary file, which
    // goes when the library is done.
    void spooled_library(input_stream& input, const std::string& path, const std::vector<std::string>& parts) {
        std::array<unsigned char, SQ_LBR_ENTRY_SIZE> first;
        size_t first_length = std::min(input.left(), first.size());
        std::memcpy(first.data(), input.at(), first_length);
        host_file spool;
        if (!host_create_spool(spool))
            return report.stopped(shown_file(path), {"cannot create the library's temporary file: " +
                                                     host_problem(spool.failure)});
        input_closer closer{spool};
        uint64_t size = input.copy_to(spool, "the library's temporary file");
        sq_lbr_directory directory;
        int recognised = sq_lbr_recognise(first.data(), first_length, size, &directory);
        one_library(spool, size, recognised, directory, path, parts);
    }

    // A FILE, or a file found under -r (`walked`), opened and judged.
    void one_path(const std::string& path, const std::vector<std::string>& parts, bool walked) {
        std::string label = shown_file(path);
        host_file file;
        if (path == "-" && host_is_terminal(host_standard_input()))
            return report.stopped(label, {"is a terminal, not read"});
        if (!host_open_input(path, file))
            return report.stopped(label, {"cannot open: " + host_problem(file.failure)});
        input_closer closer{file};
        uint64_t size = 0;
        host_input_kind kind = host_kind_of(file, size);
        if (kind == host_input_kind::directory) {
            if (settings.recursive && !walked) return walk_folder(path, *this);
            return report.stopped(label, {"is a directory, skipped", true});
        }
        input_stream& input = restorer.input();
        input.start(file);
        try {
            sq_lbr_directory directory;
            input.ahead(SQ_LBR_ENTRY_SIZE);
            bool stream = kind == host_input_kind::stream;
            int recognised = sq_lbr_recognise(input.at(), input.left(), stream ? UINT64_MAX : size, &directory);
            if (recognised != SQ_LBR_NOT_LIBRARY) {
                if (stream) return spooled_library(input, path, parts);
                return one_library(file, size, recognised, directory, path, parts);
            }
            if (walked && sq_member_kind_of(input.at(), input.left()) != SQ_MEMBER_SQUEEZED)
                return report.skipped_quietly(label, "not a squeezed file or library, skipped");
        } catch (const file_problem& problem) {
            return report.stopped(label, problem);
        }
        one_item({label, path, path == "-" ? "stdin" : path, nullptr, ""}, parts);
    }

    // A file that the run wrote, in a folder walked after it was written
    // there, is not read again.
    void file(const std::string& path, const std::vector<std::string>& parts) override {
        if (ledger.wrote(path)) return report.skipped_quietly(shown_file(path), "was restored by this run, not read");
        one_path(path, parts, true);
    }
    void passed_by(const std::string& path, host_entry_kind kind) override {
        report.skipped_quietly(shown_file(path), kind == host_entry_kind::link ? "is a symbolic link, not followed"
                                                                               : "is not a regular file, skipped");
    }
    void unreadable(const std::string& path, host_failure failure) override {
        report.stopped(shown_file(path), {"cannot read the folder: " + host_problem(failure)});
    }

    // The output directory, held for the whole run; -f needs to know which
    // files are this run's inputs.
    bool start_directory() {
        std::string problem;
        if (!folders.open(problem)) {
            report.error(problem);
            return false;
        }
        signals_guarded.emplace();
        if (!settings.replace) return true;
        input_collector collector(ledger);
        for (const std::string& path : settings.files) {
            ledger.add_input(path);
            if (settings.recursive && path != "-") walk_folder(path, collector);
        }
        return true;
    }

    int all_files() {
        if (settings.mode == run_mode::extract && !start_directory()) return report.status();
        for (const std::string& path : settings.files) one_path(path, {}, false);
        if (settings.mode == run_mode::list) table.print(report);
        signals_guarded.reset();
        report.finish();
        return report.status();
    }
};

} // namespace

int run_sqextract(int count, const char* const* arguments, const run_tuning& tuning) {
    run_settings settings;
    try {
        settings = read_command_line(count, arguments, tuning);
    } catch (const usage_error& usage) {
        host_file standard_error = host_standard_error();
        host_write_text(standard_error,
                        "sqextract: " + usage.what + "\nTry 'sqextract --help' for more information.\n");
        return 1;
    }
    if (!settings.help && !settings.version) return run(settings).all_files();
    run_report report(settings);
    report.print(settings.help ? usage_text : "sqextract " SQRESTORE_VERSION "\n");
    return report.status();
}
