/*
 * Hands the release to the process-wide pool and keeps the task.
 */
#include "engine/released_meanwhile.h"

namespace nupera {

ReleasedMeanwhile::ReleasedMeanwhile(std::function<void()> release)
    : m_release(WorkerPool::process().start(std::move(release)))
{
}

}  // namespace nupera
