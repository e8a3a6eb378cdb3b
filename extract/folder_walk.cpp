// Each folder's entries are listed and sorted when the walk comes to it,
// so files that the run makes later in a folder already listed are not met.
#include "extract/folder_walk.h"

#include <sqdecode.h>

#include <algorithm>

namespace {

// Under the Windows rules a colon separates too, so "C:data" has the last name "data" and "C:" has
// none.
bool separator(char c) { return c == '/' || (host_name_rules() == SQ_NAMES_WINDOWS && (c == '\\' || c == ':')); }

// One `parts` serves the whole recursion: each call leaves it as it found it, so a visitor that
// needs it after its call must copy it.
void walk(const std::string& path, std::vector<std::string>& parts, walk_visitor& visitor) {
    std::vector<host_entry> entries;
    host_failure failure;
    visitor.listing(path);
    // Ends this branch only; the caller goes on with its next entry.
    if (!host_list_folder(path, entries, failure)) return visitor.unreadable(path, failure);
    std::sort(entries.begin(), entries.end(), [](const host_entry& a, const host_entry& b) { return a.name < b.name; });
    for (const host_entry& entry : entries) {
        std::string inside = host_joined_path(path, entry.name);
        if (entry.kind == host_entry_kind::file) {
            visitor.file(inside, parts);
        } else if (entry.kind == host_entry_kind::folder) {
            parts.push_back(entry.name);
            walk(inside, parts, visitor);
            parts.pop_back();
        } else {
            visitor.passed_by(inside, entry.kind);
        }
    }
}

} // namespace

std::string last_name(const std::string& path) {
    // Trailing separators go first: for "a/b//", end stops at 3 and begin at 2, which gives "b".
    size_t end = path.size();
    while (end > 0 && separator(path[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && !separator(path[begin - 1])) --begin;
    std::string name = path.substr(begin, end - begin);
    return name == "." || name == ".." ? "" : name;
}

void walk_folder(const std::string& path, walk_visitor& visitor) {
    std::vector<std::string> parts;
    std::string name = last_name(path);
    // Without a name, `parts` starts empty, and files directly in the folder go straight under
    // DIR.
    if (!name.empty()) parts.push_back(name);
    walk(path, parts, visitor);
}
