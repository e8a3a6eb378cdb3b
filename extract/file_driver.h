// One FILE of a run: its header read, its data restored through the shared
// decoder while the input streams through, its checksum and date stamp
// judged, and its output made as the mode asks: a temporary file in the
// output directory, kept under the safe name only when all went well;
// standard output; or nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "extract/command_line.h"
#include "extract/date_stamp.h"
#include "extract/host_files.h"

struct FILE_RESULT {
    std::string name;        // the safe name
    uint64_t length = 0;     // the bytes restored, after text clean-up
    bool checksum_ok = true; // false only when listing: the row shows it
    DATE_STAMP stamp;        // read when restoring into the directory or listing
    std::string warning;     // a problem that did not stop the file
};

// When the table decoder takes over from the plain walk: at once when the
// input at hand right after the header holds `coded_bytes`, else once the
// plain walk has restored `restored_bytes`. Building the table pays only on a
// longer file. Tests set both to 0 to run the table decoder from the first
// byte, or both to their most to keep the plain walk.
struct TABLE_POLICY {
    size_t coded_bytes;
    uint64_t restored_bytes;
};
extern TABLE_POLICY TABLE_TAKES_OVER;

// Restores one FILE; `inputs` are the files of the run that -f must not
// replace. A problem that stops the file is thrown as a FILE_PROBLEM, with
// what --keep-broken kept; it is thrown only once the output of the file is
// done with. A checksum mismatch is thrown too, except when listing.
FILE_RESULT RESTORE_ONE_FILE(const std::string& path, const SETTINGS& settings,
                             const std::vector<HOST_FILE_ID>& inputs);

// A name in the output directory as messages show it: DIR/NAME, or NAME
// when no directory was given.
std::string PATH_SHOWN(const SETTINGS& settings, const std::string& name);
