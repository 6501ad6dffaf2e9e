#include "base/parallel_tasks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace nupera {
namespace {

TEST(ParallelTasks, EveryTaskRunsOnceAndTheLowestFailureIsRethrown)
{
    for (unsigned threads : {1u, 3u, 16u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(100);
        runTasks(runs.size(), threads, [&](size_t i) { ++runs[i]; });
        for (const std::atomic<int>& count : runs)
            EXPECT_EQ(count.load(), 1);
        try {
            runTasks(100, threads, [](size_t i) {
                if (i == 90 || i == 40)
                    throw std::runtime_error(std::to_string(i));
            });
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "40");
        }
    }
}


// A task that runs tasks of its own, as the save's pieces may: the inner
// calls run on the thread that got the outer task, so none waits for a
// thread that waits for it.
TEST(ParallelTasks, TasksThatRunTasksFinishEveryOne)
{
    for (unsigned threads : {1u, 4u, 16u}) {
        SCOPED_TRACE(threads);
        constexpr size_t kOuter = 24, kInner = 24;
        std::vector<std::atomic<int>> runs(kOuter * kInner);
        runTasks(kOuter, threads, [&](size_t outer) {
            runTasks(kInner, threads, [&](size_t inner) { ++runs[outer * kInner + inner]; });
        });
        for (const std::atomic<int>& count : runs)
            EXPECT_EQ(count.load(), 1);
    }
}

// The threads are started once for the process, not again for every call:
// a hundred calls on four threads see no more than four threads of the
// pool beside the caller's own.
TEST(ParallelTasks, CallsAfterCallsShareTheSameThreads)
{
    std::mutex guard;
    std::set<pid_t> threadsSeen;
    for (int call = 0; call < 100; ++call) {
        runTasks(32, 4, [&](size_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            const std::lock_guard lock(guard);
            threadsSeen.insert(gettid());
        });
    }
    threadsSeen.erase(gettid());
    EXPECT_GE(threadsSeen.size(), 1u);
    // At most the 15 helpers the largest call in this program asks for.
    EXPECT_LE(threadsSeen.size(), 15u);
}

// Callers on threads of their own at the same time, as the save deflates the
// sheet beside the other parts: each gets all of its results and its own
// lowest failure.
TEST(ParallelTasks, CallersAtOnceEachGetTheirOwnResultsAndFailure)
{
    constexpr size_t kCallers = 4, kTasks = 400;
    std::vector<std::vector<int>> results(kCallers, std::vector<int>(kTasks));
    std::vector<std::string> failures(kCallers);
    std::vector<std::thread> callers;
    for (size_t caller = 0; caller < kCallers; ++caller) {
        callers.emplace_back([&, caller] {
            runTasks(kTasks, 8, [&](size_t i) { results[caller][i] = static_cast<int>(caller * kTasks + i); });
            try {
                runTasks(kTasks, 8, [&](size_t i) {
                    if (i == 300 || i == 100 + caller)
                        throw std::runtime_error(std::to_string(i));
                });
            } catch (const std::runtime_error& error) {
                failures[caller] = error.what();
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    for (size_t caller = 0; caller < kCallers; ++caller) {
        SCOPED_TRACE(caller);
        for (size_t i = 0; i < kTasks; ++i)
            ASSERT_EQ(results[caller][i], static_cast<int>(caller * kTasks + i));
        EXPECT_EQ(failures[caller], std::to_string(100 + caller));
    }
}

}  // namespace
}  // namespace nupera
