// One file of a run, a FILE or a member of a library: restored by
// libsqdecode while the input streams through when it is squeezed, else
// copied as it is stored; its checksum, its CRC in the library and its date
// judged; and its output made as the mode asks: a temporary file in its
// folder under the output directory, kept under its safe name only when all
// went well; standard output; or nothing.
#pragma once
#include <sqdecode.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extract/host_files.h"
#include "extract/input_stream.h"
#include "extract/output_folders.h"
#include "extract/run_ledger.h"
#include "extract/settings.h"

// What is restored, and how messages name it.
struct restore_source {
    std::string label;                   // FILE, or LIB.LBR(NAME.EXT), shown safely
    std::string path;                    // the FILE, or the library's
    std::string fallback;                // whose last part names the file when no stored name is left
    const sq_lbr_entry* member = nullptr; // a member's entry in its library's directory
    std::string damage;                  // a member's problem known before it is read, which fails it
};

struct file_result {
    std::string name;                   // the safe name
    std::string shown;                  // where it went, as messages show it (extracting)
    sq_member_kind kind = SQ_MEMBER_SQUEEZED;
    uint64_t packed = 0;                // a member's bytes in its library; when listing, a FILE's
    uint64_t length = 0;                // the bytes restored, after text clean-up
    bool checksum_ok = true;            // false only when listing: the row shows it
    sq_crc_verdict crc = SQ_CRC_NOT_RECORDED; // a member's; a mismatch is in the row when listing
    std::optional<sq_date_stamp> date;  // what dates the file: its stamp, or its member's date
    bool passed_as_binary = false;      // --text left it as it was: it does not look like text
    std::vector<std::string> warnings;  // problems that did not stop the file
};

// Restores the files of a run one after another, each with the same
// decoder, input and output buffers, made once; restorers of their own could
// restore files side by side, each asking the ledger in the inputs' order.
class file_restorer {
public:
    file_restorer(const run_settings& settings, run_ledger& ledger);
    ~file_restorer();
    file_restorer(const file_restorer&) = delete;
    file_restorer& operator=(const file_restorer&) = delete;

    // The input, which the caller starts on the file (or member) before
    // each restore.
    input_stream& input();

    // Restores one file into `place` (extracting; else null). A problem
    // that stops the file is thrown as a file_problem, with what
    // --keep-broken kept; it is thrown only once the output of the file is
    // done with. A checksum or CRC mismatch is thrown too, except when
    // listing.
    file_result restore(const restore_source& source, const output_place* place);

    struct workspace; // the decoder, the input, the output and the temporary file

private:
    std::unique_ptr<workspace> space_;
};
