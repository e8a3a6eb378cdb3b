// The steps in a queue whose first is the next to run; the lock guards only
// the marks of tasks done, which other threads set. A step runs without the
// lock, and may itself add steps.
#include "extract/in_order.h"

void in_order::then(step now) {
    if (steps_.empty()) {
        ++first_;
        now();
        return;
    }
    std::lock_guard<std::mutex> held(mutex_);
    steps_.push_back({std::move(now), false, false});
}

in_order::ticket in_order::expect(step later) {
    while (expected_ >= most_) run_first(true);
    std::lock_guard<std::mutex> held(mutex_);
    steps_.push_back({std::move(later), true, false});
    ++expected_;
    return first_ + steps_.size() - 1;
}

void in_order::finished(ticket done) {
    {
        std::lock_guard<std::mutex> held(mutex_);
        steps_[size_t(done - first_)].done = true;
    }
    finished_.notify_all();
}

bool in_order::run_first(bool wait) {
    step run;
    {
        std::unique_lock<std::mutex> held(mutex_);
        entry& first = steps_.front();
        if (first.waits && !first.done && !wait) return false;
        finished_.wait(held, [&] { return !first.waits || first.done; });
        if (first.waits) --expected_;
        run = std::move(first.run);
        steps_.pop_front();
        ++first_;
    }
    run();
    return true;
}

void in_order::settle() {
    while (!steps_.empty() && run_first(false)) {
    }
}

void in_order::run_to(ticket last) {
    while (!steps_.empty() && first_ <= last) run_first(true);
}

void in_order::drain() {
    while (!steps_.empty()) run_first(true);
}
