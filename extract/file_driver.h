// One file of a run, a FILE or a member of a library: restored by
// libsqdecode while the input streams through when it is squeezed, else
// copied as it is stored; its checksum, its CRC in the library and its date
// judged; and its output made as the mode asks: a temporary file in its
// folder under the output directory, standard output, or nothing. This is
// the half of a file that any thread does; whether the temporary file takes
// its name is decided in input order by the run's committer (file_keeper).
#pragma once
#include <sqdecode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extract/file_problem.h"
#include "extract/host_files.h"
#include "extract/input_stream.h"
#include "extract/output_folders.h"
#include "extract/settings.h"

class work_crew;

// What is restored, and how messages name it.
struct restore_source {
    std::string label;                   // FILE, or LIB.LBR(NAME.EXT), shown safely
    std::string path;                    // the FILE, or the library's
    std::string fallback;                // whose last part names the file when no stored name is left
    std::optional<sq_lbr_entry> member;  // a member's entry in its library's directory
    std::string damage;                  // a member's problem known before it is read, which fails it
};

// An input held open while the files read from it need it: a FILE, a
// library, or a library's copy of a stream.
struct held_input {
    host_file file;
    held_input() = default;
    ~held_input() { host_close_input(file); }
    held_input(const held_input&) = delete;
    held_input& operator=(const held_input&) = delete;
};

// One file to restore, as the run hands it over.
struct restore_job {
    restore_source source;
    const output_place* place = nullptr;    // extracting
    std::shared_ptr<const held_input> held; // keeps the input open
    host_file file;                         // the input, a record of this job's own
    // A FILE's first bytes, which the run read to judge it.
    std::array<uint8_t, SQ_LBR_ENTRY_SIZE> first{};
    size_t first_count = 0;
    // A FILE named by its path and read at places, of `size` bytes, that
    // is large enough for segments: decoded in segments by every thread
    // when the restorer has a crew.
    bool in_segments = false;
    uint64_t size = 0;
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

// The temporary file of a restored file, in its folder, removed with this
// record unless it was kept under its name.
class temporary_file {
public:
    temporary_file() = default;
    ~temporary_file() { discard(); }
    temporary_file(temporary_file&& other) noexcept;
    temporary_file& operator=(temporary_file&& other) noexcept;

    // Takes over the file that `maker` has just made in `folder`; `maker`
    // holds none then, and keeps the letters of the next.
    void take(const host_directory& folder, host_temporary& maker);
    host_temporary& file() { return file_; }
    void discard();

private:
    const host_directory* folder_ = nullptr;
    host_temporary file_;
};

// What restoring a file leaves for its keeping, in input order.
struct restored {
    enum class reached {
        header,       // the problem came before the name was known: no output
        name_taken,   // extracting: its name was taken, and without -f it was not restored
        no_temporary, // extracting: the problem is that no temporary file could be made
        output,       // the output was made: the file restored, or the problem that stopped it
    };
    reached stage = reached::output;
    file_result result;
    std::optional<file_problem> problem; // what stopped the file
    bool keepable = false;               // --keep-broken keeps what was restored before the problem
    temporary_file temporary;            // extracting
};

// Restores the files given to it one after another, each with the same
// decoder, input and output buffers, made once; a run of several threads
// has a restorer in each. One that is given a crew decodes the files marked
// for segments on every thread of it.
class file_restorer {
public:
    file_restorer(const run_settings& settings, work_crew* crew = nullptr);
    ~file_restorer();
    file_restorer(const file_restorer&) = delete;
    file_restorer& operator=(const file_restorer&) = delete;

    // Restores the job's file into its place (extracting) and gives what
    // came of it. Nothing is thrown: a problem is in the result, once the
    // output of the file is done with.
    restored restore(restore_job& job);

    struct workspace; // the decoder, the input, the output and the temporary file

private:
    std::unique_ptr<workspace> space_;
};
