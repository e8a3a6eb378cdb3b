// The decisions of a run that depend on the order of its inputs, kept in
// one place: which files are the run's inputs, which no output replaces,
// and which files the run has written so far and from which input, which no
// later file of the run replaces. Files are known by the system's identity
// of them, so that another case of a name, a hard link or a link named as an
// input is the same file. A run that restores several files at once asks it
// in the order of the inputs.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "extract/host_files.h"

struct host_file_id_hash {
    size_t operator()(const host_file_id& id) const { return size_t(id.device * 0x9E3779B97F4A7C15u ^ id.number); }
};

// What stands at a name in a folder of the run.
struct name_claim {
    enum { free, input, written } by = free;
    std::string written_from; // the input that a written file came from, as messages show it
};

class run_ledger {
public:
    // An input named by `path`: the file it names and, when that is a link,
    // the link itself.
    void add_input(const std::string& path);
    // What stands at `name` in `folder`, as far as the ledger knows.
    name_claim claim_of(const host_directory& folder, const std::string& name) const;
    // The file `written` was written by this run from the input `source`
    // (FILE as given), a member `member` of it when not empty.
    void add_written(const host_file_id& written, const std::string& source, const std::string& member);

private:
    struct written_from {
        uint32_t source;      // in sources_
        std::string member;
    };
    std::unordered_set<host_file_id, host_file_id_hash> inputs_;
    std::unordered_map<host_file_id, written_from, host_file_id_hash> written_;
    std::vector<std::string> sources_; // the inputs that files were written from, each once in a row
};
