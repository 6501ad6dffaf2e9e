/*
 * Wraps a table of system calls so that tests can make a chosen use of one fail. Each wrapper
 * passes its name to due(), which counts the use and looks up a fault; without one, the wrapped
 * call runs, with write and pread lengths cut on the way. The wrappers point back at this object,
 * so it must outlive its table and copies of it.
 */
#include "system_call_faults.h"

#include <cerrno>
#include <functional>

namespace nupera::testing {
namespace {

// `real` wrapped so that it fails whenever `due` says so.
template <typename Result, typename... Arguments>
std::function<Result(Arguments...)> failing(const std::function<Result(Arguments...)>& real,
                                            std::function<std::optional<int>()> due)
{
    // Both functions are captured by copy, because the parameters are gone by the time the wrapper
    // is called.
    return [real, due](Arguments... arguments) -> Result {
        if (const std::optional<int> error = due()) {
            // A failing use reports as a system call does, with -1 and errno, and never reaches
            // the real call.
            errno = *error;
            return Result(-1);
        }
        return real(arguments...);
    };
}

}  // namespace

SystemCallFaults::SystemCallFaults(const SaveSystemCalls& wrapped)
{
    const auto dueFor = [this](const char* call) { return [this, call] { return due(call); }; };
    m_calls.create = failing(wrapped.create, dueFor("create"));
    m_calls.fchmod = failing(wrapped.fchmod, dueFor("fchmod"));
    m_calls.fchown = failing(wrapped.fchown, dueFor("fchown"));
    m_calls.fsync = failing(wrapped.fsync, dueFor("fsync"));
    m_calls.rename = failing(wrapped.rename, dueFor("rename"));
    m_calls.syncDirectory = failing(wrapped.syncDirectory, dueFor("syncDirectory"));
    m_calls.fstat = failing(wrapped.fstat, dueFor("fstat"));
    m_calls.unlink = failing(wrapped.unlink, dueFor("unlink"));
    m_calls.flock = failing(wrapped.flock, dueFor("flock"));
    m_calls.setAttribute = failing(wrapped.setAttribute, dueFor("setAttribute"));
    m_calls.removeAttribute = failing(wrapped.removeAttribute, dueFor("removeAttribute"));
    const auto write = wrapped.write;
    // The fault check is outside the cut: with a limit of 3, a 10-byte write that is not to fail
    // passes on 3 bytes, and the caller's write of the rest counts as another use.
    m_calls.write = failing(
        std::function<ssize_t(int, const void*, size_t)>(
            [this, write](int fd, const void* bytes, size_t count) { return write(fd, bytes, shortened(count)); }),
        dueFor("write"));
    const auto pread = wrapped.pread;
    m_calls.pread = failing(std::function<ssize_t(int, void*, size_t, off_t)>(
                                [this, pread](int fd, void* bytes, size_t count, off_t offset) {
                                    return pread(fd, bytes, shortened(count), offset);
                                }),
                            dueFor("pread"));
}

void SystemCallFaults::fail(const std::string& call, int nth, int error, bool persistent)
{
    // Replaces an earlier fault of the same call but leaves its count, so `nth` counts from
    // construction, not from here.
    m_faults[call] = Fault{nth, error, persistent};
}

int SystemCallFaults::uses(const std::string& call) const
{
    const auto found = m_uses.find(call);
    return found == m_uses.end() ? 0 : found->second;
}

std::optional<int> SystemCallFaults::due(const std::string& call)
{
    // Counted before the lookup, so the first use is 1 and uses without a fault count too.
    const int use = ++m_uses[call];
    const auto found = m_faults.find(call);
    if (found == m_faults.end())
        return std::nullopt;
    const Fault& fault = found->second;
    // With nth 2, use 1 passes and use 2 fails; use 3 fails only if the fault is persistent.
    if (use == fault.nth || (fault.persistent && use > fault.nth))
        return fault.error;
    return std::nullopt;
}

}  // namespace nupera::testing
