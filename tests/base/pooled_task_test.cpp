#include "base/worker_pool.h"

#include "base/parallel_tasks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <thread>

namespace nupera {
namespace {

using namespace std::chrono_literals;

// The work goes on beside its starter: it can wait for something the starter
// does only after start() has returned, as the run's database loads while
// the workbook is read.
TEST(PooledTask, RunsBesideItsStarterAndIsDoneOnceWaitedFor)
{
    std::promise<void> workBegan;
    std::promise<void> starterWentOn;
    std::future<void> wentOn = starterWentOn.get_future();
    bool sawTheStarterGoOn = false;
    pid_t workThread = 0;
    PooledTask task = WorkerPool::process().start([&] {
        workBegan.set_value();
        sawTheStarterGoOn = wentOn.wait_for(10s) == std::future_status::ready;
        workThread = gettid();
    });
    // Begun without anyone waiting for it.
    ASSERT_EQ(workBegan.get_future().wait_for(10s), std::future_status::ready);
    starterWentOn.set_value();
    task.wait();
    EXPECT_TRUE(sawTheStarterGoOn);
    EXPECT_NE(workThread, gettid());
    task.wait();  // a second wait has nothing left to wait for
}

// Work started run after run lands on one thread, whatever the pool's other
// threads did in between, so that what it allocates is kept in one
// allocator arena instead of one on every thread of the pool.
TEST(PooledTask, WorkStartedAgainRunsOnTheSameThread)
{
    std::set<pid_t> threads;
    for (int run = 0; run < 20; ++run) {
        std::promise<pid_t> ranOn;
        std::future<pid_t> thread = ranOn.get_future();
        PooledTask task = WorkerPool::process().start([&] { ranOn.set_value(gettid()); });
        // Taken by a pool thread, not by the wait below.
        ASSERT_EQ(thread.wait_for(10s), std::future_status::ready);
        task.wait();
        threads.insert(thread.get());
        runTasks(64, 8, [](size_t) { std::this_thread::sleep_for(100us); });
    }
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(gettid()), 0u);
}

// Every pool thread busy with a job that waits for the test: a task started
// now is taken by none, and waiting for it does it on the waiting thread
// instead of waiting for a thread that never comes free.
TEST(PooledTask, WorkNoPoolThreadTookIsDoneByItsWaiter)
{
    constexpr size_t kEveryPoolThread = 1000;
    std::atomic<int> inTheJob{0};
    std::atomic<bool> released{false};
    const std::function<void()> holdAThread = [&] {
        ++inTheJob;
        while (!released)
            std::this_thread::sleep_for(1ms);
    };
    std::thread busy([&] { WorkerPool::process().share(holdAThread, kEveryPoolThread); });
    // The pool's threads and the sharer's own all in the job, and no more
    // coming: then none is left for the task.
    int seen = -1;
    for (int quietChecks = 0; quietChecks < 20;) {
        std::this_thread::sleep_for(10ms);
        const int now = inTheJob.load();
        quietChecks = now == seen ? quietChecks + 1 : 0;
        seen = now;
    }
    ASSERT_GE(seen, 2);

    pid_t workThread = 0;
    PooledTask task = WorkerPool::process().start([&] { workThread = gettid(); });
    task.wait();
    EXPECT_EQ(workThread, gettid());
    released = true;
    busy.join();
}

// Dropped without a wait, the task is waited for all the same: what it
// writes outlives it only as long as the task.
TEST(PooledTask, IsWaitedForWhenItGoes)
{
    std::atomic<bool> done{false};
    {
        const PooledTask task = WorkerPool::process().start([&] {
            std::this_thread::sleep_for(50ms);
            done = true;
        });
    }
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace nupera
