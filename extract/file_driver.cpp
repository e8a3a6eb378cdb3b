// The per-file driver over libsqdecode. The decoder is given the input in
// the pieces read: first without room, so that it stops once the header is
// whole and the safe name is known before the output is made; then with the
// output buffer's room, which is written out whenever it fills. The end of
// the input is told to the decoder, which then says whether the data ended
// before the end code. After the end code, the bytes that follow are the
// date stamp's. A member that is not squeezed is copied through the same
// buffers. A member's CRC runs over its sectors, pad included, so they are
// read to their end before the file is kept.
#include "extract/file_driver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "extract/file_problem.h"
#include "extract/restored_output.h"
#include "extract/shown_name.h"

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
    if (status == SQ_NOT_SQUEEZED) return {"not a squeezed file or library, skipped", true};
    return {sq_status_text(status)};
}

std::string exists(const std::string& shown) { return shown + " exists, not replaced (-f replaces it)"; }

} // namespace

// What restoring a file works with, made once for the restorer.
struct file_restorer::workspace {
    const run_settings& settings;
    run_ledger& ledger;
    std::unique_ptr<sq_decoder, decoder_free> decoder;
    input_stream input;
    restored_output output;
    host_temporary temporary;
    host_file standard_output = host_standard_output();

    workspace(const run_settings& settings, run_ledger& ledger)
        : settings(settings), ledger(ledger), decoder(new_decoder(settings.tuning.decoder)),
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

    // A member as it is stored, to its end.
    void copy_data() {
        for (;;) {
            size_t count = std::min(input.left(), output.room());
            std::memcpy(output.at(), input.at(), count);
            input.take(count);
            output.placed(count);
            if (output.room() == 0) output.flush();
            else if (input.left() == 0 && !input.read_more()) return;
        }
    }

    std::optional<sq_date_stamp> read_date_stamp() {
        sq_date_stamp stamp;
        if (!sq_read_date_stamp(input.at(), input.ahead(SQ_DATE_STAMP_SIZE), &stamp)) return std::nullopt;
        return stamp;
    }

    unsigned name_flags() const { return settings.lower_case ? SQ_NAME_LOWER_CASE : 0; }

    // The stored name made safe by the host's rules, or the fallback's;
    // every safe name fits SQ_SAFE_NAME_MAX bytes.
    std::string safe_name(const std::string& fallback) const {
        char name[SQ_SAFE_NAME_MAX];
        return std::string(name, sq_safe_name(decoder.get(), fallback.c_str(), host_name_rules(), name_flags(), name,
                                              sizeof name));
    }

    // A member's name in the directory made safe, or the fallback's.
    std::string directory_name(const sq_lbr_entry& entry, const std::string& fallback) const {
        char name[SQ_SAFE_NAME_MAX];
        auto bytes = reinterpret_cast<const unsigned char*>(entry.name);
        return std::string(name, sq_safe_name_of(bytes, entry.name_length, fallback.c_str(), host_name_rules(),
                                                 name_flags(), name, sizeof name));
    }
};

namespace {

// Where the restored bytes of the file go, by the mode.
struct file_destination {
    file_restorer::workspace& space;
    const run_settings& settings;
    const output_place* place;
    const std::string& name;
    const restore_source& source;
    const bool to_directory;
    std::string shown;
    std::optional<sq_date_stamp> date;

    file_destination(file_restorer::workspace& space, const output_place* place, const std::string& name,
                     const restore_source& source)
        : space(space), settings(space.settings), place(place), name(name), source(source),
          to_directory(settings.mode == run_mode::extract) {
        if (!to_directory) {
            bool concatenate = settings.mode == run_mode::concatenate;
            space.output.start(concatenate ? &space.standard_output : nullptr, "standard output", settings.text);
            return;
        }
        shown = shown_name(path_in(*place, name));
        if (host_name_taken(folder(), name))
            if (std::optional<file_problem> refused = refusal()) throw *refused;
        if (!host_create_temporary(folder(), space.temporary, settings.tuning.unnamed_temporaries))
            throw file_problem{"cannot create a temporary file in " +
                               (place->path.empty() ? "the current directory" : shown_name(place->path)) + ": " +
                               host_problem(space.temporary.file.failure)};
        space.output.start(&space.temporary.file, shown, settings.text);
    }
    ~file_destination() {
        if (to_directory) host_discard_temporary(folder(), space.temporary);
    }
    file_destination(const file_destination&) = delete;
    file_destination& operator=(const file_destination&) = delete;

    const host_directory& folder() const { return *place->directory; }

    // Why the name, which is taken, is not to be replaced; none when -f
    // replaces it. No file that this run wrote, nor any of its inputs, is
    // ever replaced.
    std::optional<file_problem> refusal() const {
        name_claim claim = space.ledger.claim_of(folder(), name);
        if (claim.by == name_claim::written)
            return file_problem{shown + " was restored from " + claim.written_from + " in this run, not replaced",
                                true};
        if (claim.by == name_claim::input) return file_problem{shown + " is an input of this run, not replaced", true};
        if (settings.replace) return std::nullopt;
        if (settings.no_clobber) return file_problem{shown + " exists, skipped", true, true};
        return file_problem{exists(shown), true};
    }

