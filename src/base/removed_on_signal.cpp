#include "base/removed_on_signal.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace nupera {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr int kSlotCount = 16;  // saves under way at once in one process

struct Slot {
    std::atomic<bool> armed{false};
    char path[PATH_MAX]{};
};

// A signal handler reaches only what the whole process shares, so this is
// the one state of the program outside any object: the handler only reads it
// (armed slots), everything else changes it under the mutex.
struct Registry {
    std::mutex mutex;
    Slot slots[kSlotCount];
    bool taken[kSlotCount]{};
    int armedSaves = 0;
    bool installed[kSignalCount]{};
    struct sigaction previous[kSignalCount] {};
};

constinit Registry registry;

void removeAndEnd(int signal)
{
    for (Slot& slot : registry.slots) {
        if (slot.armed.load(std::memory_order_acquire))
            ::unlink(slot.path);
    }
    // The signal is blocked while this runs: raised again it ends the
    // program as it would have without us, once the handler returns.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        ::sigaction(kSignals[i], nullptr, &current);
        const bool byDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        registry.installed[i] = byDefault;
        if (!byDefault)
            continue;
        struct sigaction ours {};
        ours.sa_handler = removeAndEnd;
        sigemptyset(&ours.sa_mask);
        for (int blocked : kSignals)
            sigaddset(&ours.sa_mask, blocked);
        ::sigaction(kSignals[i], &ours, &registry.previous[i]);
    }
}

void restoreHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (registry.installed[i])
            ::sigaction(kSignals[i], &registry.previous[i], nullptr);
        registry.installed[i] = false;
    }
}

}  // namespace

RemovedOnSignal::RemovedOnSignal(const std::string& path) : m_slot(-1)
{
    if (path.size() >= PATH_MAX)
        return;
    const std::lock_guard lock(registry.mutex);
    for (int i = 0; i < kSlotCount; ++i) {
        if (registry.taken[i])
            continue;
        registry.taken[i] = true;
        m_slot = i;
        std::memcpy(registry.slots[i].path, path.c_str(), path.size() + 1);
        registry.slots[i].armed.store(true, std::memory_order_release);
        if (registry.armedSaves++ == 0)
            installHandlers();
        return;
    }
}

RemovedOnSignal::~RemovedOnSignal() { disarm(); }

void RemovedOnSignal::disarm()
{
    if (m_slot < 0)
        return;
    const std::lock_guard lock(registry.mutex);
    registry.slots[m_slot].armed.store(false, std::memory_order_release);
    registry.taken[m_slot] = false;
    m_slot = -1;
    if (--registry.armedSaves == 0)
        restoreHandlers();
}

}  // namespace nupera
