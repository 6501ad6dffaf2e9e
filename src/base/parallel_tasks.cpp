#include "base/parallel_tasks.h"

#include "base/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace nupera {
namespace {

constexpr unsigned kMostThreads = 16;

// The tasks still to hand out, and the lowest one that failed so far.
class TaskQueue {
public:
    TaskQueue(size_t count, const std::function<void(size_t)>& task)
        : m_task(task),
          m_errors(count),
          m_failedFrom(count)
    {
    }

    void work()
    {
        for (size_t index; (index = m_next.fetch_add(1)) < m_errors.size();) {
            if (index > m_failedFrom.load())
                continue;
            try {
                m_task(index);
            } catch (...) {
                m_errors[index] = std::current_exception();
                noteFailure(index);
            }
        }
    }

    void rethrowFirstFailure() const
    {
        const size_t failed = m_failedFrom.load();
        if (failed < m_errors.size())
            std::rethrow_exception(m_errors[failed]);
    }

private:
    void noteFailure(size_t index)
    {
        size_t lowest = m_failedFrom.load();
        while (index < lowest && !m_failedFrom.compare_exchange_weak(lowest, index)) {
        }
    }

    const std::function<void(size_t)>& m_task;
    std::vector<std::exception_ptr> m_errors;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_failedFrom;
};

}  // namespace

// The cores this process may run on, which taskset or a container may keep
// below the machine's: more threads than those only take turns.
unsigned workerThreads()
{
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::clamp(cores, 1u, kMostThreads);
}

void runTasks(size_t count, unsigned threads, const std::function<void(size_t)>& task)
{
    TaskQueue queue(count, task);
    const size_t helpers = std::min<size_t>(std::max(threads, 1u), count) - (count > 0 ? 1 : 0);
    WorkerPool::process().share([&queue] { queue.work(); }, helpers);
    queue.rethrowFirstFailure();
}

}  // namespace nupera
