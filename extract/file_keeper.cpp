// The keeping of a restored file, as the run's committer does it in input
// order: the name looked at, the refusals, the rename of the temporary file,
// and the file that --keep-broken keeps of a failure.
#include "extract/file_keeper.h"

namespace {

std::string exists(const std::string& shown) { return shown + " exists, not replaced (-f replaces it)"; }

} // namespace

std::optional<file_problem> file_keeper::refusal(const host_directory& folder, const std::string& name,
                                                 const std::string& shown) const {
    name_claim claim = ledger_.claim_of(folder, name);
    if (claim.by == name_claim::written)
        return file_problem{shown + " was restored from " + claim.written_from + " in this run, not replaced", true};
    if (claim.by == name_claim::input) return file_problem{shown + " is an input of this run, not replaced", true};
    if (settings_.replace) return std::nullopt;
    if (settings_.no_clobber) return file_problem{shown + " exists, skipped", true, true};
    return file_problem{exists(shown), true};
}

// A problem is thrown, and the temporary file then goes.
void file_keeper::name_file(restored& file, const restore_source& source, const host_directory& folder,
                            const std::optional<sq_date_stamp>& date, std::vector<std::string>& warnings) {
    host_temporary& temporary = file.temporary.file();
    const std::string &name = file.result.name, &shown = file.result.shown;
    if (date && !host_date_temporary(temporary, {date->year, date->month, date->day, date->hour, date->minute,
                                                 date->second}))
        warnings.push_back("cannot set the date of " + shown + ": " + host_problem(temporary.file.failure));
    host_file_id written;
    bool identified = host_identify_file(temporary.file, written);
    switch (host_keep_temporary(folder, temporary, name, settings_.replace)) {
    case host_kept::kept:
        if (identified) ledger_.add_written(written, source.path, source.member ? source.member->name : "");
        return;
    case host_kept::name_taken: throw refusal(folder, name, shown).value_or(file_problem{exists(shown), true});
    case host_kept::not_written:
        throw file_problem{"cannot write " + shown + ": " + host_problem(temporary.file.failure)};
    case host_kept::failed: throw file_problem{"cannot create " + shown + ": " + host_problem(temporary.file.failure)};
    }
}

// A name that is taken now is refused as it would have been before the file
// was restored. A file whose name was taken when it was restored (without
// -f) was not restored; its name cannot be free again, but for what another
// program did meanwhile.
file_result file_keeper::keep(restored& file, const restore_source& source, const output_place* place) {
    struct discarded_at_the_end {
        temporary_file& temporary;
        ~discarded_at_the_end() { temporary.discard(); }
    } discarded{file.temporary};
    if (settings_.mode != run_mode::extract || file.stage == restored::reached::header) {
        if (file.problem) throw *file.problem;
        return std::move(file.result);
    }
    file_result& result = file.result;
    const host_directory& folder = *place->directory;
    if (host_name_taken(folder, result.name))
        if (std::optional<file_problem> refused = refusal(folder, result.name, result.shown)) throw *refused;
    if (file.stage == restored::reached::name_taken) throw file_problem{exists(result.shown), true};
    if (file.problem) {
        if (!file.keepable || !settings_.keep_broken) throw *file.problem;
        std::vector<std::string> no_warnings;
        try {
            name_file(file, source, folder, std::nullopt, no_warnings);
            file.problem->what += "; " + std::to_string(result.length) + " bytes kept as " + result.shown;
        } catch (const file_problem& not_kept) {
            file.problem->what += "; " + not_kept.what;
        }
        throw *file.problem;
    }
    name_file(file, source, folder, result.date, result.warnings);
    return std::move(result);
}
