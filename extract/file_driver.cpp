// The per-file driver over libsqdecode. The decoder is given the input in
// the pieces read: first without room, so that it stops once the header is
// whole and the safe name is known before the output is made; then with the
// output buffer's room, which is written out whenever it fills. The end of
// the input is told to the decoder, which then says whether the data ended
// before the end code. After the end code, the bytes that follow are the
// date stamp's. A member that is not squeezed is copied through the same
// buffers. A member's CRC runs over its sectors, pad included, so they are
// read to their end before the file is kept. A file marked for segments
// goes through the segment pipeline, its output written behind, when the
// restorer has a crew; where the pipeline stops short, the decoder goes on
// from the true place over the input read from there.
#include "extract/file_driver.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "extract/restored_output.h"
#include "extract/segment_pipeline.h"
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

} // namespace

temporary_file::temporary_file(temporary_file&& other) noexcept : folder_(other.folder_), file_(other.file_) {
    other.folder_ = nullptr;
}

temporary_file& temporary_file::operator=(temporary_file&& other) noexcept {
    discard();
    folder_ = other.folder_;
    file_ = other.file_;
    other.folder_ = nullptr;
    return *this;
}

void temporary_file::take(const host_directory& folder, host_temporary& maker) {
    discard();
    folder_ = &folder;
    file_ = maker;
    maker.file.handle = -1;
    maker.unnamed = maker.named = false;
    maker.slot = -1;
}

void temporary_file::discard() {
    if (folder_) host_discard_temporary(*folder_, file_);
    folder_ = nullptr;
}

// What restoring a file works with, made once for the restorer.
struct file_restorer::workspace {
    const run_settings& settings;
    work_crew* const crew;
    std::unique_ptr<sq_decoder, decoder_free> decoder;
    input_stream input;
    restored_output output;
    host_temporary maker; // makes each file's temporary file
    host_file standard_output = host_standard_output();
    std::unique_ptr<segment_pipeline> pipeline; // made for the first file in segments

    workspace(const run_settings& settings, work_crew* crew)
        : settings(settings), crew(crew), decoder(new_decoder(settings.tuning.decoder)),
          input(settings.tuning.read_size) {}

    void start_input(restore_job& job) {
        if (const std::optional<sq_lbr_entry>& member = job.source.member)
            input.start_member(job.file, member->offset, member->present, member->size);
        else input.start(job.file, job.first.data(), job.first_count);
    }

    void start_output(const restore_job& job, restored& file) {
        const bool behind = job.in_segments && crew;
        if (settings.mode == run_mode::extract)
            return output.start(&file.temporary.file().file, file.result.shown, settings.text, behind);
        bool concatenate = settings.mode == run_mode::concatenate;
        output.start(concatenate ? &standard_output : nullptr, "standard output", settings.text, behind);
    }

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

    // The coded data in segments; the status when they ended the data, else
    // none, and the decoder goes on from the true place, the input read from
    // there.
    std::optional<sq_status> restore_in_segments(restore_job& job) {
        const uint64_t coded_at = input.position();
        if (job.size <= coded_at) return std::nullopt;
        if (!pipeline) pipeline = std::make_unique<segment_pipeline>(*crew, settings.tuning);
        const uint64_t length = job.size - coded_at;
        segment_pipeline::outcome out = pipeline->restore(decoder.get(), job.file, coded_at, length, output);
        if (out.ended) {
            input.resume_at(coded_at + (out.place + 7) / 8);
            return out.status;
        }
        input.resume_at(coded_at + out.place / 8);
        uint8_t byte = input.ahead(1) > 0 ? *input.at() : 0;
        sq_continue_at(decoder.get(), out.place, byte);
        if (out.place % 8 != 0) input.take(1);
        return std::nullopt;
    }

