#pragma once

// Memory given back on a thread of the process's pool while the caller goes
// on: the allocator's free pages returned take a while, and nothing waits
// for them but the end of the scope. Where no thread can be had, the release
// is done at once.

#include "base/worker_pool.h"

#include <functional>

namespace nupera {

class ReleasedMeanwhile {
public:
    // release must touch nothing the caller uses until this is gone, and
    // must not throw.
    explicit ReleasedMeanwhile(std::function<void()> release);
    ReleasedMeanwhile(const ReleasedMeanwhile&) = delete;
    ReleasedMeanwhile& operator=(const ReleasedMeanwhile&) = delete;

private:
    PooledTask m_release;
};

}  // namespace nupera
