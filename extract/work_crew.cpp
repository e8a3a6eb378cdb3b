// The crew's queue: one lock, one condition for the threads that wait for a
// task. A task runs without the lock.
#include "extract/work_crew.h"

work_crew::work_crew(unsigned most) : most_(most < 1 ? 1 : most) {}

work_crew::~work_crew() {
    {
        std::lock_guard<std::mutex> held(mutex_);
        ending_ = true;
    }
    given_.notify_all();
    // The lock is free again by now, since the threads need it to take the tasks left and to see
    // `ending_`.
    for (std::thread& thread : threads_) thread.join();
}

void work_crew::give(task work, bool first) {
    std::lock_guard<std::mutex> held(mutex_);
    if (first) tasks_.push_front(std::move(work));
    else tasks_.push_back(std::move(work));
    if (idle_ == 0 && threads_.size() < most_) {
        // Taken before the thread is added, so the numbers run from 0 to `most_` - 1. The new
        // thread needs no notice, as it looks at the queue before it sleeps.
        unsigned number = unsigned(threads_.size());
        threads_.emplace_back([this, number] { serve(number); });
        return;
    }
    given_.notify_one();
}

void work_crew::serve(unsigned thread) {
    std::unique_lock<std::mutex> held(mutex_);
    for (;;) {
        ++idle_;
        given_.wait(held, [this] { return ending_ || !tasks_.empty(); });
        --idle_;
        // An empty queue here means `ending_`; tasks still waiting at the end are run first.
        if (tasks_.empty()) return;
        task work = std::move(tasks_.front());
        tasks_.pop_front();
        held.unlock();
        work(thread);
        held.lock();
    }
}
