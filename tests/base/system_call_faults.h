#pragma once

// Makes the calls of the system-call seam fail on purpose, as SQLite's
// test_syscall does: a named call fails on its Nth use, once or from then on,
// with a chosen errno (EINTR among them), and writes and reads can be cut
// short. Everything else goes to the calls it wraps.

#include "base/save_system_calls.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace nupera::testing {

class SystemCallFaults {
public:
    explicit SystemCallFaults(const SaveSystemCalls& wrapped = systemSaveCalls());
    SystemCallFaults(const SystemCallFaults&) = delete;
    SystemCallFaults& operator=(const SystemCallFaults&) = delete;

    // `call` is a member's name of SaveSystemCalls ("write", "fstat", …); its
    // `nth` use (from 1) fails with `error`, and with `persistent` every use
    // after it as well.
    void fail(const std::string& call, int nth, int error, bool persistent = false);
    // Every write and pread moves at most `bytes` bytes.
    void cutShort(std::size_t bytes) { m_most = bytes; }

    // How often `call` was used, the failed uses included.
    int uses(const std::string& call) const;
    const SaveSystemCalls& calls() const { return m_calls; }

private:
    struct Fault {
        int nth = 0;
        int error = 0;
        bool persistent = false;
    };
    // The errno the use now under way is to fail with, if it is to.
    std::optional<int> due(const std::string& call);
    std::size_t shortened(std::size_t count) const { return count < m_most ? count : m_most; }

    SaveSystemCalls m_calls;
    std::map<std::string, Fault> m_faults;
    std::map<std::string, int> m_uses;
    std::size_t m_most = static_cast<std::size_t>(-1);
};

}  // namespace nupera::testing
