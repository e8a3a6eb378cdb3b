// The walk of -r through a folder named among the FILEs: its entries in the
// byte order of their names, each file given with the folders that lead to
// it from the named folder (the named folder's own last name first), each
// folder walked in its turn; a symbolic link is never followed, and an
// entry that is neither a file nor a folder is not read.
#pragma once
#include <string>
#include <vector>

#include "extract/host_files.h"

class walk_visitor {
public:
    virtual ~walk_visitor() = default;
    // A file at `path`, to be restored into the folder `parts` under DIR.
    virtual void file(const std::string& path, const std::vector<std::string>& parts) = 0;
    // An entry that the walk does not read: a link, or neither a file nor a
    // folder.
    virtual void passed_by(const std::string& path, host_entry_kind kind) = 0;
    // A folder whose entries cannot be read.
    virtual void unreadable(const std::string& path, host_failure failure) = 0;
    // The folder at `path` is about to be listed.
    virtual void listing(const std::string& path) { (void)path; }
};

// Walks the folder at `path`, named among the FILEs.
void walk_folder(const std::string& path, walk_visitor& visitor);

// The last name of a path, which the folders of a walk begin with; empty
// for ".", ".." and a root.
std::string last_name(const std::string& path);
