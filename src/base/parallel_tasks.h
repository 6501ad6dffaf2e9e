#pragma once

// Numbered pieces of one job run on several threads, for the large parts of
// a save. The result never depends on how many threads ran: each task writes
// only its own slot, and a failure is reported as a serial loop over the
// tasks would have reported it.

#include <cstddef>
#include <functional>

namespace nupera {

// Threads worth starting for one job: the cores the process may run on, at most 16.
unsigned workerThreads();

// Runs task(0) … task(count - 1) on up to `threads` threads, the caller's
// among them and the others from the process's pool. When tasks throw, the
// exception of the lowest-numbered one is rethrown, after every running
// task has ended; tasks after it may be skipped, as a serial loop would
// never have reached them. A task may run tasks of its own: on a pool
// thread they run on that thread, one after the other.
void runTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task);

}  // namespace nupera
