// The ledger's sets. A library's members are written one after another, so
// the input that they came from is kept once for all of them.
#include "extract/run_ledger.h"

#include "extract/report.h"
#include "extract/shown_name.h"

void run_ledger::add_input(const std::string& path) {
    host_file_id id;
    if (host_identify_input(path, id)) inputs_.insert(id);
    if (host_identify_link(path, id)) inputs_.insert(id);
}

name_claim run_ledger::claim_of(const host_directory& folder, const std::string& name) const {
    host_file_id id;
    if (!host_identify_name(folder, name, id)) return {};
    if (auto found = written_.find(id); found != written_.end()) {
        const written_from& from = found->second;
        std::string shown = shown_file(sources_[from.source]);
        if (!from.member.empty()) shown.append("(").append(shown_name(from.member)).append(")");
        return {name_claim::written, shown};
    }
    return {inputs_.contains(id) ? name_claim::input : name_claim::free, ""};
}

void run_ledger::add_written(const host_file_id& written, const std::string& source, const std::string& member) {
    if (sources_.empty() || sources_.back() != source) sources_.push_back(source);
    written_[written] = {uint32_t(sources_.size() - 1), member};
}
