// The per-file driver over libsqdecode. The decoder is given the input in
// the pieces read: first without room, so that it stops once the header is
// whole and the safe name is known before the output is made; then with the
// output buffer's room, which is written out whenever it fills. The end of
// the input is told to the decoder, which then says whether the data ended
// before the end code. After the end code, the bytes that follow are the
// date stamp's.
#include "extract/file_driver.h"

#include <algorithm>
#include <new>

#include "extract/file_problem.h"
#include "extract/input_stream.h"
#include "extract/restored_output.h"

namespace {

struct decoder_free {
    void operator()(sq_decoder* decoder) const { sq_decoder_free(decoder); }
};

sq_decoder* new_decoder(const sq_settings& settings) {
    sq_decoder* decoder = sq_decoder_new();
    if (!decoder) throw std::bad_alloc();
    sq_set_settings(decoder, &settings);
    return decoder;
}

file_problem problem_of(sq_status status) {
    if (status == SQ_NOT_SQUEEZED) return {std::string(sq_status_text(status)) + ", skipped", true};
    return {sq_status_text(status)};
}

std::string exists(const std::string& shown) { return shown + " exists, not replaced (-f replaces it)"; }

} // namespace

// What restoring a file works with, made once for the restorer.
struct file_restorer::workspace {
    const run_settings& settings;
    const host_directory* directory;
    const std::vector<host_file_id>& inputs;
    std::unique_ptr<sq_decoder, decoder_free> decoder;
    input_stream input;
    restored_output output;
    host_temporary temporary;
    host_file standard_output = host_standard_output();

    workspace(const run_settings& settings, const host_directory* directory, const std::vector<host_file_id>& inputs)
        : settings(settings), directory(directory), inputs(inputs), decoder(new_decoder(settings.tuning.decoder)),
          input(settings.tuning.read_size) {}

    // The header, taken with no room for restored bytes: the decoder stops
    // once it is whole.
    void read_header() {
        for (;;) {
            size_t used = 0;
            sq_status status = sq_decode(decoder.get(), input.at(), input.left(), &used, nullptr, 0, nullptr);
            input.take(used);
            if (status == SQ_NEED_ROOM) return;
            if (status == SQ_NEED_INPUT && input.read_more()) continue;
            throw problem_of(status == SQ_NEED_INPUT ? sq_finish(decoder.get()) : status);
        }
    }

    // The data, up to the end code or the status that stops them.
    sq_status restore_data() {
        for (;;) {
            size_t used = 0, given = 0;
            sq_status status =
                sq_decode(decoder.get(), input.at(), input.left(), &used, output.at(), output.room(), &given);
            input.take(used);
            output.placed(given);
            if (status == SQ_NEED_ROOM) output.flush();
            else if (status != SQ_NEED_INPUT) return status;
            else if (!input.read_more()) return sq_finish(decoder.get());
        }
    }

    std::optional<sq_date_stamp> read_date_stamp() {
        sq_date_stamp stamp;
        if (!sq_read_date_stamp(input.at(), input.ahead(SQ_DATE_STAMP_SIZE), &stamp)) return std::nullopt;
        return stamp;
    }

    // The stored name made safe by the host's rules; the FILE's own name
    // when nothing of it is left, "stdin" for standard input. Every safe
    // name fits SQ_SAFE_NAME_MAX bytes.
    std::string safe_name(const std::string& path) const {
        const char* fallback = path == "-" ? "stdin" : path.c_str();
        unsigned flags = settings.lower_case ? SQ_NAME_LOWER_CASE : 0;
        char name[SQ_SAFE_NAME_MAX];
        return std::string(name, sq_safe_name(decoder.get(), fallback, host_name_rules(), flags, name, sizeof name));
    }
};

namespace {

struct input_open {
    input_stream& input;
    input_open(input_stream& input, const std::string& path) : input(input) { input.open(path); }
    ~input_open() { input.close(); }
};

// Where the restored bytes of the file go, by the mode.
struct file_destination {
    const run_settings& settings;
    const host_directory* directory;
    const std::vector<host_file_id>& inputs;
    restored_output& output;
    host_temporary& temporary;
    const std::string& name;
    const bool to_directory;
    std::string shown;
    std::optional<sq_date_stamp> stamp;

