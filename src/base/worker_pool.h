#pragma once

// The threads that share the process's parallel work: started as the jobs
// first ask for them and kept until the process ends, so that a run of many
// jobs starts a handful of threads, not a set for every job. Jobs of several
// callers at once share them; a job offered to a pool thread runs on it
// alone, never waiting for another.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nupera {

class WorkerPool;

// One piece of work started on the pool while its starter goes on; waited
// for at the latest when it is gone.
class PooledTask {
public:
    PooledTask() = default;
    PooledTask(PooledTask&&) noexcept = default;
    PooledTask& operator=(PooledTask&&) = delete;
    PooledTask(const PooledTask&) = delete;
    PooledTask& operator=(const PooledTask&) = delete;
    ~PooledTask();

    // Returns once the work has returned. Work no pool thread has taken yet
    // is taken back and done on the waiting thread, so that a pool busy with
    // other jobs never keeps the waiter waiting for a free thread.
    void wait();

private:
    friend class WorkerPool;
    struct State;
    explicit PooledTask(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
};

class WorkerPool {
public:
    // The process's pool.
    static WorkerPool& process();

    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls work() on the calling thread and on up to `helpers` pool threads
    // at once, and returns once every call has returned. work must take its
    // pieces from a shared queue and return once the queue is empty: a pool
    // thread may join late, when nothing is left. On a pool thread, or
    // where no thread can be started, the caller does it alone.
    void share(const std::function<void()>& work, size_t helpers);

    // Starts work() on the pool's first thread and returns at once, for work
    // that goes on beside the caller's own rather than shared with it. work
    // must not throw. On a pool thread, or where no thread can be started,
    // the work is done before this returns.
    //
    // Always the same thread: what such work keeps through a run (the
    // reference data) is allocated in that thread's allocator arena, whose
    // room the next run's takes again. Spread over every pool thread in
    // turn, each arena would keep its share after the run, and a session of
    // runs would grow by one arena's worth for every thread of the pool.
    PooledTask start(std::function<void()> work);

private:
    friend class PooledTask;

    struct Job {
        const std::function<void()>* work;
        size_t wanted;      // pool threads it may still take
        size_t active = 0;  // pool threads in work() now
    };

    WorkerPool() = default;
    void grow(size_t helpers);
    // takesStarted: the first thread, which takes started work before jobs.
    void serve(bool takesStarted);

    std::mutex m_mutex;
    std::condition_variable m_offered;  // a job takes helpers, or the pool closes
    std::condition_variable m_helped;   // a pool thread returned from a job
    std::list<Job*> m_jobs;             // those that take helpers still
    std::list<Job*> m_started;          // started work the first thread has not taken yet
    std::vector<std::thread> m_threads;
    bool m_closing = false;
};

}  // namespace nupera
