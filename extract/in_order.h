// The committer: the steps of a run in the order of its inputs. A step runs
// once every step before it has run, and a step that waits for a task (a
// file restored by another thread) once that task is done too. The steps run
// in the one thread that asks for them (the run's), so that what they do, the
// messages, the rows of -l and the decisions of which file takes which name,
// comes as one thread going through the inputs in turn would do it, whatever
// the order in which the tasks finish. At most `most` steps wait for tasks at
// once: a step that would be one more first runs those before it.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class in_order {
public:
    using step = std::function<void()>;
    using ticket = uint64_t;

    explicit in_order(size_t most) : most_(most < 1 ? 1 : most) {}

    // A step that waits for nothing: it runs now when no step waits before it.
    void then(step now);
    // A step that waits for its task, which is told the ticket.
    ticket expect(step later);
    // The task of `done` is done; from any thread.
    void finished(ticket done);

    // Runs the steps that can run now.
    void settle();
    // Runs the steps up to the one of `last`, waiting for their tasks.
    void run_to(ticket last);
    // Runs every step.
    void drain();
    // Whether any step has not run.
    bool waiting() const { return !steps_.empty(); }
    // The ticket of the next step given, expected or not.
    ticket next() const { return first_ + steps_.size(); }

private:
    struct entry {
        step run;
        bool waits;
        bool done;
    };
    // Runs the first step, waiting for its task when `wait`; false when it
    // cannot run yet.
    bool run_first(bool wait);

    const size_t most_;
    std::deque<entry> steps_; // the first is that of ticket first_
    ticket first_ = 0;
    size_t expected_ = 0;     // steps that wait for tasks
    std::mutex mutex_;        // over the entries' `done`
    std::condition_variable finished_;
};
