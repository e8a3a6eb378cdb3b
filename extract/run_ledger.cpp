// The ledger's tables. A library's members are written one after another,
// so the input that they came from is kept once for all of them.
#include "extract/run_ledger.h"

#include <cstring>

#include "extract/report.h"
#include "extract/shown_name.h"

// Gives the slot that holds the file, or the free slot where its probe ends and where the file
// would go. The table must have slots, their number a power of two for the mask, and at least one
// must be free, or the probe for a file not held would not end.
size_t file_id_table::slot_of(const host_file_id& id) const {
    uint64_t mixed = (id.number ^ id.device * 0x9E3779B97F4A7C15u) * 0xBF58476D1CE4E5B9u;
    size_t mask = slots_.size() - 1, at = size_t(mixed >> 32) & mask;
    while (slots_[at] != empty && files_[slots_[at] - 1].id != id) at = (at + 1) & mask;
    return at;
}

void file_id_table::put(const host_file_id& id, uint32_t number) {
    // Growth comes before the slot is looked up, as it places every file anew: with 64 slots the
    // 33rd file makes 2 x 33 = 66 > 64, and the table goes to 128.
    if (2 * (files_.size() + 1) > slots_.size()) {
        slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), empty);
        for (size_t place = 0; place < files_.size(); ++place) slots_[slot_of(files_[place].id)] = uint32_t(place + 1);
    }
    uint32_t& slot = slots_[slot_of(id)];
    if (slot != empty) {
        files_[slot - 1].number = number;
        return;
    }
    files_.push_back({id, number});
    slot = uint32_t(files_.size());
}

int64_t file_id_table::find(const host_file_id& id) const {
    // With no slots yet, the mask would wrap round and the probe would read outside the table.
    if (slots_.empty()) return -1;
    uint32_t slot = slots_[slot_of(id)];
    return slot == empty ? -1 : int64_t(files_[slot - 1].number);
}

void run_ledger::add_input(const std::string& path) {
    host_file_id id;
    if (host_identify_input(path, id)) inputs_.put(id, 0);
    if (host_identify_link(path, id)) inputs_.put(id, 0);
}

name_claim run_ledger::claim_of(const host_directory& folder, const std::string& name) const {
    host_file_id id;
    if (!host_identify_name(folder, name, id)) return {};
    // Asked before the inputs, so a file that is both an input and written counts as written.
    if (int64_t number = written_.find(id); number >= 0) {
        const written_from& from = from_[size_t(number)];
        std::string shown = shown_file(names_.c_str() + from.source);
        if (names_[from.member] != 0) shown.append("(").append(shown_name(names_.c_str() + from.member)).append(")");
        return {name_claim::written, shown};
    }
    return {inputs_.find(id) >= 0 ? name_claim::input : name_claim::free, ""};
}

bool run_ledger::wrote(const std::string& path) const {
    host_file_id id;
    return host_identify_link(path, id) && written_.find(id) >= 0;
}

void run_ledger::add_written(const host_file_id& written, const std::string& source, const std::string& member) {
    if (names_.empty() || std::strcmp(names_.c_str() + last_source_, source.c_str()) != 0) {
        last_source_ = uint32_t(names_.size());
        names_.append(source).push_back(0);
    }
    // With names_ empty, source "a.lbr" and member "x" begin at 0 and 6; without a member a lone 0
    // stands there, which claim_of tests for.
    uint32_t member_at = uint32_t(names_.size());
    names_.append(member).push_back(0);
    written_.put(written, uint32_t(from_.size()));
    from_.push_back({last_source_, member_at});
}
