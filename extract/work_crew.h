// The threads of a run of more than one: tasks are taken in the order they
// are given (those given first, before the rest), each by the first thread
// that is idle; a thread is started when a task finds none idle, up to the
// most, so a run that gives one task at a time keeps one thread. A task is
// told the number of the thread that runs it (0 up to the most, less 1), so
// that what a thread keeps for its tasks (a restorer, a decoder) is its own.
// The crew itself holds no data of its tasks: a task tells whom it concerns
// that it is done.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class work_crew {
public:
    using task = std::function<void(unsigned thread)>;

    explicit work_crew(unsigned most);
    // Waits for the tasks given, then ends the threads.
    ~work_crew();
    work_crew(const work_crew&) = delete;
    work_crew& operator=(const work_crew&) = delete;

    unsigned most() const { return most_; }
    // From any thread, a task too; `first`: before the tasks waiting, for
    // one that others wait for.
    void give(task work, bool first = false);

private:
    void serve(unsigned thread);

    const unsigned most_;
    std::mutex mutex_;
    std::condition_variable given_;
    std::deque<task> tasks_;
    std::vector<std::thread> threads_;
    unsigned idle_ = 0;
    bool ending_ = false;
};
