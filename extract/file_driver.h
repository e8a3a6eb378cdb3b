// One FILE of a run: its header read, its data restored by libsqdecode while
// the input streams through, its checksum and date stamp judged, and its
// output made as the mode asks: a temporary file in the output directory,
// kept under the safe name only when all went well; standard output; or
// nothing.
#pragma once
#include <sqdecode.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extract/host_files.h"
#include "extract/settings.h"

struct file_result {
    std::string name;                   // the safe name
    uint64_t length = 0;                // the bytes restored, after text clean-up
    bool checksum_ok = true;            // false only when listing: the row shows it
    std::optional<sq_date_stamp> stamp; // read when restoring into the directory or listing
    std::string warning;                // a problem that did not stop the file
};

// Restores the files of a run one after another, each with the same
// decoder, input and output buffers, made once; restorers of their own could
// restore files side by side.
class file_restorer {
public:
    // `directory`: the output directory when extracting, else null;
    // `inputs`: the files of the run that -f must not replace.
    file_restorer(const run_settings& settings, const host_directory* directory,
                  const std::vector<host_file_id>& inputs);
    ~file_restorer();
    file_restorer(const file_restorer&) = delete;
    file_restorer& operator=(const file_restorer&) = delete;

    // Restores one FILE. A problem that stops the file is thrown as a
    // file_problem, with what --keep-broken kept; it is thrown only once the
    // output of the file is done with. A checksum mismatch is thrown too,
    // except when listing.
    file_result restore(const std::string& path);

    struct workspace; // the decoder, the input, the output and the temporary file

private:
    std::unique_ptr<workspace> space_;
};

// A name in the output directory as messages show it: DIR/NAME, or NAME
// when no directory was given.
std::string path_shown(const run_settings& settings, const std::string& name);
