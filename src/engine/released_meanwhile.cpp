/*
 * Starts the release on a thread which the destructor joins; if std::thread throws, it runs inline
 * and nothing is joined.
 */
#include "engine/released_meanwhile.h"

#include <system_error>

namespace nupera {

ReleasedMeanwhile::ReleasedMeanwhile(const std::function<void()>& release)
{
    try {
        m_thread = std::thread(release);
    } catch (const std::system_error&) {
        release();
    }
}

ReleasedMeanwhile::~ReleasedMeanwhile()
{
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace nupera
