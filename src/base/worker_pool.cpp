#include "base/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace nupera {
namespace {

// Far above the cores of any machine the program runs on: asked for more,
// the jobs share these.
constexpr size_t kMostPoolThreads = 64;

thread_local bool t_onPoolThread = false;

}  // namespace

// Where it lies is where the pool's queue points: made in place, never moved.
struct PooledTask::State {
    State(WorkerPool& owner, std::function<void()> task)
        : pool(owner),
          work(std::move(task)),
          job{&work, 1}
    {
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    WorkerPool& pool;
    std::function<void()> work;
    WorkerPool::Job job;
};

PooledTask::PooledTask(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

PooledTask::~PooledTask() { wait(); }

void PooledTask::wait()
{
    if (!m_state)
        return;
    WorkerPool::Job& job = m_state->job;
    std::unique_lock lock(m_state->pool.m_mutex);
    if (job.wanted > 0) {
        m_state->pool.m_started.remove(&job);
        job.wanted = 0;
        lock.unlock();
        m_state->work();
    } else {
        m_state->pool.m_helped.wait(lock, [&job] { return job.active == 0; });
        lock.unlock();
    }
    m_state.reset();
}

WorkerPool& WorkerPool::process()
{
    static WorkerPool pool;
    return pool;
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_offered.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void WorkerPool::share(const std::function<void()>& work, size_t helpers)
{
    if (helpers == 0 || t_onPoolThread) {
        work();
        return;
    }
    Job job{&work, helpers};
    {
        const std::lock_guard lock(m_mutex);
        grow(helpers);
        if (!m_threads.empty())
            m_jobs.push_back(&job);
    }
    m_offered.notify_all();
    work();
    // Every piece is handed out: no pool thread may join now, and those in
    // work() are finishing theirs.
    std::unique_lock lock(m_mutex);
    m_jobs.remove(&job);
    m_helped.wait(lock, [&job] { return job.active == 0; });
}

PooledTask WorkerPool::start(std::function<void()> work)
{
    auto state = std::make_unique<PooledTask::State>(*this, std::move(work));
    bool queued = false;
    if (!t_onPoolThread) {
        const std::lock_guard lock(m_mutex);
        grow(1);
        if (!m_threads.empty()) {
            m_started.push_back(&state->job);
            queued = true;
        }
    }
    if (queued) {
        m_offered.notify_all();
    } else {
        state->job.wanted = 0;
        state->work();
    }
    return PooledTask(std::move(state));
}

// With m_mutex held.
void WorkerPool::grow(size_t helpers)
{
    const size_t wanted = std::min(helpers, kMostPoolThreads);
    try {
        while (m_threads.size() < wanted)
            m_threads.emplace_back([this, first = m_threads.empty()] { serve(first); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there share the work.
    }
}

void WorkerPool::serve(bool takesStarted)
{
    t_onPoolThread = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_offered.wait(lock, [&] { return m_closing || !m_jobs.empty() || (takesStarted && !m_started.empty()); });
        if (m_closing)
            return;
        std::list<Job*>& queue = takesStarted && !m_started.empty() ? m_started : m_jobs;
        Job& job = *queue.front();
        ++job.active;
        if (--job.wanted == 0)
            queue.pop_front();
        lock.unlock();
        (*job.work)();
        lock.lock();
        if (--job.active == 0)
            m_helped.notify_all();
    }
}

}  // namespace nupera
