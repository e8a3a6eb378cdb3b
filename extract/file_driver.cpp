// The per-file driver. The header is read through the shared tree reader;
// the data are restored by the table decoder over the input at hand and into
// the output buffer's room. When it stops short, near the end of the input at
// hand, more input is read; otherwise its stop is the plain walk's: a code
// longer than its reach, or the true end of the input, where the plain walk's
// read past the end ends the file as "input ends before the end code". The
// byte that comes with the end code (the 26 that stands for it) is not
// restored.
#include "extract/file_driver.h"

#include <algorithm>
#include <optional>

#include "extract/file_problem.h"
#include "extract/input_stream.h"
#include "extract/restored_output.h"
#include "extract/safe_name.h"
#include "restore/decode_tree.h"
#include "restore/decoder.h"
#include "restore/format.h"
#include "restore/table_decoder.h"

// A table takes about as long to build as the plain walk takes to restore 700
// bytes.
TABLE_POLICY TABLE_TAKES_OVER = {512, 1024};

namespace {

// Fewer input bytes at hand than this, and the table decoder's stop may be
// the end of what was read rather than a code beyond its reach.
constexpr size_t REFILL_MARGIN = 256;

struct INPUT_OPEN {
    explicit INPUT_OPEN(const std::string& path) { OPEN_INPUT(path); }
    ~INPUT_OPEN() { CLOSE_INPUT(); }
};

// The magic, the checksum (returned), the stored name, the node count and the
// tree. Shorter than the magic is not a squeezed file; shorter than the rest
// is a header cut short.
uint16_t READ_SQUEEZED_HEADER(STORED_NAME_PART& name) {
    const FILE_PROBLEM not_squeezed{"not a squeezed file, skipped", true};
    uint16_t magic;
    try {
        magic = READ_WORD();
    } catch (INPUT_ENDED) {
        throw not_squeezed;
    }
    if (magic != SQUEEZE_MAGIC) throw not_squeezed;
    try {
        uint16_t checksum = READ_WORD();
        START_DECODER();
        for (uint8_t byte = INPUT_BYTE(); byte != 0; byte = INPUT_BYTE()) name.TAKE(byte);
        int16_t node_count = int16_t(READ_WORD());
        if (!NODE_COUNT_IN_RANGE(node_count)) throw FILE_PROBLEM{"invalid decode tree size"};
        if (!LOAD_DECODE_TREE(node_count)) throw FILE_PROBLEM{"invalid decode tree"};
        return checksum;
    } catch (INPUT_ENDED) {
        throw FILE_PROBLEM{"input ends in the header"};
    }
}

void PUT_NEXT_BYTE() {
    if (OUTPUT_ROOM() == 0) FLUSH_OUTPUT();
    PUT_OUTPUT(NEXT_OUTPUT_BYTE());
}

void RESTORE_PLAINLY(uint64_t most) {
    for (uint64_t restored = 0; restored < most && !END_SEEN; ++restored) PUT_NEXT_BYTE();
}

void RESTORE_BY_TABLE_AND_WALK() {
    BUILD_DECODE_TABLE();
    while (!END_SEEN) {
        if (OUTPUT_ROOM() == 0) FLUSH_OUTPUT();
        TABLE_PROGRESS progress = RESTORE_BY_TABLE(INPUT_AT(), INPUT_LEFT(), OUTPUT_AT(), OUTPUT_ROOM());
        TAKE_INPUT(progress.taken);
        OUTPUT_PLACED(progress.given);
        if (END_SEEN || OUTPUT_ROOM() == 0) continue;
        if (INPUT_LEFT() < REFILL_MARGIN && READ_MORE_INPUT()) continue;
        PUT_NEXT_BYTE();
    }
}

// Restores up to the end code, which is taken back out of the output.
void RESTORE_DATA() {
    if (INPUT_LEFT() < TABLE_TAKES_OVER.coded_bytes) RESTORE_PLAINLY(TABLE_TAKES_OVER.restored_bytes);
    if (!END_SEEN) RESTORE_BY_TABLE_AND_WALK();
    DROP_LAST_OUTPUT();
}

std::string EXISTS(const std::string& shown) { return shown + " exists, not replaced (-f replaces it)"; }

// Where the restored bytes of the file go, by the mode.
struct FILE_OUTPUT {
    const SETTINGS& settings;
    const std::vector<HOST_FILE_ID>& inputs;
    const std::string& name;
    const bool to_directory;
    std::string shown;
    HOST_HANDLE temporary;
    DATE_STAMP stamp;

