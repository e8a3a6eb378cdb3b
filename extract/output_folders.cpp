// The output directory and its folders. One folder below DIR is held open
// at a time: the one that the last file went to, which the next file of the
// same folder finds open.
#include "extract/output_folders.h"

#include "extract/file_problem.h"
#include "extract/shown_name.h"

// Opens the output directory once, then walks to each folder asked for and keeps only the last
// one's handle. open must succeed before place is called, since each walk starts from root_. place
// gives a reference to a member, so asking for another folder closes the handle behind the one
// given before and changes its path.
std::string path_in(const output_place& place, const std::string& name) {
    return place.path.empty() ? name : host_joined_path(place.path, name);
}

output_folders::output_folders(const run_settings& settings) : settings_(settings) {}

output_folders::~output_folders() {
    host_close_directory(folder_);
    host_close_directory(root_);
}

bool output_folders::open(std::string& problem) {
    host_failure failure;
    const std::string& path = settings_.directory;
    if (settings_.directory_given && !host_make_directories(path, failure)) {
        problem = "sqextract: " + shown_name(path) + ": cannot make the directory: " + host_problem(failure) + "\n";
        return false;
    }
    if (!host_open_directory(path, root_)) {
        problem = "sqextract: " + shown_name(path) + ": cannot open the directory: " + host_problem(root_.failure) +
                  "\n";
        return false;
    }
    root_place_ = {&root_, settings_.directory_given ? path : ""};
    return true;
}

const output_place& output_folders::place(const std::vector<std::string>& parts) {
    if (parts.empty()) return root_place_;
    if (parts == folder_parts_ && folder_place_.directory) return folder_place_;
    // The old folder is forgotten before the walk, so a throw on the way leaves no place that
    // points to a closed handle.
    host_close_directory(folder_);
    folder_parts_.clear();
    folder_place_ = {};
    host_directory parent = root_;
    output_place reached = root_place_;
    for (const std::string& part : parts) {
        host_directory next;
        bool opened = host_open_folder(parent, part, next);
        // parent begins as a copy of root_, which must stay open; the folders between are closed,
        // before the throw too. For a/b, opening a closes nothing and opening b closes a.
        if (parent.handle != root_.handle) host_close_directory(parent);
        reached.path = path_in(reached, part);
        if (!opened)
            throw file_problem{"cannot make the folder " + shown_name(reached.path) + ": " +
                               host_problem(next.failure)};
        parent = next;
    }
    folder_ = parent;
    folder_parts_ = parts;
    folder_place_ = {&folder_, reached.path};
    return folder_place_;
}