    file_destination(file_restorer::workspace& space, const std::string& name)
        : settings(space.settings), directory(space.directory), inputs(space.inputs), output(space.output),
          temporary(space.temporary), name(name), to_directory(settings.mode == run_mode::extract) {
        if (!to_directory) {
            bool concatenate = settings.mode == run_mode::concatenate;
            output.start(concatenate ? &space.standard_output : nullptr, "standard output", settings.text);
            return;
        }
        shown = path_shown(settings, name);
        if (!settings.replace && host_name_taken(*directory, name)) throw file_problem{exists(shown)};
        if (!host_create_temporary(*directory, temporary, settings.tuning.unnamed_temporaries))
            throw file_problem{"cannot create a temporary file in " +
                               (settings.directory_given ? settings.directory : "the current directory") + ": " +
                               host_problem(temporary.file.failure)};
        output.start(&temporary.file, shown, settings.text);
    }
    ~file_destination() {
        if (to_directory) host_discard_temporary(*directory, temporary);
    }
    file_destination(const file_destination&) = delete;
    file_destination& operator=(const file_destination&) = delete;

    bool names_an_input() const {
        host_file_id id;
        return host_identify_name(*directory, name, id) && std::find(inputs.begin(), inputs.end(), id) != inputs.end();
    }

    // Gives the temporary file its name, dated by the stamp; a problem is
    // thrown, and the temporary file then goes.
    void keep(std::string& warning) {
        if (stamp && !host_date_temporary(temporary, {stamp->year, stamp->month, stamp->day, stamp->hour,
                                                      stamp->minute, stamp->second}))
            warning = "cannot set the date of " + shown + ": " + host_problem(temporary.file.failure);
        if (settings.replace && names_an_input()) throw file_problem{shown + " is an input of this run, not replaced"};
        switch (host_keep_temporary(*directory, temporary, name, settings.replace)) {
        case host_kept::kept: return;
        case host_kept::name_taken: throw file_problem{exists(shown)};
        case host_kept::not_written:
            throw file_problem{"cannot write " + shown + ": " + host_problem(temporary.file.failure)};
        case host_kept::failed:
            throw file_problem{"cannot create " + shown + ": " + host_problem(temporary.file.failure)};
        }
    }

    // The bytes restored before the problem go out; with --keep-broken they
    // are kept in the directory.
    [[noreturn]] void fail(file_problem problem) {
        try {
            output.finish();
        } catch (const file_problem&) {
        }
        if (to_directory && settings.keep_broken) {
            std::string warning;
            try {
                keep(warning);
                problem.what += "; " + std::to_string(output.length()) + " bytes kept as " + shown;
            } catch (const file_problem& not_kept) {
                problem.what += "; " + not_kept.what;
            }
        }
        throw problem;
    }
};

} // namespace

file_restorer::file_restorer(const run_settings& settings, const host_directory* directory,
                             const std::vector<host_file_id>& inputs)
    : space_(std::make_unique<workspace>(settings, directory, inputs)) {}

file_restorer::~file_restorer() = default;

std::string path_shown(const run_settings& settings, const std::string& name) {
    return settings.directory_given ? host_joined_path(settings.directory, name) : name;
}

// An end code that came as a run count ends the data as the end code does,
// date stamp and all, and then fails the file.
file_result file_restorer::restore(const std::string& path) {
    workspace& space = *space_;
    input_open opened(space.input, path);
    sq_decoder_reset(space.decoder.get());
    space.read_header();
    file_result result;
    result.name = space.safe_name(path);
    file_destination destination(space, result.name);
    const run_mode mode = space.settings.mode;
    std::optional<file_problem> problem;
    sq_status status = SQ_NEED_INPUT;
    try {
        status = space.restore_data();
        if (status == SQ_END || status == SQ_END_IN_RUN) {
            if (mode == run_mode::extract || mode == run_mode::list)
                destination.stamp = result.stamp = space.read_date_stamp();
            space.output.finish();
        } else {
            problem = problem_of(status);
        }
    } catch (const file_problem& stop) {
        problem = stop;
    }
    if (problem) destination.fail(*problem);
    if (status == SQ_END_IN_RUN) destination.fail(problem_of(status));
    result.length = space.output.length();
    result.checksum_ok = sq_checksum_ok(space.decoder.get());
    if (!result.checksum_ok && mode != run_mode::list) destination.fail({"checksum mismatch"});
    if (destination.to_directory) destination.keep(result.warning);
    return result;
}