    FILE_OUTPUT(const SETTINGS& settings, const std::vector<HOST_FILE_ID>& inputs, const std::string& name)
        : settings(settings), inputs(inputs), name(name), to_directory(settings.mode == MODE::EXTRACT) {
        if (!to_directory) {
            bool concatenate = settings.mode == MODE::CONCATENATE;
            START_OUTPUT(concatenate ? &HOST_STANDARD_OUTPUT : nullptr, "standard output", settings.text);
            return;
        }
        shown = PATH_SHOWN(settings, name);
        if (!settings.replace && HOST_NAME_TAKEN(name)) throw FILE_PROBLEM{EXISTS(shown)};
        if (!HOST_CREATE_TEMPORARY(temporary))
            throw FILE_PROBLEM{"cannot create a temporary file in " +
                               (settings.directory_given ? settings.directory : "the current directory") + ": " +
                               HOST_PROBLEM()};
        START_OUTPUT(&temporary, shown, settings.text);
    }
    ~FILE_OUTPUT() {
        if (to_directory) HOST_DISCARD_TEMPORARY(temporary);
    }

    bool NAMES_AN_INPUT() const {
        HOST_FILE_ID id;
        return HOST_IDENTIFY_NAME(name, id) && std::find(inputs.begin(), inputs.end(), id) != inputs.end();
    }

    // Gives the temporary file its name, dated by the stamp; a problem is
    // thrown, and the temporary file then goes.
    void KEEP(std::string& warning) {
        if (stamp.present &&
            !HOST_DATE_TEMPORARY(temporary, {stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second}))
            warning = "cannot set the date of " + shown + ": " + HOST_PROBLEM();
        if (settings.replace && NAMES_AN_INPUT()) throw FILE_PROBLEM{shown + " is an input of this run, not replaced"};
        switch (HOST_KEEP_TEMPORARY(temporary, name, settings.replace)) {
        case HOST_KEPT::KEPT: return;
        case HOST_KEPT::NAME_TAKEN: throw FILE_PROBLEM{EXISTS(shown)};
        case HOST_KEPT::NOT_WRITTEN: throw FILE_PROBLEM{"cannot write " + shown + ": " + HOST_PROBLEM()};
        case HOST_KEPT::FAILED: throw FILE_PROBLEM{"cannot create " + shown + ": " + HOST_PROBLEM()};
        }
    }

    // The bytes restored before the problem go out; with --keep-broken they
    // are kept in the directory.
    [[noreturn]] void FAIL(FILE_PROBLEM problem) {
        try {
            FINISH_OUTPUT();
        } catch (const FILE_PROBLEM&) {
        }
        if (to_directory && settings.keep_broken) {
            std::string warning;
            try {
                KEEP(warning);
                problem.what += "; " + std::to_string(OUTPUT_LENGTH()) + " bytes kept as " + shown;
            } catch (const FILE_PROBLEM& not_kept) {
                problem.what += "; " + not_kept.what;
            }
        }
        throw problem;
    }
};

} // namespace

std::string PATH_SHOWN(const SETTINGS& settings, const std::string& name) {
    return settings.directory_given ? HOST_JOINED_PATH(settings.directory, name) : name;
}

FILE_RESULT RESTORE_ONE_FILE(const std::string& path, const SETTINGS& settings,
                             const std::vector<HOST_FILE_ID>& inputs) {
    INPUT_OPEN input(path);
    READ_INPUT_BYTE = INPUT_BYTE;
    RESET_DECODE_TREE();
    RESET_DECODER();
    STORED_NAME_PART stored;
    uint16_t checksum = READ_SQUEEZED_HEADER(stored);
    FILE_RESULT result;
    result.name = SAFE_NAME(stored, path, settings.lower_case);
    FILE_OUTPUT output(settings, inputs, result.name);
    std::optional<FILE_PROBLEM> problem;
    try {
        RESTORE_DATA();
        if (settings.mode == MODE::EXTRACT || settings.mode == MODE::LIST)
            output.stamp = result.stamp = READ_DATE_STAMP(INPUT_AT(), INPUT_AHEAD(DATE_STAMP_SIZE));
        FINISH_OUTPUT();
    } catch (INPUT_ENDED) {
        problem = FILE_PROBLEM{"input ends before the end code"};
    } catch (const FILE_PROBLEM& stop) {
        problem = stop;
    }
    if (problem) output.FAIL(*problem);
    if (END_CAME_AS_COUNT()) output.FAIL({"end code where a run count belongs"});
    result.length = OUTPUT_LENGTH();
    result.checksum_ok = OUTPUT_CHECKSUM() == checksum;
    if (!result.checksum_ok && settings.mode != MODE::LIST) output.FAIL({"checksum mismatch"});
    if (output.to_directory) output.KEEP(result.warning);
    return result;
}
