// Where restored files go: the output directory DIR, made with its parents
// when missing and held open for the run, and the folders under it that -r
// (a walked folder's relative path) and --into-folders (a folder for each
// library) ask for, made as they are needed. Every folder is reached from
// DIR a name at a time, never through a link, so nothing is made outside it.
#pragma once
#include <string>
#include <vector>

#include "extract/host_files.h"
#include "extract/settings.h"

// A folder that files are made in, and its path as messages show it (empty:
// the current directory, when no -d was given).
struct output_place {
    const host_directory* directory = nullptr;
    std::string path;
};

// A name in the place as messages show it, before its bytes are shown safely.
std::string path_in(const output_place& place, const std::string& name);

class output_folders {
public:
    explicit output_folders(const run_settings& settings);
    ~output_folders();
    output_folders(const output_folders&) = delete;
    output_folders& operator=(const output_folders&) = delete;

    // Makes and opens DIR; false with the report's line when it cannot be.
    bool open(std::string& problem);
    // The place of the folder `parts` under DIR (none: DIR itself), its
    // folders made where they are missing; a folder that cannot be made is
    // thrown as a file_problem. The place given before stays open while
    // the places asked for hold it: so long as this is true.
    const output_place& place(const std::vector<std::string>& parts);
    bool holds(const std::vector<std::string>& parts) const {
        return parts.empty() || (parts == folder_parts_ && folder_place_.directory);
    }

private:
    const run_settings& settings_;
    host_directory root_, folder_;
    std::vector<std::string> folder_parts_;
    output_place root_place_, folder_place_;
};
