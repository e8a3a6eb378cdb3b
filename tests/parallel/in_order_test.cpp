// The committer and the crew by themselves: steps run in the order given,
// whatever order their tasks finish in; a step that waits for nothing runs
// at once when nothing waits before it; no more steps wait for tasks than
// the committer allows; the crew runs every task given, on no more threads
// than its most, each told a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "extract/in_order.h"
#include "extract/work_crew.h"

namespace {

TEST(InOrder, StepsRunInTheirOrderWhateverOrderTheirTasksFinishIn) {
    in_order order(100);
    std::vector<int> ran;
    std::vector<in_order::ticket> tickets;
    for (int step = 0; step < 10; ++step) {
        if (step % 3 == 0) order.then([&ran, step] { ran.push_back(step); });
        else tickets.push_back(order.expect([&ran, step] { ran.push_back(step); }));
    }
    EXPECT_EQ(ran, std::vector<int>{0}) << "the first step waits for nothing, and the others wait for it";
    std::vector<std::thread> tasks;
    for (size_t t = tickets.size(); t-- > 0;) // the last task finishes first
        tasks.emplace_back([&order, ticket = tickets[t], t] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (9 - int(t))));
            order.finished(ticket);
        });
    order.drain();
    for (std::thread& task : tasks) task.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(order.waiting());
    order.then([&ran] { ran.push_back(10); });
    EXPECT_EQ(ran.back(), 10) << "nothing waits: the step runs at once";
}

TEST(InOrder, NoMoreStepsWaitForTasksThanAllowed) {
    in_order order(3);
    std::vector<std::thread> tasks;
    int kept = 0;
    for (int step = 0; step < 12; ++step) {
        in_order::ticket ticket = order.expect([&kept] { ++kept; });
        EXPECT_LE(int(ticket) + 1 - kept, 3) << "steps waiting for their tasks once step " << step << " was given";
        tasks.emplace_back([&order, ticket] { order.finished(ticket); });
    }
    order.run_to(5);
    EXPECT_GE(kept, 6);
    order.drain();
    EXPECT_EQ(kept, 12);
    for (std::thread& task : tasks) task.join();
}

TEST(WorkCrew, EveryTaskRunsOnAThreadOfItsOwnNumber) {
    std::mutex held;
    std::set<unsigned> threads;
    std::set<std::thread::id> ids;
    std::atomic<int> done{0};
    {
        work_crew crew(4);
        for (int task = 0; task < 200; ++task)
            crew.give([&](unsigned thread) {
                std::lock_guard<std::mutex> lock(held);
                threads.insert(thread);
                ids.insert(std::this_thread::get_id());
                ++done;
            });
    }
    EXPECT_EQ(done, 200) << "the crew ends once its tasks are done";
    EXPECT_LE(threads.size(), 4u);
    EXPECT_EQ(threads.size(), ids.size());
    for (unsigned thread : threads) EXPECT_LT(thread, 4u);
}

} // namespace
