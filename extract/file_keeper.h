// The committer's half of a file (file_driver.h has the other): in input
// order, whether a restored file takes its name, and what the run learns of
// it. An existing name is not replaced without -f, and no file that this run
// wrote nor any of its inputs is ever replaced; the file's name is looked at
// when its turn comes, once every file before it has taken its name, so the
// decision is the one that restoring the files one after another makes,
// whichever was restored first.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "extract/file_driver.h"
#include "extract/run_ledger.h"

class file_keeper {
public:
    file_keeper(const run_settings& settings, run_ledger& ledger) : settings_(settings), ledger_(ledger) {}

    // The result of the file restored from `source` into `place`
    // (extracting; else none): its temporary file given its name and dated,
    // and the ledger told. A problem is thrown as a file_problem, with what
    // --keep-broken kept; the temporary file is gone then.
    file_result keep(restored& file, const restore_source& source, const output_place* place);

private:
    // Why the name, which is taken, is not to be replaced; none when -f
    // replaces it.
    std::optional<file_problem> refusal(const host_directory& folder, const std::string& name,
                                        const std::string& shown) const;
    // Gives the temporary file its name, dated when there is a date.
    void name_file(restored& file, const restore_source& source, const host_directory& folder,
                   const std::optional<sq_date_stamp>& date, std::vector<std::string>& warnings);

    const run_settings& settings_;
    run_ledger& ledger_;
};
