// The run: each FILE is opened and judged by its content. A library (its
// first entry a library's, by libsqdecode's rule) is read at the places of
// its members, so one that comes as a stream (a pipe, standard input) is
// first copied into a temporary file; anything else is restored as a
// squeezed file as it streams in. A folder is walked under -r. Every problem
// of a file is one line on standard error and the run goes on; -l prints
// its table once every file is done. With -T N the files are restored N at
// a time, and what the run shows is what it shows with one thread.
#include "extract/run.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "extract/command_line.h"
#include "extract/file_driver.h"
#include "extract/file_keeper.h"
#include "extract/file_problem.h"
#include "extract/file_runner.h"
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

// -T N; with -T 0 the processors available, at most most_threads. Without
// -T, one processor is left to the run's own thread, which opens the inputs
// and keeps the files: as many restoring threads as processors would take
// turns with it, and 2,000 small files take a quarter longer on 4
// processors than with 3 threads. Two processors still gain from a second
// thread; at most default_most_threads.
unsigned threads_of(const run_settings& settings) {
    if (settings.threads > 0) return unsigned(settings.threads);
    const unsigned processors = host_processors();
    if (settings.threads == 0) return std::min(most_threads, processors);
    if (processors < 2) return 1;
    return std::clamp(processors - 1, 2u, default_most_threads);
}

// A FILE's first bytes, as many as a library's first entry has: fewer only
// at its end. A read that fails is thrown as a file_problem.
size_t read_first(host_file& file, std::array<uint8_t, SQ_LBR_ENTRY_SIZE>& first, size_t read_size) {
    size_t count = 0;
    while (count < first.size()) {
        long got = host_read(file, first.data() + count, std::min(first.size() - count, read_size));
        if (got < 0) throw file_problem{"cannot read: " + host_problem(file.failure)};
        if (got == 0) break;
        count += size_t(got);
    }
    return count;
}

// The run goes through its inputs in order in this thread, and every file
// goes to the runner, which may restore several at once; whatever the run
// tells goes through the runner's steps, so that it comes in input order
// between the files' own messages. What the run looks at in the file system
// is looked at once the files before it are kept where they could change
// it: a folder before it is listed or made, an input that cannot be opened,
// and a stream that a file before it reads.
struct run final : walk_visitor {
    const run_settings& settings;
    const unsigned threads;
    run_report report;
    run_ledger ledger;
    output_folders folders;
    std::optional<host_signal_guard> signals_guarded;
    file_keeper keeper;
    list_table table;
    input_stream spooling;                                            // a library on a stream, into its copy
    std::vector<std::pair<host_file_id, in_order::ticket>> streams;   // the streams of files being restored
    file_runner runner; // last: its threads end before the rest goes

    explicit run(const run_settings& settings)
        : settings(settings), threads(threads_of(settings)), report(settings), folders(settings),
          keeper(settings, ledger), spooling(settings.tuning.read_size), runner(settings, threads) {}

    void stopped(const std::string& label, const file_problem& problem) {
        runner.then([this, label, problem] { report.stopped(label, problem); });
    }
    void warning(const std::string& label, const std::string& what) {
        runner.then([this, label, what] { report.warning(label, what); });
    }
    void skipped_quietly(const std::string& label, const std::string& what) {
        runner.then([this, label, what] { report.skipped_quietly(label, what); });
    }

    std::string done_line(const std::string& label, const file_result& result) const {
        if (settings.mode == run_mode::test) return label + ": OK";
        std::string line = label + " -> " + (settings.mode == run_mode::extract ? result.shown : "standard output") +
                           ": " + std::to_string(result.length) + " bytes, " +
                           (result.kind == SQ_MEMBER_SQUEEZED ? "checksum ok" : "as stored");
        return result.passed_as_binary ? line + "; not text, left as it was" : line;
    }

    // What came of a file, in its turn.
    void kept(const restore_job& job, restored& file) {
        const std::string& label = job.source.label;
        try {
            file_result result = keeper.keep(file, job.source, job.place);
            if (settings.mode == run_mode::list) table.add(result, label);
            if (!result.checksum_ok) report.stopped(label, {"checksum mismatch"});
            else if (result.crc == SQ_CRC_MISMATCH) report.stopped(label, {"CRC mismatch"});
            else report.done(settings.mode == run_mode::list ? "" : done_line(label, result));
            for (const std::string& warning : result.warnings) report.warning(label, warning);
        } catch (const file_problem& problem) {
            report.stopped(label, problem);
        }
    }

    // One file or member, its input in the job; gives the ticket of its
    // step. Its folder is made once the files before it are kept.
    in_order::ticket one_item(restore_job job, const std::vector<std::string>& parts) {
        if (settings.mode == run_mode::extract) {
            if (!folders.holds(parts)) runner.drain();
            try {
                job.place = &folders.place(parts);
            } catch (const file_problem& problem) {
                stopped(job.source.label, problem);
                return 0;
            }
        }
        return runner.restore(std::move(job), [this](restore_job& done, restored& file) { kept(done, file); });
    }

    void one_member(const std::shared_ptr<held_input>& library, library_directory& directory,
                    const sq_lbr_entry& entry, const std::string& path, const std::vector<std::string>& parts) {
        restore_job job;
        job.source = {member_label(path, entry), path, member_fallback(path, entry), entry, ""};
        const std::string& label = job.source.label;
        if (unsigned with = directory.overlapping(entry.number); with != SQ_LBR_NO_OVERLAP)
            warning(label, "overlaps " +
                               (with == 0 ? std::string("the directory") : member_label(path, directory.entry(with))) +
                               "; read as it lies");
        if (entry.problems & SQ_LBR_BAD_PAD) return stopped(label, {sq_lbr_problem_text(SQ_LBR_BAD_PAD)});
        if (entry.problems & SQ_LBR_PAST_END) job.source.damage = sq_lbr_problem_text(SQ_LBR_PAST_END);
        job.held = library;
        job.file = library->file;
        one_item(std::move(job), parts);
    }

