// Where the files of a run are restored. With one thread, each in turn,
// here, and kept at once: no thread is started. With more, by the work crew,
// that many at once, each thread with a restorer of its own, and each file's
// result kept in input order by the committer (in_order), which the run's
// own messages go through too, so that the run shows what one thread shows.
// A file restored here waits for the files before it: every file of -c,
// whose bytes go out in input order, and a large file, which the whole crew
// decodes in segments. At most four files for each thread wait to be kept,
// so the memory is bounded by the threads, not by the files.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "extract/file_driver.h"
#include "extract/in_order.h"
#include "extract/work_crew.h"

class file_runner {
public:
    using keeping = std::function<void(restore_job& job, restored& file)>;

    file_runner(const run_settings& settings, unsigned threads);
    ~file_runner();
    file_runner(const file_runner&) = delete;
    file_runner& operator=(const file_runner&) = delete;

    // A step of the run, in input order.
    void then(in_order::step step) { order_.then(std::move(step)); }
    // Restores the job's file, and gives what came of it to `keep` in input
    // order; gives the ticket of that step.
    in_order::ticket restore(restore_job job, keeping keep);
    // Whether any step or file waits.
    bool waiting() const { return order_.waiting(); }
    // Runs the steps and keeps the files, waiting for them: up to the step
    // of `last`, or all.
    void keep_to(in_order::ticket last) { order_.run_to(last); }
    void drain() { order_.drain(); }

private:
    const run_settings& settings_;
    std::unique_ptr<work_crew> crew_; // with more than one thread
    std::vector<std::unique_ptr<file_restorer>> restorers_; // each thread's, made by it
    std::unique_ptr<file_restorer> here_;
    in_order order_;
};
