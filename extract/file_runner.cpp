// A file given to the crew travels as one record, shared by its task and its
// step: the task fills in the result, and the step keeps it once the task has
// said that it is done. A task lets the file's input go as soon as it is
// done with it.
#include "extract/file_runner.h"

namespace {

struct travelling {
    restore_job job;
    file_runner::keeping keep;
    restored file;
};

} // namespace

file_runner::file_runner(const run_settings& settings, unsigned threads)
    : settings_(settings), order_(4 * size_t(threads)) {
    if (threads < 2) return;
    crew_ = std::make_unique<work_crew>(threads);
    restorers_.resize(threads);
}

// The crew's threads end before the restorers that they use.
file_runner::~file_runner() { crew_.reset(); }

in_order::ticket file_runner::restore(restore_job job, keeping keep) {
    if (!crew_ || settings_.mode == run_mode::concatenate || job.in_segments) {
        order_.drain();
        if (!here_) here_ = std::make_unique<file_restorer>(settings_, crew_.get());
        restored file = here_->restore(job);
        in_order::ticket ticket = order_.next();
        order_.then([&] { keep(job, file); });
        return ticket;
    }
    auto shared = std::make_shared<travelling>(travelling{std::move(job), std::move(keep), {}});
    in_order::ticket ticket = order_.expect([shared] { shared->keep(shared->job, shared->file); });
    crew_->give([this, shared, ticket](unsigned thread) {
        std::unique_ptr<file_restorer>& restorer = restorers_[thread];
        if (!restorer) restorer = std::make_unique<file_restorer>(settings_);
        shared->file = restorer->restore(shared->job);
        shared->job.held.reset();
        order_.finished(ticket);
    });
    order_.settle();
    return ticket;
}
