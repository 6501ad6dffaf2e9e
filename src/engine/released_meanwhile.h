#pragma once

// Memory given back on a thread of its own while the caller goes on: the
// allocator's free pages returned take a while, and nothing waits for them
// but the end of the scope. Where no thread can be started, the release is
// done at once.

#include <functional>
#include <thread>

namespace nupera {

class ReleasedMeanwhile {
public:
    // release must touch nothing the caller uses until this is gone.
    explicit ReleasedMeanwhile(const std::function<void()>& release);
    ReleasedMeanwhile(const ReleasedMeanwhile&) = delete;
    ReleasedMeanwhile& operator=(const ReleasedMeanwhile&) = delete;
    ~ReleasedMeanwhile();

private:
    std::thread m_thread;
};

}  // namespace nupera