    // Gives the temporary file its name, dated; the ledger learns that the
    // run wrote it. A problem is thrown, and the temporary file then goes.
    void keep(std::vector<std::string>& warnings) {
        host_temporary& temporary = space.temporary;
        if (date && !host_date_temporary(temporary, {date->year, date->month, date->day, date->hour, date->minute,
                                                     date->second}))
            warnings.push_back("cannot set the date of " + shown + ": " + host_problem(temporary.file.failure));
        if (settings.replace && host_name_taken(folder(), name))
            if (std::optional<file_problem> refused = refusal()) throw *refused;
        host_file_id written;
        bool identified = host_identify_file(temporary.file, written);
        switch (host_keep_temporary(folder(), temporary, name, settings.replace)) {
        case host_kept::kept:
            if (identified) space.ledger.add_written(written, source.path, source.member ? source.member->name : "");
            return;
        case host_kept::name_taken: throw refusal().value_or(file_problem{exists(shown), true});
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
            space.output.finish();
        } catch (const file_problem&) {
        }
        if (to_directory && settings.keep_broken) {
            std::vector<std::string> warnings;
            try {
                keep(warnings);
                problem.what += "; " + std::to_string(space.output.length()) + " bytes kept as " + shown;
            } catch (const file_problem& not_kept) {
                problem.what += "; " + not_kept.what;
            }
        }
        throw problem;
    }
};

} // namespace

file_restorer::file_restorer(const run_settings& settings, run_ledger& ledger)
    : space_(std::make_unique<workspace>(settings, ledger)) {}

file_restorer::~file_restorer() = default;

input_stream& file_restorer::input() { return space_->input; }

// An end code that came as a run count ends the data as the end code does,
// date stamp and all, and then fails the file. A member's damage known
// beforehand is the problem of any failure, and fails it at its end.
file_result file_restorer::restore(const restore_source& source, const output_place* place) {
    workspace& space = *space_;
    const run_mode mode = space.settings.mode;
    const sq_lbr_entry* member = source.member;
    auto damaged = [&](const file_problem& problem) {
        return source.damage.empty() ? problem : file_problem{source.damage};
    };
    file_result result;
    if (member) result.kind = sq_member_kind_of(space.input.at(), space.input.ahead(2));
    const bool squeezed = result.kind == SQ_MEMBER_SQUEEZED;
    if (squeezed) {
        sq_decoder_reset(space.decoder.get());
        try {
            space.read_header();
        } catch (const file_problem& problem) {
            throw damaged(problem);
        }
        result.name = space.safe_name(source.fallback);
    } else {
        result.name = space.directory_name(*member, source.fallback);
    }
    file_destination destination(space, place, result.name, source);
    std::optional<file_problem> problem;
    sq_status status = SQ_END;
    try {
        if (squeezed) status = space.restore_data();
        else space.copy_data();
        if (status == SQ_END || status == SQ_END_IN_RUN) {
            if (squeezed && (mode == run_mode::extract || mode == run_mode::list))
                result.date = space.read_date_stamp();
            space.output.finish();
        } else {
            problem = problem_of(status);
        }
    } catch (const file_problem& stop) {
        problem = stop;
    }
    if (problem) destination.fail(damaged(*problem));
    if (status == SQ_END_IN_RUN) destination.fail(damaged(problem_of(status)));
    if (!source.damage.empty()) destination.fail(damaged({}));
    result.length = space.output.length();
    result.passed_as_binary = space.output.passed_as_binary();
    if (squeezed) result.checksum_ok = sq_checksum_ok(space.decoder.get());
    if (member && member->crc != 0) {
        space.input.read_to_end();
        result.crc = sq_crc_check(member->crc, space.input.crc());
    }
    result.packed = member ? member->size : mode == run_mode::list ? space.input.read_to_end() : 0;
    if (!result.checksum_ok && mode != run_mode::list) destination.fail({"checksum mismatch"});
    if (result.crc == SQ_CRC_MISMATCH && mode != run_mode::list) destination.fail({"CRC mismatch"});
    if (!result.date && member && member->dated) result.date = member->date;
    bool not_restored = result.kind == SQ_MEMBER_CRUNCHED || result.kind == SQ_MEMBER_LZH;
    if (not_restored && mode != run_mode::list)
        result.warnings.push_back(std::string(sq_member_kind_text(result.kind)) + " member, not restored" +
                                  (mode == run_mode::test ? "" : "; written as stored"));
    if (destination.to_directory) {
        destination.date = result.date;
        destination.keep(result.warnings);
    }
    result.shown = destination.shown;
    return result;
}
