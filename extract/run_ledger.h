// The decisions of a run that depend on the order of its inputs, kept in
// one place: which files are the run's inputs, which no output replaces,
// and which files the run has written so far and from which input, which no
// later file of the run replaces. Files are known by the system's identity
// of them, so that another case of a name, a hard link or a link named as an
// input is the same file. A run that restores several files at once asks it
// in the order of the inputs. Its memory is a few dozen bytes for each file
// it knows: a run of many thousands of files stays small.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "extract/host_files.h"

// What stands at a name in a folder of the run.
struct name_claim {
    enum { free, input, written } by = free;
    std::string written_from; // the input that a written file came from, as messages show it
};

// Files by their identity, each with a number: the numbers in an
// open-addressing table of slots, at most half of them taken, each slot the
// place of its file in a list.
class file_id_table {
public:
    // Adds the file with its number, or gives it the number anew.
    void put(const host_file_id& id, uint32_t number);
    // The file's number, or -1 when the table does not hold it.
    int64_t find(const host_file_id& id) const;

private:
    struct file {
        host_file_id id;
        uint32_t number;
    };
    static constexpr uint32_t empty = 0; // a slot holds the file's place in files_ plus 1
    size_t slot_of(const host_file_id& id) const;
    std::vector<file> files_;
    std::vector<uint32_t> slots_;
};

class run_ledger {
public:
    // An input named by `path`: the file it names and, when that is a link,
    // the link itself.
    void add_input(const std::string& path);
    // What stands at `name` in `folder`, as far as the ledger knows.
    name_claim claim_of(const host_directory& folder, const std::string& name) const;
    // Whether the file at `path` (not followed when it is a link) is one
    // that this run wrote.
    bool wrote(const std::string& path) const;
    // The file `written` was written by this run from the input `source`
    // (FILE as given), a member `member` of it when not empty.
    void add_written(const host_file_id& written, const std::string& source, const std::string& member);

private:
    // Where in names_ a written file's input and member begin (each name
    // ended by a 0; the member's empty for a FILE).
    struct written_from {
        uint32_t source, member;
    };
    file_id_table inputs_;
    file_id_table written_; // numbered in from_
    std::vector<written_from> from_;
    std::string names_;        // the sources, each once in a row, and the members' names
    uint32_t last_source_ = 0; // where names_ holds the last source
};