    // The library's directory is checked first, then each active member
    // that -m chooses is restored in the directory's order. A read of the
    // directory that fails is thrown as a file_problem.
    void one_library(const std::shared_ptr<held_input>& library, uint64_t size, int recognised,
                     const sq_lbr_directory& found, const std::string& path, const std::vector<std::string>& parts) {
        std::string label = shown_file(path);
        if (recognised == SQ_LBR_DIRECTORY_PAST_END)
            return stopped(label, {"library directory runs past the end of the file"});
        library_directory directory(library->file, size, found);
        if (directory.crc() == SQ_CRC_MISMATCH) warning(label, "directory CRC mismatch");
        directory.find_overlaps();
        std::vector<std::string> member_parts = parts;
        if (settings.into_folders) member_parts.push_back(library_folder(path));
        for (unsigned number = 1; number < directory.entries(); ++number) {
            sq_lbr_entry entry = directory.entry(number);
            bool chosen = member_chosen(settings.member_patterns, std::string_view(entry.name, entry.name_length));
            if (entry.state == SQ_LBR_ACTIVE && chosen) one_member(library, directory, entry, path, member_parts);
        }
    }

    // A library that comes as a stream is held in a temporary file, which
    // goes when its last member is done.
    void spooled_library(restore_job& stream, const std::string& path, const std::vector<std::string>& parts) {
        auto spool = std::make_shared<held_input>();
        if (!host_create_spool(spool->file))
            return stopped(shown_file(path), {"cannot create the library's temporary file: " +
                                              host_problem(spool->file.failure)});
        spooling.start(stream.file, stream.first.data(), stream.first_count);
        uint64_t size = spooling.copy_to(spool->file, "the library's temporary file");
        sq_lbr_directory directory;
        int recognised = sq_lbr_recognise(stream.first.data(), stream.first_count, size, &directory);
        one_library(spool, size, recognised, directory, path, parts);
    }

    // An input that cannot be opened may be a file that a file before it
    // makes.
    bool open_input(const std::string& path, host_file& file) {
        if (host_open_input(path, file)) return true;
        if (!runner.waiting()) return false;
        runner.drain();
        return host_open_input(path, file);
    }

    // A stream that a file before it is read from is read once that file is
    // done, as it would be were the files restored one after another.
    std::optional<host_file_id> stream_free(const host_file& file) {
        host_file_id id;
        if (!host_identify_file(file, id)) return std::nullopt;
        for (const auto& [reading, ticket] : streams)
            if (reading == id) runner.keep_to(ticket);
        std::erase_if(streams, [&](const auto& stream) { return stream.first == id; });
        return id;
    }

    // A FILE, or a file found under -r (`walked`), opened and judged.
    void one_path(const std::string& path, const std::vector<std::string>& parts, bool walked) {
        std::string label = shown_file(path);
        if (path == "-" && host_is_terminal(host_standard_input())) return stopped(label, {"is a terminal, not read"});
        auto held = std::make_shared<held_input>();
        if (!open_input(path, held->file)) return stopped(label, {"cannot open: " + host_problem(held->file.failure)});
        uint64_t size = 0;
        host_input_kind kind = host_kind_of(held->file, size);
        if (kind == host_input_kind::directory) {
            if (settings.recursive && !walked) return walk_folder(path, *this);
            return stopped(label, {"is a directory, skipped", true});
        }
        const bool stream = kind == host_input_kind::stream;
        std::optional<host_file_id> stream_id = stream ? stream_free(held->file) : std::nullopt;
        restore_job job;
        job.held = held;
        job.file = held->file;
        try {
            job.first_count = read_first(job.file, job.first, settings.tuning.read_size);
            sq_lbr_directory directory;
            int recognised =
                sq_lbr_recognise(job.first.data(), job.first_count, stream ? UINT64_MAX : size, &directory);
            if (recognised != SQ_LBR_NOT_LIBRARY) {
                if (stream) return spooled_library(job, path, parts);
                return one_library(held, size, recognised, directory, path, parts);
            }
        } catch (const file_problem& problem) {
            return stopped(label, problem);
        }
        if (walked && sq_member_kind_of(job.first.data(), job.first_count) != SQ_MEMBER_SQUEEZED)
            return skipped_quietly(label, "not a squeezed file or library, skipped");
        job.source = {label, path, path == "-" ? "stdin" : path, std::nullopt, ""};
        job.size = size;
        job.in_segments = threads > 1 && kind == host_input_kind::file && path != "-" &&
                          size >= settings.tuning.segments_from;
        in_order::ticket ticket = one_item(std::move(job), parts);
        if (stream_id) streams.emplace_back(*stream_id, ticket);
    }

    // A file that the run wrote, in a folder walked after it was written
    // there, is not read again.
    void file(const std::string& path, const std::vector<std::string>& parts) override {
        if (ledger.wrote(path)) return skipped_quietly(shown_file(path), "was restored by this run, not read");
        one_path(path, parts, true);
    }
    void passed_by(const std::string& path, host_entry_kind kind) override {
        skipped_quietly(shown_file(path), kind == host_entry_kind::link ? "is a symbolic link, not followed"
                                                                        : "is not a regular file, skipped");
    }
    void unreadable(const std::string& path, host_failure failure) override {
        stopped(shown_file(path), {"cannot read the folder: " + host_problem(failure)});
    }
    // A folder is listed once the files before it have their names.
    void listing(const std::string&) override { runner.drain(); }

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
        runner.drain();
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
