#pragma once

// A temporary file that Ctrl+C, SIGTERM or SIGHUP remove before they end the
// program, so that an interrupted save leaves nothing beside the workbook.
// Signals the program ignores (nohup) or handles itself are left as they are.

#include <string>

namespace nupera {

class RemovedOnSignal {
public:
    // Arms the removal of `path` before the file is created, so that no
    // moment is left in which the file exists unguarded.
    explicit RemovedOnSignal(const std::string& path);
    ~RemovedOnSignal();
    RemovedOnSignal(const RemovedOnSignal&) = delete;
    RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

    // The file was renamed into place or removed: a signal leaves it alone.
    void disarm();

private:
    int m_slot;
};

}  // namespace nupera