    // The data, up to the end code or the status that stops them.
    sq_status restore_data(restore_job& job) {
        if (job.in_segments && crew && !job.source.member)
            if (std::optional<sq_status> ended = restore_in_segments(job)) return *ended;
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

    // The bytes restored before the problem go out; --keep-broken may keep
    // them.
    void failed(restored& file, file_problem problem) {
        try {
            output.finish();
        } catch (const file_problem&) {
        }
        file.result.length = output.length();
        file.problem = std::move(problem);
        file.keepable = true;
    }
};

file_restorer::file_restorer(const run_settings& settings, work_crew* crew)
    : space_(std::make_unique<workspace>(settings, crew)) {}

file_restorer::~file_restorer() = default;

// An end code that came as a run count ends the data as the end code does,
// date stamp and all, and then fails the file. A member's damage known
// beforehand is the problem of any failure, and fails it at its end.
restored file_restorer::restore(restore_job& job) {
    workspace& space = *space_;
    const run_mode mode = space.settings.mode;
    const restore_source& source = job.source;
    const sq_lbr_entry* member = source.member ? &*source.member : nullptr;
    restored file;
    file_result& result = file.result;
    auto stopped = [&](restored::reached stage, file_problem problem) {
        file.stage = stage;
        file.problem = std::move(problem);
        return std::move(file);
    };
    auto damaged = [&](const file_problem& problem) {
        return source.damage.empty() ? problem : file_problem{source.damage};
    };
    auto failed = [&](file_problem problem) {
        space.failed(file, std::move(problem));
        return std::move(file);
    };
    try {
        space.start_input(job);
        if (member) result.kind = sq_member_kind_of(space.input.at(), space.input.ahead(2));
    } catch (const file_problem& problem) {
        return stopped(restored::reached::header, problem);
    }
    const bool squeezed = result.kind == SQ_MEMBER_SQUEEZED;
    if (squeezed) {
        sq_decoder_reset(space.decoder.get());
        try {
            space.read_header();
        } catch (const file_problem& problem) {
            return stopped(restored::reached::header, damaged(problem));
        }
        result.name = space.safe_name(source.fallback);
    } else {
        result.name = space.directory_name(*member, source.fallback);
    }
    if (mode == run_mode::extract) {
        const output_place& place = *job.place;
        result.shown = shown_name(path_in(place, result.name));
        if (!space.settings.replace && host_name_taken(*place.directory, result.name)) {
            file.stage = restored::reached::name_taken;
            return file;
        }
        if (!host_create_temporary(*place.directory, space.maker, space.settings.tuning.unnamed_temporaries))
            return stopped(restored::reached::no_temporary,
                           {"cannot create a temporary file in " +
                            (place.path.empty() ? "the current directory" : shown_name(place.path)) + ": " +
                            host_problem(space.maker.file.failure)});
        file.temporary.take(*place.directory, space.maker);
    }
    space.start_output(job, file);
    std::optional<file_problem> problem;
    sq_status status = SQ_END;
    try {
        if (squeezed) status = space.restore_data(job);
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
    if (problem) return failed(damaged(*problem));
    if (status == SQ_END_IN_RUN) return failed(damaged(problem_of(status)));
    if (!source.damage.empty()) return failed(damaged({}));
    result.length = space.output.length();
    result.passed_as_binary = space.output.passed_as_binary();
    if (squeezed) result.checksum_ok = sq_checksum_ok(space.decoder.get());
    try {
        if (member && member->crc != 0) {
            space.input.read_to_end();
            result.crc = sq_crc_check(member->crc, space.input.crc());
        }
        result.packed = member ? member->size : mode == run_mode::list ? space.input.read_to_end() : 0;
    } catch (const file_problem& stop) {
        file.problem = stop;
        return file;
    }
    if (!result.checksum_ok && mode != run_mode::list) return failed({"checksum mismatch"});
    if (result.crc == SQ_CRC_MISMATCH && mode != run_mode::list) return failed({"CRC mismatch"});
    if (!result.date && member && member->dated) result.date = member->date;
    bool not_restored = result.kind == SQ_MEMBER_CRUNCHED || result.kind == SQ_MEMBER_LZH;
    if (not_restored && mode != run_mode::list)
        result.warnings.push_back(std::string(sq_member_kind_text(result.kind)) + " member, not restored" +
                                  (mode == run_mode::test ? "" : "; written as stored"));
    return file;
}
