#include "base/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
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

}  // namespace
}  // namespace nupera
